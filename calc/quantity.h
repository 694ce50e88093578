/*
 * Names the steps of the design calculation and pairs each with its text. An enumerator's value
 * doubles as its position in kQuantities and in the arrays of DesignValues, so a new quantity
 * needs a row at the same place in the table.
 */
#pragma once

#include "calc/enum_table.h"

#include <array>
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
    // Has to stay last: its value, 16 here, is the number of quantities and sizes the arrays.
    Count
};

struct QuantityDescriptor {
    Quantity quantity;
    std::string_view name; // programmers' name, for tests and machine-readable output
};

inline constexpr std::array<QuantityDescriptor, kCountOf<Quantity>> kQuantities{{
    {Quantity::WideMm, "WideMm"},
    {Quantity::NarrowMm, "NarrowMm"},
    {Quantity::CutoffWavelength, "CutoffWavelength"},
    {Quantity::CutoffFrequency, "CutoffFrequency"},
    {Quantity::FreeSpaceWavelength, "FreeSpaceWavelength"},
    {Quantity::GuideWavelength, "GuideWavelength"},
    {Quantity::SlotConductance, "SlotConductance"},
    {Quantity::CosineFactor, "CosineFactor"},
    {Quantity::ConductanceFactor, "ConductanceFactor"},
    {Quantity::SineSquared, "SineSquared"},
    {Quantity::OffsetAngle, "OffsetAngle"},
    {Quantity::SlotOffset, "SlotOffset"},
    {Quantity::SlotLength, "SlotLength"},
    {Quantity::SlotSpacing, "SlotSpacing"},
    {Quantity::SlotWidth, "SlotWidth"},
    {Quantity::EndPlateDistance, "EndPlateDistance"},
}};
// If the first two rows were swapped, row 0 would hold NarrowMm where value 0 is WideMm, and the
// build would stop.
static_assert(CoversEveryValueInOrder(kQuantities, &QuantityDescriptor::quantity));

constexpr std::string_view Name(Quantity quantity)
{
    // Count has no row, so passing it makes at() throw.
    return RowFor(kQuantities, quantity).name;
}

} // namespace pelorin
