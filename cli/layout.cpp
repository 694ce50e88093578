#include "cli/layout.h"

#include "calc/result_text.h"

#include <cmath>
#include <cstdio>

namespace pelorin::cli {
namespace {

std::string Length(double mm)
{
    return FormatLength(mm).value_or("?");
}

} // namespace

std::expected<Layout, std::string> LayOut(double slotCount, const DesignValues& values)
{
    if (!(slotCount >= 1.0) || slotCount != std::floor(slotCount) ||
        slotCount > kMostSlotsLaidOut) {
        return std::unexpected("a layout needs a whole number of slots from 1 to " +
                               std::to_string(kMostSlotsLaidOut));
    }
    const auto get = [&](Quantity q) { return values.Get(q).value_or(0.0); };
    const double wide = get(Quantity::WideMm);
    const double narrow = get(Quantity::NarrowMm);
    const double freeSpace = get(Quantity::FreeSpaceWavelength);
    if (!(wide > 0.0 && narrow > 0.0 && freeSpace > 0.0)) {
        return std::unexpected(
            std::string("a layout needs positive waveguide dimensions and frequency"));
    }

    Layout layout{
        get(Quantity::SlotLength), get(Quantity::SlotWidth), get(Quantity::SlotOffset), wide, {}};
    const double endPlate = get(Quantity::EndPlateDistance);
    const double spacing = get(Quantity::SlotSpacing);
    const int count = static_cast<int>(slotCount);
    for (int i = 0; i < count; ++i) {
        const double distance = endPlate + i * spacing;
        if (!std::isfinite(distance)) {
            return std::unexpected(std::string("the array is too long to lay out"));
        }
        layout.slots.push_back({i + 1, distance, i % 2 == 0 ? Side::Left : Side::Right});
    }
    return layout;
}

std::string LayoutText(const Layout& layout)
{
    std::string text =
        "Cutting list: distances are from the inside of the end plate to each slot's center.\n"
        "Sides are of the centerline, seen from outside the broad wall looking from the end "
        "plate.\n";
    text += "Every slot: length " + Length(layout.slotLengthMm) + ", width " +
            Length(layout.slotWidthMm) + ", offset from centerline " + Length(layout.slotOffsetMm) +
            "\n\n";
    text += "Slot  End plate to center  Side\n";
    for (const SlotPlacement& slot : layout.slots) {
        char line[128];
        std::snprintf(line, sizeof line, "%4d  %-19s  %s\n", slot.number,
                      Length(slot.distanceMm).c_str(), slot.side == Side::Left ? "left" : "right");
        text += line;
    }
    return text;
}

} // namespace pelorin::cli
