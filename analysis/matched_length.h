#pragma once

// The common slot length at which the array as cut is best matched at its
// design frequency: the length the slots are cut to unless asked otherwise.
// The match at that one frequency is all it needs, so it is quick.

#include "analysis/array_model.h"

#include <optional>

namespace pelorin::analysis {

// The search reaches this share of its starting length either way: far past
// the few per cent that coupling and the wall move a slot's resonance.
inline constexpr double kMatchedLengthReach = 0.08;

struct MatchedLength {
    double lengthMm;
    double vswr; // at the design frequency, cut to that length
};

// Every slot cut to one length, searched around `startMm` (the slot model's
// resonant length, say) for the least reflection at the design frequency,
// with the model's own coupling or none. Empty without a cut, or when the
// best lies at the search's end: no length near the start matches.
std::optional<MatchedLength> BestMatchedLength(ArrayModel model, double startMm);

// The VSWR at the design frequency of the slots as the model cuts them.
std::optional<double> VswrAtDesign(const ArrayModel& model);

} // namespace pelorin::analysis
