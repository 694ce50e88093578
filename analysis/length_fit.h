#pragma once

// How long the slots act, from a measurement of the array: the common slot
// length at which the slot model's |S11| best matches the measured |S11|
// over the band. |S11| only, because the reference plane of a measurement
// through an adapter is unknown.

#include "analysis/array_model.h"
#include "analysis/sampled_trace.h"

#include <optional>
#include <span>

namespace pelorin::analysis {

// The search reaches this share of the cut length either way.
inline constexpr double kLengthFitReach = 0.12;
// Beyond this rms |S11| residual the model does not describe the trace: a
// measurement of slots of another kind, or far longer or shorter.
inline constexpr double kTrustedResidual = 0.05;

struct LengthFit {
    double lengthMm;       // the slots act as if this long
    double rmsResidual;    // |S11| modelled less measured, rms over the points used
    int pointsUsed;        // measured points inside the model's reach (above cutoff)
    bool atSearchLimit;    // the best length is at an end of the search: not to be trusted
    bool crossesResonance; // the measured |S11| has its least inside the trace, not at an end

    bool Trusted() const
    {
        return !atSearchLimit && crossesResonance && rmsResidual <= kTrustedResidual;
    }
};

// Empty when the cut is not known or no measured point can be modelled.
std::optional<LengthFit> FitCommonLength(const ArrayModel& model,
                                         std::span<const TraceSample> measured);

} // namespace pelorin::analysis
