#include "calc/calculation_order.h"

#include "calc/design.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pelorin {
namespace {

using InputField::FreqTextbox, InputField::NarrowTextbox, InputField::SlotsTextbox,
    InputField::WideTextbox;
using Quantity::ConductanceFactor, Quantity::CosineFactor, Quantity::CutoffFrequency,
    Quantity::CutoffWavelength, Quantity::EndPlateDistance, Quantity::FreeSpaceWavelength,
    Quantity::GuideWavelength, Quantity::NarrowMm, Quantity::OffsetAngle, Quantity::SineSquared,
    Quantity::SlotConductance, Quantity::SlotLength, Quantity::SlotOffset, Quantity::SlotSpacing,
    Quantity::SlotWidth, Quantity::WideMm;
// Results share their quantities' names, so they are spelt in full.
using Shown = ResultField;
using Known = const DesignValues&;

// clang-format off
constexpr auto kOrder = std::to_array<CalculationStep>({
    ReadStep{WideTextbox},
    ComputeStep{WideMm, [](Known v) { return pelorin::WideMm(v.Known(WideTextbox)); }},
    ReadStep{NarrowTextbox},
    ComputeStep{NarrowMm, [](Known v) { return pelorin::NarrowMm(v.Known(NarrowTextbox)); }},
    ComputeStep{CutoffWavelength, [](Known v) { return pelorin::CutoffWavelength(v.Known(WideMm)); }},
    ShowStep{Shown::CutoffWavelength},
    ComputeStep{CutoffFrequency, [](Known v) { return pelorin::CutoffFrequency(v.Known(CutoffWavelength)); }},
    ShowStep{Shown::CutoffFrequency},
    ReadStep{FreqTextbox},
    ComputeStep{FreeSpaceWavelength, [](Known v) { return pelorin::FreeSpaceWavelength(v.Known(FreqTextbox)); }},
    ShowStep{Shown::FreeSpaceWavelength},
    ComputeStep{GuideWavelength, [](Known v) {
        return pelorin::GuideWavelength(v.Known(FreeSpaceWavelength), v.Known(CutoffWavelength));
    }},
    ShowStep{Shown::GuideWavelength},
    ReadStep{SlotsTextbox},
    ComputeStep{SlotConductance, [](Known v) { return pelorin::SlotConductance(v.Known(SlotsTextbox)); }},
    ComputeStep{CosineFactor, [](Known v) {
        return pelorin::CosineFactor(v.Known(FreeSpaceWavelength), v.Known(GuideWavelength));
    }},
    ComputeStep{ConductanceFactor, [](Known v) {
        return pelorin::ConductanceFactor(v.Known(GuideWavelength), v.Known(FreeSpaceWavelength),
                                          v.Known(WideMm), v.Known(NarrowMm), v.Known(CosineFactor));
    }},
    ComputeStep{SineSquared, [](Known v) {
        return pelorin::SineSquared(v.Known(SlotConductance), v.Known(ConductanceFactor));
    }},
    ComputeStep{OffsetAngle, [](Known v) { return pelorin::OffsetAngle(v.Known(SineSquared)); }},
    ComputeStep{SlotOffset, [](Known v) { return pelorin::SlotOffset(v.Known(WideMm), v.Known(OffsetAngle)); }},
    ShowStep{Shown::SlotOffset},
    ComputeStep{SlotLength, [](Known v) { return pelorin::SlotLength(v.Known(FreeSpaceWavelength)); }},
    ShowStep{Shown::SlotLength},
    ComputeStep{SlotSpacing, [](Known v) { return pelorin::SlotSpacing(v.Known(GuideWavelength)); }},
    ShowStep{Shown::SlotSpacing},
    ComputeStep{SlotWidth, [](Known v) { return pelorin::SlotWidth(v.Known(GuideWavelength)); }},
    ShowStep{Shown::SlotWidth},
    ComputeStep{EndPlateDistance, [](Known v) { return pelorin::EndPlateDistance(v.Known(SlotSpacing)); }},
    ShowStep{Shown::EndPlateDistance},
});
// clang-format on

template <class Step, class Key> consteval std::size_t CountOfSteps(Key Step::*key, Key value)
{
    return static_cast<std::size_t>(std::ranges::count_if(kOrder, [&](const CalculationStep& s) {
        const auto* step = std::get_if<Step>(&s);
        return step != nullptr && step->*key == value;
    }));
}

// The rules of the order, checked as the table is compiled: every input is
// read once, every quantity computed once, and every result shown once,
// straight after its quantity is computed.
consteval bool FollowsTheRules()
{
    for (std::size_t i = 0; i < kCountOf<InputField>; ++i) {
        if (CountOfSteps(&ReadStep::field, static_cast<InputField>(i)) != 1) {
            return false;
        }
    }
    for (std::size_t i = 0; i < kCountOf<Quantity>; ++i) {
        if (CountOfSteps(&ComputeStep::quantity, static_cast<Quantity>(i)) != 1) {
            return false;
        }
    }
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        if (const auto* show = std::get_if<ShowStep>(&kOrder[i])) {
            const auto* computed = i == 0 ? nullptr : std::get_if<ComputeStep>(&kOrder[i - 1]);
            if (computed == nullptr || computed->quantity != Describe(show->field).quantity ||
                CountOfSteps(&ShowStep::field, show->field) != 1) {
                return false;
            }
        }
    }
    return true;
}
static_assert(FollowsTheRules());

} // namespace

std::span<const CalculationStep> CalculationOrder()
{
    return kOrder;
}

} // namespace pelorin
