#include "analysis/sampled_trace.h"

#include "analysis/line.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pelorin::analysis {
namespace {

MatchPoint FigureOf(double mhz, double reflection, std::complex<double> s11)
{
    return {mhz, reflection, Vswr(reflection), ReturnLossDb(reflection), s11};
}

// |S11| and S11 at a frequency, each interpolated between the two samples
// around it, and held at the ends.
MatchPoint At(std::span<const TraceSample> samples, double mhz)
{
    if (mhz <= samples.front().mhz) {
        return FigureOf(mhz, std::abs(samples.front().s11), samples.front().s11);
    }
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (mhz <= samples[i].mhz) {
            const double t = (mhz - samples[i - 1].mhz) / (samples[i].mhz - samples[i - 1].mhz);
            return FigureOf(mhz,
                            (1 - t) * std::abs(samples[i - 1].s11) + t * std::abs(samples[i].s11),
                            (1 - t) * samples[i - 1].s11 + t * samples[i].s11);
        }
    }
    return FigureOf(mhz, std::abs(samples.back().s11), samples.back().s11);
}

// Where the VSWR crosses `limit` between samples i and j.
double Crossing(const std::vector<MatchPoint>& m, std::size_t i, std::size_t j, double limit)
{
    const double t = (limit - m[i].vswr) / (m[j].vswr - m[i].vswr);
    return m[i].mhz + t * (m[j].mhz - m[i].mhz);
}

std::optional<Band> BandAround(const std::vector<MatchPoint>& m, std::size_t centre, double limit)
{
    if (!(m[centre].vswr < limit)) {
        return std::nullopt;
    }
    std::size_t low = centre;
    while (low > 0 && m[low - 1].vswr < limit) {
        --low;
    }
    std::size_t high = centre;
    while (high + 1 < m.size() && m[high + 1].vswr < limit) {
        ++high;
    }
    return Band{{low == 0 ? m.front().mhz : Crossing(m, low - 1, low, limit), low == 0},
                {high + 1 == m.size() ? m.back().mhz : Crossing(m, high, high + 1, limit),
                 high + 1 == m.size()}};
}

} // namespace

bool Covers(std::span<const TraceSample> samples, double mhz)
{
    const auto after =
        std::ranges::find_if(samples, [&](const TraceSample& s) { return s.mhz >= mhz; });
    if (after == samples.end()) {
        return false;
    }
    if (after->mhz == mhz) {
        return true;
    }
    if (after == samples.begin()) {
        return false;
    }
    std::vector<double> steps;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        steps.push_back(samples[i].mhz - samples[i - 1].mhz);
    }
    std::ranges::nth_element(steps, steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2));
    const double typical = steps[steps.size() / 2];
    return after->mhz - (after - 1)->mhz <= kMostStepsAcross * typical;
}

SampledTrace TraceOf(std::span<const TraceSample> samples, double designMHz)
{
    SampledTrace trace;
    for (const TraceSample& s : samples) {
        trace.match.push_back(FigureOf(s.mhz, std::abs(s.s11), s.s11));
    }
    const auto best = static_cast<std::size_t>(
        std::ranges::min_element(trace.match, {}, &MatchPoint::vswr) - trace.match.begin());
    trace.best = trace.match[best];
    trace.atDesign = At(samples, designMHz);
    trace.coversDesign = Covers(samples, designMHz);
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < trace.match.size(); ++i) {
        if (std::fabs(trace.match[i].mhz - designMHz) <
            std::fabs(trace.match[nearest].mhz - designMHz)) {
            nearest = i;
        }
    }
    trace.vswrBelow2 =
        BandAround(trace.match, trace.match[nearest].vswr < 2.0 ? nearest : best, 2.0);
    return trace;
}

} // namespace pelorin::analysis
