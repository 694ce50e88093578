#include "analysis/array_model.h"

#include <cmath>

namespace pelorin::analysis {
namespace {

// The next step of a chain, or the failure of the step before it.
template <class Step> Expected<double> Then(const Expected<double>& before, Step step)
{
    return before ? step() : Expected<double>(std::unexpected(before.error()));
}

bool Positive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

ArrayModel LayOutArray(const DesignFigures& figures)
{
    ArrayModel model{figures.wideMm, figures.narrowMm, figures.frequencyMHz, {}};
    const double offset = std::abs(figures.slotOffsetMm);
    for (int i = 0; i < figures.slotCount; ++i) {
        model.slots.push_back({figures.endPlateDistanceMm + i * figures.slotSpacingMm,
                               i % 2 == 0 ? offset : -offset});
    }
    return model;
}

Result<DesignFigures> DesignFiguresFor(const DesignInputs& inputs)
{
    const double count = inputs.SlotCount;
    if (!(count >= 1.0) || count != std::floor(count) || count > 1e6) {
        return std::unexpected(AnalysisError{AnalysisFailure::NotWholeSlotCount, {}});
    }
    // Chained exactly as the design chains them, so the figures agree to the bit.
    const auto wide = WideMm(inputs.WideInches);
    const auto narrow = Then(wide, [&] { return NarrowMm(inputs.NarrowInches); });
    const auto cutoff = Then(narrow, [&] { return CutoffWavelength(*wide); });
    const auto free = Then(cutoff, [&] { return FreeSpaceWavelength(inputs.FrequencyMHz); });
    const auto guide = Then(free, [&] { return GuideWavelength(*free, *cutoff); });
    const auto share = Then(guide, [&] { return SlotConductance(count); });
    const auto cosine = Then(share, [&] { return CosineFactor(*free, *guide); });
    const auto factor =
        Then(cosine, [&] { return ConductanceFactor(*guide, *free, *wide, *narrow, *cosine); });
    const auto sine = Then(factor, [&] { return SineSquared(*share, *factor); });
    const auto angle = Then(sine, [&] { return OffsetAngle(*sine); });
    const auto offset = Then(angle, [&] { return SlotOffset(*wide, *angle); });
    const auto spacing = Then(offset, [&] { return SlotSpacing(*guide); });
    const auto endPlate = Then(spacing, [&] { return EndPlateDistance(*spacing); });
    if (!endPlate) {
        return std::unexpected(
            AnalysisError{AnalysisFailure::DesignNotComputable, endPlate.error()});
    }
    return DesignFigures{*wide,    *narrow, inputs.FrequencyMHz,    *endPlate,
                         *spacing, *offset, static_cast<int>(count)};
}

Result<void> CheckModel(const ArrayModel& model)
{
    const auto fail = [](AnalysisFailure kind) {
        return Result<void>(std::unexpected(AnalysisError{kind, {}}));
    };
    if (!Positive(model.wideMm) || !Positive(model.narrowMm) ||
        !Positive(model.designFrequencyMHz)) {
        return fail(AnalysisFailure::BadGuide);
    }
    if (model.slots.empty()) {
        return fail(AnalysisFailure::NoSlots);
    }
    double previous = 0.0;
    for (const SlotSite& slot : model.slots) {
        if (!Positive(slot.centreMm) || !std::isfinite(slot.offsetMm) ||
            std::abs(slot.offsetMm) > model.wideMm / 2.0) {
            return fail(AnalysisFailure::SlotOutsideGuide);
        }
        if (!(slot.centreMm > previous)) {
            return fail(AnalysisFailure::SlotsOutOfOrder);
        }
        previous = slot.centreMm;
    }
    return {};
}

} // namespace pelorin::analysis
