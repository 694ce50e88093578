#include "analysis/match.h"

#include "analysis/guide.h"
#include "analysis/line.h"
#include "slot/admittance.h"

#include <algorithm>
#include <set>
#include <utility>

#include <cmath>

namespace pelorin::analysis {
namespace {

MatchPoint PointFrom(double mhz, std::complex<double> reflection)
{
    const double r = std::abs(reflection);
    return {mhz, r, Vswr(r), ReturnLossDb(r), reflection};
}

// Each slot's admittance as cut at a frequency.
std::vector<std::complex<double>> AdmittancesAsCut(const GuideLine& line, double mhz)
{
    std::vector<std::complex<double>> admittances;
    for (std::size_t n = 0; n < line.offsetsMm.size(); ++n) {
        admittances.push_back(line.cut->At(std::fabs(line.offsetsMm[n]), line.lengthsMm[n], mhz));
    }
    return admittances;
}

CoupledSolution CarryCoupled(const GuideLine& line, const GuideAtFrequency& guide, double mhz)
{
    std::vector<CoupledSlot> slots;
    std::vector<std::complex<double>> admittances;
    std::vector<std::complex<double>> fields;
    double centre = 0.0;
    for (std::size_t n = 0; n < line.offsetsMm.size(); ++n) {
        centre += line.gapsMm[n];
        const double x = line.offsetsMm[n];
        const SlotResponse r = line.cut->ResponseAt(std::fabs(x), line.lengthsMm[n], mhz);
        slots.push_back({centre, x, line.lengthsMm[n]});
        admittances.push_back(r.admittance);
        fields.push_back(x < 0.0 ? -r.field : r.field);
    }
    const double scale = line.couplingScale;
    if (scale == 1.0) {
        return SolveCoupled(slots, admittances, fields, line.coupling->At(mhz), line.wideMm,
                            line.narrowMm, mhz, guide.phaseConstantPerMm);
    }
    std::vector<std::complex<double>> reactions = line.coupling->At(scale * mhz);
    for (std::complex<double>& r : reactions) {
        r /= scale;
    }
    return SolveCoupled(slots, admittances, fields, reactions, line.wideMm, line.narrowMm, mhz,
                        guide.phaseConstantPerMm);
}

LineState Carry(const GuideLine& line, const GuideAtFrequency& guide, double mhz,
                std::vector<std::complex<double>>& admittances,
                std::span<std::complex<double>> voltages = {})
{
    if (line.coupling) {
        CoupledSolution s = CarryCoupled(line, guide, mhz);
        admittances = s.active;
        if (!voltages.empty()) {
            std::copy(s.voltages.begin(), s.voltages.end(), voltages.begin());
        }
        return s.end;
    }
    if (line.cut) {
        admittances = AdmittancesAsCut(line, mhz);
        return CarryFromShort(line.gapsMm, admittances, guide.phaseConstantPerMm, voltages);
    }
    admittances.clear();
    for (const double s : line.sineSquared) {
        admittances.emplace_back(guide.conductanceFactor * s, 0.0);
    }
    return CarryFromShort(line.gapsMm, line.sineSquared, guide.conductanceFactor,
                          guide.phaseConstantPerMm, voltages);
}

// Slots of more distinct cuts than a grid costs, as a long taper has, are
// read from grids. A grid's offsets come almost free at each of its
// lengths (slot::RespondAtOffsets), so it costs about twice as many runs of
// the slot model as it has lengths, a frequency step, not one for each cut.
void GridIfMany(AdmittanceTable& table, std::span<const double> offsetsMm,
                std::span<const double> lengthsMm)
{
    constexpr std::size_t kGridRuns = 2 * synthesis::ResponseGrid::kLengthNodes;
    std::set<std::pair<double, double>> distinct;
    for (std::size_t n = 0; n < offsetsMm.size(); ++n) {
        distinct.emplace(std::fabs(offsetsMm[n]), lengthsMm[n]);
    }
    if (distinct.size() <= kGridRuns) {
        return;
    }
    const auto [shortest, longest] = std::ranges::minmax(lengthsMm);
    double nearest = std::fabs(offsetsMm.front());
    double farthest = nearest;
    for (const double x : offsetsMm) {
        nearest = std::min(nearest, std::fabs(x));
        farthest = std::max(farthest, std::fabs(x));
    }
    table.ReadFromGrids({nearest, farthest}, {shortest, longest});
}

} // namespace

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
            const synthesis::ResponseGrid::Point p = grid->second.At(offsetMm, lengthMm);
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

GuideLine LineOf(const ArrayModel& model, double admittanceStepShare)
{
    GuideLine line{model.wideMm, model.narrowMm, {}, {}, {}, {}, {}, {}};
    if (model.cut) {
        line.cut = std::make_shared<AdmittanceTable>(model.wideMm, model.narrowMm, *model.cut,
                                                     model.designFrequencyMHz, admittanceStepShare);
    }
    double previous = 0.0;
    std::vector<CoupledSlot> coupled;
    for (const SlotSite& slot : model.slots) {
        line.gapsMm.push_back(slot.centreMm - previous);
        line.sineSquared.push_back(OffsetSineSquared(slot.offsetMm, model.wideMm));
        line.offsetsMm.push_back(slot.offsetMm);
        line.lengthsMm.push_back(LengthOf(model, slot));
        coupled.push_back({slot.centreMm, slot.offsetMm, line.lengthsMm.back()});
        previous = slot.centreMm;
    }
    if (line.cut) {
        GridIfMany(*line.cut, line.offsetsMm, line.lengthsMm);
    }
    if (model.coupling && line.cut) {
        line.coupling = std::make_shared<CouplingTable>(
            std::move(coupled), model.designFrequencyMHz * kCouplingStepShare);
    }
    return line;
}

Expected<MatchPoint> MatchAt(const GuideLine& line, double mhz)
{
    const auto guide = GuideAt(line.wideMm, line.narrowMm, mhz);
    if (!guide) {
        return std::unexpected(guide.error());
    }
    std::vector<std::complex<double>> admittances;
    const LineState end = Carry(line, *guide, mhz, admittances);
    return PointFrom(mhz, Reflection(end));
}

Expected<LineSolution> SolveLine(const GuideLine& line, double mhz)
{
    const auto guide = GuideAt(line.wideMm, line.narrowMm, mhz);
    if (!guide) {
        return std::unexpected(guide.error());
    }
    LineSolution solution;
    solution.voltage.resize(line.gapsMm.size());
    LineState end;
    if (line.coupling) {
        CoupledSolution s = CarryCoupled(line, *guide, mhz);
        end = s.end;
        solution.voltage = std::move(s.voltages);
        solution.admittance = std::move(s.active);
        solution.moment = std::move(s.moments);
    } else {
        end = Carry(line, *guide, mhz, solution.admittance, solution.voltage);
    }
    const std::complex<double> incident = IncidentWave(end);
    for (std::complex<double>& v : solution.voltage) {
        v /= incident;
    }
    for (std::complex<double>& m : solution.moment) {
        m /= incident;
    }
    for (const std::complex<double>& y : solution.admittance) {
        solution.conductance.push_back(y.real());
    }
    solution.reflection = Reflection(end);
    solution.match = PointFrom(mhz, solution.reflection);
    return solution;
}

std::vector<double> DefaultSweep(double designMHz)
{
    constexpr int kPoints = 401;
    std::vector<double> mhz;
    for (int i = 0; i < kPoints; ++i) {
        mhz.push_back(designMHz *
                      ((1.0 - kSweepHalfWidth) + 2.0 * kSweepHalfWidth * i / (kPoints - 1)));
    }
    return mhz;
}

MatchSweep SweepMatch(const GuideLine& line, std::span<const double> mhz)
{
    MatchSweep sweep;
    for (double f : mhz) {
        if (auto point = MatchAt(line, f)) {
            sweep.points.push_back(*point);
        } else {
            sweep.skippedMHz.push_back(f);
        }
    }
    return sweep;
}

} // namespace pelorin::analysis
