#pragma once

// The figures of a match known only at samples, as a full-wave run or a
// network analyser gives it: the best sample, the match interpolated at the
// design frequency, and the VSWR-below-2 band between samples.

#include "analysis/bandwidth.h"
#include "analysis/match.h"

#include <complex>
#include <optional>
#include <span>
#include <vector>

namespace pelorin::analysis {

struct TraceSample {
    double mhz;
    std::complex<double> s11;
};

// The gap between the two samples around a frequency may be at most this
// many times the trace's typical step for a figure there to be read.
inline constexpr double kMostStepsAcross = 4.0;

// Whether samples lie on both sides of `mhz` (or one at it), no more than
// kMostStepsAcross typical steps apart.
bool Covers(std::span<const TraceSample> samples, double mhz);

struct SampledTrace {
    std::vector<MatchPoint> match;
    MatchPoint best;     // the sample of lowest VSWR
    MatchPoint atDesign; // |S11| interpolated at the design frequency
    // Samples lie either side of the design frequency, a few steps apart or
    // less: atDesign is then a figure of the trace, not one held from its end.
    bool coversDesign = false;
    // Around the design frequency, else the best match; an edge "at the
    // search limit" is the trace's end.
    std::optional<Band> vswrBelow2;
};

// The samples must be at least one, in rising frequency.
SampledTrace TraceOf(std::span<const TraceSample> samples, double designMHz);

} // namespace pelorin::analysis
