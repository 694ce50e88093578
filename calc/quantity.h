#pragma once

#include <string_view>

namespace pelorin {

// Every quantity the design computes, in the order it is computed.
enum class Quantity {
    WideMm,
    NarrowMm,
    CutoffWavelength,
    CutoffFrequency,
    FreeSpaceWavelength,
    GuideWavelength,
    SlotConductance,
    CosineFactor,
    ConductanceFactor,
    SineSquared,
    OffsetAngle,
    SlotOffset,
    SlotLength,
    SlotSpacing,
    SlotWidth,
    EndPlateDistance,
};

std::string_view Name(Quantity quantity);

} // namespace pelorin
