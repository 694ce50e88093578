#include "analysis/length_fit.h"

#include "analysis/match.h"
#include "analysis/minimum.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace pelorin::analysis {
namespace {

// The measured points the model can be solved at, thinned to at most
// `most`: the fit's cost is in the slot model, not in the points.
std::vector<TraceSample> PointsToFit(const ArrayModel& model, std::span<const TraceSample> measured,
                                     std::size_t most)
{
    const std::size_t stride = std::max<std::size_t>(1, (measured.size() + most - 1) / most);
    std::vector<TraceSample> points;
    const GuideLine line = LineOf(model);
    for (std::size_t i = 0; i < measured.size(); i += stride) {
        if (MatchAt(line, measured[i].mhz)) {
            points.push_back(measured[i]);
        }
    }
    return points;
}

// The slot model read every 1 % of the design frequency: smooth across a
// slot's bandwidth, so four-point interpolation holds it within about 2e-4,
// far below a measurement's own error, at half the prediction's cost.
constexpr double kFitStepShare = 0.01;

double RmsResidual(ArrayModel model, double lengthMm, std::span<const TraceSample> points)
{
    // Slots of their own lengths keep their proportions.
    ScaleLengths(model, lengthMm / model.cut->lengthMm);
    model.cut->lengthMm = lengthMm;
    const GuideLine line = LineOf(model, kFitStepShare);
    double sum = 0.0;
    for (const TraceSample& p : points) {
        const auto point = MatchAt(line, p.mhz);
        const double modelled = point ? point->reflection : 1.0;
        sum += std::pow(modelled - std::abs(p.s11), 2.0);
    }
    return std::sqrt(sum / static_cast<double>(points.size()));
}

// The grid's every 0.25 % of the cut length: a resonance's valley is some
// per cent wide, so no valley falls between two of its lengths.
constexpr int kScanIntervals = static_cast<int>(2.0 * kLengthFitReach / 0.0025);

FitDoubt DoubtOf(const LengthFit& fit, double designMHz)
{
    if (std::fabs(fit.nearestMHz - designMHz) > kNearDesignShare * designMHz) {
        return FitDoubt::FarFromDesign;
    }
    if (fit.variation < kFlattestTrace) {
        return FitDoubt::Flat;
    }
    if (fit.atSearchLimit) {
        return FitDoubt::AtSearchLimit;
    }
    if (fit.rivalMm) {
        return FitDoubt::Rival;
    }
    if (fit.looseMm > kLoosestFitMm) {
        return FitDoubt::Loose;
    }
    if (fit.rmsResidual > kTrustedResidual) {
        return FitDoubt::PoorFit;
    }
    return FitDoubt::None;
}

} // namespace

std::optional<LengthFit> FitCommonLength(const ArrayModel& model,
                                         std::span<const TraceSample> measured)
{
    if (!model.cut || measured.empty()) {
        return std::nullopt;
    }
    // The grid's many lengths on fewer points, the refinement on more.
    const std::vector<TraceSample> coarse = PointsToFit(model, measured, 41);
    const std::vector<TraceSample> points = PointsToFit(model, measured, 301);
    if (points.empty()) {
        return std::nullopt;
    }
    const double cut = model.cut->lengthMm;
    const double lo = cut * (1.0 - kLengthFitReach);
    const double hi = cut * (1.0 + kLengthFitReach);
    const double step = (hi - lo) / kScanIntervals;
    const auto residual = [&](const std::vector<TraceSample>& on) {
        return [&model, &on](double mm) { return RmsResidual(model, mm, on); };
    };
    const Minimum scan = LeastOf(residual(coarse), lo, hi, kScanIntervals, step);
    const std::vector<double>& r = scan.scanned;
    const auto best = static_cast<std::size_t>(std::ranges::min_element(r) - r.begin());
    const double around = lo + step * static_cast<double>(best);
    const Minimum refined = LeastOf(residual(points), std::max(lo, around - step),
                                    std::min(hi, around + step), 2, 1e-3);

    LengthFit fit{refined.x, refined.value, static_cast<int>(points.size()), scan.atEnd, false};
    // Lengths that fit about as well: in the best's own valley, how far
    // they reach; in another valley, the best of them.
    const double good = kRivalFactor * r[best] + kResidualFloor;
    std::size_t low = best;
    while (low > 0 && r[low - 1] <= good) {
        --low;
    }
    std::size_t high = best;
    while (high + 1 < r.size() && r[high + 1] <= good) {
        ++high;
    }
    fit.looseMm = 0.5 * static_cast<double>(high - low) * step;
    std::optional<std::size_t> rival;
    for (std::size_t k = 1; k + 1 < r.size(); ++k) {
        const bool valley = r[k] <= r[k - 1] && r[k] <= r[k + 1];
        if (valley && (k < low || k > high) && r[k] <= good && (!rival || r[k] < r[*rival])) {
            rival = k;
        }
    }
    if (rival) {
        fit.rivalMm = lo + step * static_cast<double>(*rival);
    }

    double lowest = INFINITY;
    double highest = 0.0;
    fit.nearestMHz = points.front().mhz;
    for (const TraceSample& p : points) {
        lowest = std::min(lowest, std::abs(p.s11));
        highest = std::max(highest, std::abs(p.s11));
        if (std::fabs(p.mhz - model.designFrequencyMHz) <
            std::fabs(fit.nearestMHz - model.designFrequencyMHz)) {
            fit.nearestMHz = p.mhz;
        }
    }
    fit.variation = highest - lowest;
    const auto least = std::ranges::min_element(
        measured, {}, [](const TraceSample& s) { return std::abs(s.s11); });
    fit.crossesResonance = least != measured.begin() && least != measured.end() - 1;
    fit.doubt = DoubtOf(fit, model.designFrequencyMHz);
    return fit;
}

} // namespace pelorin::analysis
