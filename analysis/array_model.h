#pragma once

#include "analysis/analysis_error.h"
#include "calc/design.h"

#include <vector>

namespace pelorin::analysis {

// One slot as cut: where its centre is and which way it is offset.
struct SlotSite {
    double centreMm; // from the inside face of the end plate
    double offsetMm; // from the centreline, signed: + on one side, - on the other
};

// What the models need to know about an array: the guide, the frequency the
// slots were designed (and are assumed cut to resonate) at, and the slots,
// counted from the end plate.
struct ArrayModel {
    double wideMm = 0.0;
    double narrowMm = 0.0;
    double designFrequencyMHz = 0.0;
    std::vector<SlotSite> slots;
};

// The model is one the analysis can solve: positive guide and frequency,
// slots in order along the guide and inside it.
Result<void> CheckModel(const ArrayModel& model);

} // namespace pelorin::analysis
