#include "analysis/bandwidth.h"

#include "analysis/line.h"

#include <algorithm>
#include <cmath>

namespace pelorin::analysis {
namespace {

struct Inside {
    const GuideLine& line;
    double reflection;

    bool operator()(double mhz) const
    {
        const auto point = MatchAt(line, mhz);
        return point && point->reflection < reflection;
    }
};

// From the design frequency towards `limit` (either side), to the last
// frequency inside the band.
BandEdge FindEdge(const Inside& inside, double designMHz, double limit, double step)
{
    const double direction = limit > designMHz ? 1.0 : -1.0;
    double in = designMHz;
    while (in != limit) {
        const double next = direction > 0 ? std::min(in + step, limit) : std::max(in - step, limit);
        if (!inside(next)) {
            double out = next;
            while (std::abs(out - in) > kBandEdgeToleranceMHz) {
                const double middle = (in + out) / 2.0;
                (inside(middle) ? in : out) = middle;
            }
            // Past cutoff the model ends: the edge is a limit, not a crossing.
            const bool computable = MatchAt(inside.line, out).has_value();
            return {(in + out) / 2.0, !computable};
        }
        in = next;
    }
    return {limit, true};
}

} // namespace

std::optional<Band> FindBand(const GuideLine& line, double designMHz, double vswr)
{
    const Inside inside{line, ReflectionForVswr(vswr)};
    if (!inside(designMHz)) {
        return std::nullopt;
    }
    const double slots = static_cast<double>(std::max<std::size_t>(line.gapsMm.size(), 1));
    const double step = designMHz * 0.0025 / slots;
    return Band{FindEdge(inside, designMHz, designMHz * (1.0 - kBandSearchFraction), step),
                FindEdge(inside, designMHz, designMHz * (1.0 + kBandSearchFraction), step)};
}

} // namespace pelorin::analysis
