#include "analysis/array_model.h"

#include <cmath>

namespace pelorin::analysis {
namespace {

bool Positive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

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
