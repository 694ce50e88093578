#include "cli/layout_text.h"

#include "drawing/figures.h"

#include <fmt/format.h>

namespace pelorin::cli {
namespace {

// Machinists' precision, as the drawing and the CSV give it.
std::string Length(double mm)
{
    return fmt::format("{} mm ({} in)", drawing::FormatMm(mm), drawing::FormatIn(mm));
}

} // namespace

std::string LayoutText(const design::Layout& layout, std::string_view lengthReason)
{
    std::string text =
        "Cutting list: distances are from the inside of the end plate to each slot's center.\n"
        "Sides are of the centerline, seen from outside the broad wall looking from the end "
        "plate.\n";
    text += "Every slot: length " + Length(layout.slotLengthMm) + " (" + std::string(lengthReason) +
            "), width " + Length(layout.slotWidthMm) + ", offset from centerline " +
            Length(layout.slotOffsetMm) + "\n\n";
    text += "Slot  End plate to center      Side\n";
    for (const design::SlotPlacement& slot : layout.slots) {
        text += fmt::format("{:4}  {:>9} mm {:>8} in  {}\n", slot.number,
                            drawing::FormatMm(slot.distanceMm), drawing::FormatIn(slot.distanceMm),
                            slot.side == design::Side::Left ? "left" : "right");
    }
    return text;
}

} // namespace pelorin::cli
