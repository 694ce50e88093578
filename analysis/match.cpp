#include "analysis/match.h"

#include "analysis/guide.h"
#include "analysis/line.h"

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
// read from grids: a few runs of the slot model a frequency step, not one
// for each cut.
void GridIfMany(AdmittanceTable& table, std::span<const double> offsetsMm,
                std::span<const double> lengthsMm)
{
    constexpr std::size_t kGridRuns = AdmittanceTable::kFewestForGrid;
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
        if (model.guideModes) {
            line.coupling->AddGuideModes(
                {model.wideMm, model.narrowMm, model.cut->widthMm, model.cut->wallMm});
        }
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
