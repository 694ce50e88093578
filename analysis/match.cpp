#include "analysis/match.h"

#include "analysis/guide.h"
#include "analysis/line.h"

#include <cmath>

namespace pelorin::analysis {
namespace {

MatchPoint PointFrom(double mhz, std::complex<double> reflection)
{
    const double r = std::abs(reflection);
    return {mhz, r, Vswr(r), ReturnLossDb(r)};
}

} // namespace

GuideLine LineOf(const ArrayModel& model)
{
    GuideLine line{model.wideMm, model.narrowMm, {}, {}};
    double previous = 0.0;
    for (const SlotSite& slot : model.slots) {
        line.gapsMm.push_back(slot.centreMm - previous);
        line.sineSquared.push_back(OffsetSineSquared(slot.offsetMm, model.wideMm));
        previous = slot.centreMm;
    }
    return line;
}

Expected<MatchPoint> MatchAt(const GuideLine& line, double mhz)
{
    const auto guide = GuideAt(line.wideMm, line.narrowMm, mhz);
    if (!guide) {
        return std::unexpected(guide.error());
    }
    const LineState end = CarryFromShort(line.gapsMm, line.sineSquared, guide->conductanceFactor,
                                         guide->phaseConstantPerMm);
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
    const LineState end = CarryFromShort(line.gapsMm, line.sineSquared, guide->conductanceFactor,
                                         guide->phaseConstantPerMm, solution.voltage);
    const std::complex<double> incident = IncidentWave(end);
    for (std::complex<double>& v : solution.voltage) {
        v /= incident;
    }
    for (double s : line.sineSquared) {
        solution.conductance.push_back(guide->conductanceFactor * s);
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
