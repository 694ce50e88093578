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
// Lengths whose residual is within this factor of the best's, plus
// kResidualFloor, fit about as well: a measurement's noise cannot tell them
// apart.
inline constexpr double kRivalFactor = 2.0;
inline constexpr double kResidualFloor = 0.002;
// A fit that lengths this far either side of it match about as well does
// not fix the length to the machining tolerance.
inline constexpr double kLoosestFitMm = 0.1;
// A trace whose |S11| varies by less than this over its points is flat: it
// shows no resonance to fit.
inline constexpr double kFlattestTrace = 0.02;
// A trace whose nearest sample is farther than this share of the design
// frequency from it says nothing of the match there.
inline constexpr double kNearDesignShare = 0.02;

// Why a fit is not to be trusted, the first that holds, in this order.
enum class FitDoubt {
    None,
    FarFromDesign, // the trace does not reach near the design frequency
    Flat,          // the trace shows no resonance
    AtSearchLimit, // the best length is at an end of the search
    Rival,         // a length in another valley fits almost as well
    Loose,         // lengths well either side fit almost as well
    PoorFit,       // the model does not come near the trace
    Count
};

struct LengthFit {
    double lengthMm;       // the slots act as if this long
    double rmsResidual;    // |S11| modelled less measured, rms over the points used
    int pointsUsed;        // measured points inside the model's reach (above cutoff)
    bool atSearchLimit;    // the best length is at an end of the search
    bool crossesResonance; // the measured |S11| has its least inside the trace, not at an end
    std::optional<double> rivalMm{}; // another valley's length that fits almost as well
    double looseMm = 0.0;            // how far either side of the best lengths fit almost as well
    double variation = 0.0;          // the measured |S11|'s highest less its lowest over the points
    double nearestMHz = 0.0;         // the sample nearest the design frequency
    FitDoubt doubt = FitDoubt::None;

    bool Trusted() const { return doubt == FitDoubt::None; }
};

// Empty when the cut is not known or no measured point can be modelled.
// The search is global: every length on a fine grid over the reach, so
// that the valley of the resonance on the far side cannot be taken for it.
std::optional<LengthFit> FitCommonLength(const ArrayModel& model,
                                         std::span<const TraceSample> measured);

} // namespace pelorin::analysis
