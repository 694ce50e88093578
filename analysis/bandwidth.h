#pragma once

#include "analysis/match.h"

#include <optional>

namespace pelorin::analysis {

// The search for a band stays within this fraction of the design frequency
// either side of it, and within the frequencies the guide can be computed at.
inline constexpr double kBandSearchFraction = 0.5;
// Band edges are bisected to this.
inline constexpr double kBandEdgeToleranceMHz = 0.01;

struct BandEdge {
    double mhz;
    // The VSWR stayed below the threshold out to the end of the search (or
    // to cutoff), and `mhz` is that end, not a crossing.
    bool atSearchLimit;
};

// The contiguous range around the design frequency where the VSWR is below a
// threshold.
struct Band {
    BandEdge low;
    BandEdge high;

    double WidthMHz() const { return high.mhz - low.mhz; }
    double WidthPercent(double designMHz) const { return 100.0 * WidthMHz() / designMHz; }
};

// Empty when the VSWR at the design frequency is not below `vswr` (or the
// model cannot be computed there). The band is followed outwards from the
// design frequency in steps of 0.25 % / N of it (N slots), then each edge is
// bisected; a dip above the threshold narrower than a step is not seen.
std::optional<Band> FindBand(const GuideLine& line, double designMHz, double vswr);

} // namespace pelorin::analysis
