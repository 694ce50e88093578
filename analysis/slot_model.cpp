#include "analysis/slot_model.h"

#include "slot/coupling.h"

#include <algorithm>
#include <cmath>

namespace pelorin::analysis {

std::complex<double> SlotAdmittance(double wideMm, double narrowMm, const SlotShape& cut,
                                    double offsetMm, double mhz)
{
    return slot::Admittance({wideMm, narrowMm}, {cut.lengthMm, cut.widthMm, offsetMm, cut.wallMm},
                            mhz);
}

std::vector<std::complex<double>> SlotAdmittancesAtOffsets(double wideMm, double narrowMm,
                                                           const SlotShape& cut,
                                                           std::span<const double> offsetsMm,
                                                           double mhz)
{
    std::vector<std::complex<double>> admittances;
    for (const slot::Response& r : slot::RespondAtOffsets(
             {wideMm, narrowMm}, {cut.lengthMm, cut.widthMm, 0.0, cut.wallMm}, offsetsMm, mhz)) {
        admittances.push_back(r.admittance);
    }
    return admittances;
}

std::expected<double, std::string> SlotResonantLengthMm(double wideMm, double narrowMm,
                                                        double widthMm, double wallMm,
                                                        double offsetMm, double mhz)
{
    return slot::ResonantLengthMm({wideMm, narrowMm}, widthMm, offsetMm, wallMm, mhz);
}

std::complex<double> OutsideReaction(const CouplingSite& a, const CouplingSite& b, double mhz)
{
    return slot::HalfSpaceReaction({a.centreMm, a.offsetMm, a.lengthMm},
                                   {b.centreMm, b.offsetMm, b.lengthMm}, mhz);
}

std::complex<double> DriveReaction(double wideMm, double narrowMm, std::complex<double> admittance,
                                   double mhz)
{
    return slot::DriveReaction({wideMm, narrowMm}, admittance, mhz);
}

AdmittanceTable::AdmittanceTable(double wideMm, double narrowMm, SlotShape cut, double designMHz,
                                 double stepShare)
    : wideMm_(wideMm), narrowMm_(narrowMm), cut_(cut), stepMHz_(designMHz * stepShare)
{
}

void AdmittanceTable::ReadFromGrids(Range offsetsMm, Range lengthsMm)
{
    gridRanges_ = std::pair{offsetsMm, lengthsMm};
    grids_.clear();
}

SlotResponse AdmittanceTable::AtStep(double offsetMm, double lengthMm, long step)
{
    if (gridRanges_) {
        const auto [x, l] = *gridRanges_;
        if (offsetMm >= x.lo && offsetMm <= x.hi && lengthMm >= l.lo && lengthMm <= l.hi) {
            auto grid = grids_.find(step);
            if (grid == grids_.end()) {
                grid = grids_
                           .try_emplace(step, slot::Guide{wideMm_, narrowMm_}, cut_.widthMm,
                                        cut_.wallMm, static_cast<double>(step) * stepMHz_, x, l)
                           .first;
            }
            const slot::ResponseGrid::Point p = grid->second.At(offsetMm, lengthMm);
            return {p.admittance, p.voltage};
        }
    }
    const auto key = std::tuple{offsetMm, lengthMm, step};
    if (const auto found = known_.find(key); found != known_.end()) {
        return found->second;
    }
    const slot::Response r =
        slot::Respond({wideMm_, narrowMm_}, {lengthMm, cut_.widthMm, offsetMm, cut_.wallMm},
                      static_cast<double>(step) * stepMHz_);
    const SlotResponse response{r.admittance, slot::RadiatingVoltage(r)};
    known_.emplace(key, response);
    return response;
}

SlotResponse AdmittanceTable::ResponseAt(double offsetMm, double lengthMm, double mhz)
{
    // Steps counted from zero frequency; within the few thousand a sweep asks.
    const double position = mhz / stepMHz_;
    const auto first = static_cast<long>(std::floor(std::clamp(position, 2.0, 1e7))) - 1;
    const double t = position - static_cast<double>(first);
    if (std::fabs(t - 1.0) < 1e-9) {
        return AtStep(offsetMm, lengthMm, first + 1); // on a step, as the design frequency is
    }
    std::complex<double> impedance = 0.0;
    std::complex<double> fieldOverAdmittance = 0.0;
    for (int i = 0; i < 4; ++i) {
        double weight = 1.0;
        for (int j = 0; j < 4; ++j) {
            if (j != i) {
                weight *= (t - j) / (i - j);
            }
        }
        const SlotResponse r = AtStep(offsetMm, lengthMm, first + i);
        impedance += weight / r.admittance;
        fieldOverAdmittance += weight * r.field / r.admittance;
    }
    const std::complex<double> admittance = 1.0 / impedance;
    return {admittance, fieldOverAdmittance * admittance};
}

std::complex<double> AdmittanceTable::At(double offsetMm, double lengthMm, double mhz)
{
    return ResponseAt(offsetMm, lengthMm, mhz).admittance;
}

} // namespace pelorin::analysis
