#include "analysis/tolerance.h"

#include "analysis/line.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace pelorin::analysis {
namespace {

// Uniform in [-t, t) from the top 53 bits of one raw draw.
double Uniform(std::mt19937_64& engine, double t)
{
    const double unit = static_cast<double>(engine() >> 11) * 0x1.0p-53;
    return t * (2.0 * unit - 1.0);
}

bool ToleranceFits(const ArrayModel& model, double t)
{
    if (!std::isfinite(t) || t < 0.0) {
        return false;
    }
    double previous = 0.0;
    double previousMove = 0.0; // the end plate stays put
    for (const SlotSite& slot : model.slots) {
        if (slot.centreMm - t <= previous + previousMove ||
            std::abs(slot.offsetMm) + t > model.wideMm / 2.0) {
            return false;
        }
        previous = slot.centreMm;
        previousMove = t;
    }
    return true;
}

double ReflectionWithOffsetError(const ArrayModel& model, const GuideAtFrequency& guide,
                                 double errorMm)
{
    std::vector<double> gaps;
    std::vector<double> sines;
    double previous = 0.0;
    for (const SlotSite& slot : model.slots) {
        gaps.push_back(slot.centreMm - previous);
        sines.push_back(OffsetSineSquared(std::abs(slot.offsetMm) + errorMm, model.wideMm));
        previous = slot.centreMm;
    }
    const LineState end =
        CarryFromShort(gaps, sines, guide.conductanceFactor, guide.phaseConstantPerMm);
    return std::abs(Reflection(end));
}

// The error, from 0 towards `limit`, at which the reflection first reaches
// `target`: stepped out, then bisected.
std::optional<double> ErrorReaching(const ArrayModel& model, const GuideAtFrequency& guide,
                                    double limit, double target)
{
    const double step = model.wideMm / 400.0;
    const auto reaches = [&](double e) {
        return ReflectionWithOffsetError(model, guide, e) >= target;
    };
    if (reaches(0.0)) {
        return std::nullopt;
    }
    double in = 0.0;
    while (in != limit) {
        const double next = limit > 0 ? std::min(in + step, limit) : std::max(in - step, limit);
        if (reaches(next)) {
            double out = next;
            while (std::abs(out - in) > 1e-6) {
                const double middle = (in + out) / 2.0;
                (reaches(middle) ? out : in) = middle;
            }
            return (in + out) / 2.0;
        }
        in = next;
    }
    return std::nullopt;
}

struct Spread {
    double median;
    double percentile95;
    double worst;
};

Spread SpreadOf(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    // Nearest rank: the smallest value with at least 95 % of the runs at or below it.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    return {median, values[std::max<std::size_t>(rank, 1) - 1], values.back()};
}

std::vector<double> RunMonteCarlo(const ArrayModel& model, const GuideAtFrequency& guide,
                                  const ToleranceOptions& options)
{
    std::mt19937_64 engine(options.seed);
    const std::size_t n = model.slots.size();
    std::vector<double> gaps(n);
    std::vector<double> sines(n);
    std::vector<double> vswr;
    vswr.reserve(static_cast<std::size_t>(options.runs));
    const double t = options.toleranceMm;
    for (int run = 0; run < options.runs; ++run) {
        double previous = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const SlotSite& slot = model.slots[k];
            const double e = Uniform(engine, t);
            const double centre = slot.centreMm + Uniform(engine, t);
            sines[k] = OffsetSineSquared(std::abs(slot.offsetMm) + e, model.wideMm);
            gaps[k] = centre - previous;
            previous = centre;
        }
        const LineState end =
            CarryFromShort(gaps, sines, guide.conductanceFactor, guide.phaseConstantPerMm);
        vswr.push_back(Vswr(std::abs(Reflection(end))));
    }
    return vswr;
}

} // namespace

double VswrWithOffsetError(const ArrayModel& model, const GuideAtFrequency& guide, double errorMm)
{
    return Vswr(ReflectionWithOffsetError(model, guide, errorMm));
}

Result<ToleranceFigures> AnalyseTolerance(const ArrayModel& model, const GuideAtFrequency& guide,
                                          const ToleranceOptions& options)
{
    if (!ToleranceFits(model, options.toleranceMm)) {
        return std::unexpected(AnalysisError{AnalysisFailure::BadTolerance, {}});
    }
    if (options.runs < 1 || options.runs > kMostRuns) {
        return std::unexpected(AnalysisError{AnalysisFailure::BadRunCount, {}});
    }
    const Spread spread = SpreadOf(RunMonteCarlo(model, guide, options));
    double nearest = model.wideMm / 2.0;
    double farthest = 0.0;
    for (const SlotSite& slot : model.slots) {
        nearest = std::min(nearest, std::abs(slot.offsetMm));
        farthest = std::max(farthest, std::abs(slot.offsetMm));
    }
    const double target = ReflectionForVswr(1.5);
    return ToleranceFigures{options.toleranceMm,
                            options.runs,
                            options.seed,
                            spread.median,
                            spread.percentile95,
                            spread.worst,
                            ErrorReaching(model, guide, -nearest, target),
                            ErrorReaching(model, guide, model.wideMm / 2.0 - farthest, target)};
}

} // namespace pelorin::analysis
