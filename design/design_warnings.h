#pragma once

#include "calc/design_values.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelorin::design {

// What a design that computes but will work badly is warned of.
enum class WarningKind {
    NegativeInput,
    FractionalSlotCount,
    NearCutoff,
    Te20Propagates,
    NearTe20,
    Te01Propagates,
    SlotNearSideWall,
    GratingLobes,
    Count
};

// The warning's code, which stays the same when the wording changes.
std::string_view Code(WarningKind kind);

// A warning, in words that describe the design; what to do about it is the
// front end's to say, in its own words.
struct DesignWarning {
    WarningKind kind;
    std::string text;
};

// Every warning that applies to a design computed as far as its cutoff, in
// the order of the warning table.
std::vector<DesignWarning> DesignWarnings(const DesignValues& values);

} // namespace pelorin::design
