#include "analysis/slot_model.h"

#include "slot/coupling.h"
#include "slot/guide_coupling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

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

namespace {

// How far apart two slots' facing ends may be for the guide's least-damped
// mode but TE10 to bring anything back: e^-20 of it, under the reaction's
// own accuracy. Every pair when such a mode propagates.
double GuideModeReachMm(double wideMm, double narrowMm, double mhz)
{
    const double k = 2.0 * std::numbers::pi * mhz / kLightMmPerMicrosecond;
    const double kc = std::min(2.0 * std::numbers::pi / wideMm, std::numbers::pi / narrowMm);
    const double decay2 = kc * kc - k * k;
    return decay2 > 0.0 ? 20.0 / std::sqrt(decay2) : std::numeric_limits<double>::infinity();
}

} // namespace

GuideModeReactions GuideModeReactionsOf(double wideMm, double narrowMm, double widthMm,
                                        double wallMm, std::span<const CouplingSite> slots,
                                        double mhz)
{
    const slot::Guide guide{wideMm, narrowMm};
    // Each slot's field on the guide's side for the wave from the feed, per
    // unit of its radiating voltage.
    std::vector<slot::SlotField> fields;
    for (const CouplingSite& s : slots) {
        const slot::Response r =
            slot::Respond(guide, {s.lengthMm, widthMm, s.offsetMm, wallMm}, mhz);
        slot::SlotField field{{s.centreMm, s.offsetMm, s.lengthMm}, slot::Reversed(r.innerField)};
        const std::complex<double> v = slot::RadiatingVoltage(r);
        for (std::complex<double>& e : field.sinusoids) {
            e /= v;
        }
        fields.push_back(std::move(field));
    }
    GuideModeReactions reactions;
    const double reach = GuideModeReachMm(wideMm, narrowMm, mhz);
    for (std::size_t n = 0; n < fields.size(); ++n) {
        reactions.endPlate.push_back(slot::EndPlateReaction(guide, widthMm, fields[n], mhz));
        for (std::size_t m = n + 1; m < fields.size(); ++m) {
            const double gap = std::fabs(slots[m].centreMm - slots[n].centreMm) -
                               (slots[m].lengthMm + slots[n].lengthMm) / 2.0;
            if (gap > reach) {
                break; // the slots are in order along the guide
            }
            reactions.pairs.push_back(
                {n, m, slot::GuideReaction(guide, widthMm, fields[n], fields[m], mhz)});
        }
    }
    return reactions;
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
