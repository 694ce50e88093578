#include "design/layout.h"

#include <algorithm>
#include <cmath>
#include <ranges>
#include <utility>

namespace pelorin::design {

std::optional<std::string> WhyNoLayout(std::optional<double> slotCount,
                                       std::optional<double> wideInches,
                                       std::optional<double> narrowInches,
                                       std::optional<double> frequencyMHz)
{
    if (slotCount && (!(*slotCount >= 1.0) || *slotCount != std::floor(*slotCount) ||
                      *slotCount > kMostSlotsLaidOut)) {
        return "a layout needs a whole number of slots from 1 to " +
               std::to_string(kMostSlotsLaidOut);
    }
    for (const auto& value : {wideInches, narrowInches, frequencyMHz}) {
        if (value && !(*value > 0.0)) {
            return std::string("a layout needs positive waveguide dimensions and frequency");
        }
    }
    return std::nullopt;
}

std::expected<Layout, std::string> LayOut(const DesignValues& values)
{
    // A design that never read an input is as unfit as one with a bad one.
    const auto known = [&](InputField field) { return values.Input(field).value_or(0.0); };
    const double slotCount = known(InputField::SlotsTextbox);
    if (auto why = WhyNoLayout(slotCount, known(InputField::WideTextbox),
                               known(InputField::NarrowTextbox), known(InputField::FreqTextbox))) {
        return std::unexpected(*std::move(why));
    }
    const auto get = [&](Quantity q) { return values.Get(q).value_or(0.0); };
    const double wide = get(Quantity::WideMm);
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
        layout.slots.push_back({i + 1, distance, i % 2 == 0 ? Side::Left : Side::Right,
                                layout.slotOffsetMm, layout.slotLengthMm});
    }
    return layout;
}

bool EverySlotAlike(const Layout& layout)
{
    return std::ranges::all_of(layout.slots, [&](const SlotPlacement& slot) {
        return slot.lengthMm == layout.slotLengthMm && slot.offsetMm == layout.slotOffsetMm;
    });
}

namespace {

// The least and greatest of one figure over the slots; the nominal one
// for no slots.
std::pair<double, double> RangeOf(const Layout& layout, double SlotPlacement::*figure,
                                  double nominal)
{
    if (layout.slots.empty()) {
        return {nominal, nominal};
    }
    const auto [least, greatest] =
        std::ranges::minmax(layout.slots | std::views::transform(figure));
    return {least, greatest};
}

} // namespace

LengthRange SlotLengthRange(const Layout& layout)
{
    const auto [shortest, longest] = RangeOf(layout, &SlotPlacement::lengthMm, layout.slotLengthMm);
    return {shortest, longest};
}

OffsetRange SlotOffsetRange(const Layout& layout)
{
    const auto [least, greatest] = RangeOf(layout, &SlotPlacement::offsetMm, layout.slotOffsetMm);
    return {least, greatest};
}

void CutEverySlot(Layout& layout, double lengthMm)
{
    layout.slotLengthMm = lengthMm;
    for (SlotPlacement& slot : layout.slots) {
        slot.lengthMm = lengthMm;
    }
}

void ScaleEveryLength(Layout& layout, double factor)
{
    layout.slotLengthMm *= factor;
    for (SlotPlacement& slot : layout.slots) {
        slot.lengthMm *= factor;
    }
}

} // namespace pelorin::design
