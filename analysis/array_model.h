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
    // As cut, a length of its own, where the slots differ; otherwise the cut's.
    std::optional<double> lengthMm{};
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
    // As cut, the slots coupled to each other through the half space outside
    // (OutsideReaction, slot_model.h) as well as along the guide.
    bool coupling = false;
    // Coupled, through the guide's higher modes too, between neighbours and
    // with the end plate.
    bool guideModes = false;
};

// A slot's length as cut: its own, or the cut's.
double LengthOf(const ArrayModel& model, const SlotSite& slot);

// Every slot as cut made longer by a factor, or by a length: the cut's
// and each slot's own.
void ScaleLengths(ArrayModel& model, double factor);
void LengthenEvery(ArrayModel& model, double mm);

// The model is one the analysis can solve: positive guide and frequency,
// slots in order along the guide and inside it.
Result<void> CheckModel(const ArrayModel& model);

} // namespace pelorin::analysis
