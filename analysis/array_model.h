#pragma once

#include "analysis/analysis_error.h"
#include "calc/design.h"

#include <optional>
#include <vector>

namespace pelorin::analysis {

// One slot as cut: where its centre is and which way it is offset.
struct SlotSite {
    double centreMm; // from the inside face of the end plate
    double offsetMm; // from the centreline, signed: + on one side, - on the other
};

// The slots as they will be cut: every one this long and wide, through this
// wall.
struct SlotShape {
    double lengthMm;
    double widthMm;
    double wallMm;
};

// What the models need to know about an array: the guide, the frequency the
// slots were designed at, the slots, counted from the end plate, and, when
// known, how they are cut. Without it each slot is taken to be cut to
// resonate at the design frequency, a pure conductance; with it, each has
// the slot model's admittance as cut, at every frequency.
struct ArrayModel {
    double wideMm = 0.0;
    double narrowMm = 0.0;
    double designFrequencyMHz = 0.0;
    std::vector<SlotSite> slots;
    std::optional<SlotShape> cut{};
};

// The model is one the analysis can solve: positive guide and frequency,
// slots in order along the guide and inside it.
Result<void> CheckModel(const ArrayModel& model);

} // namespace pelorin::analysis
