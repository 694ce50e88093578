#include "design/layout.h"

#include <cmath>

namespace pelorin::design {

std::expected<Layout, std::string> LayOut(const DesignValues& values)
{
    const double slotCount = values.Input(InputField::SlotsTextbox).value_or(0.0);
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

} // namespace pelorin::design
