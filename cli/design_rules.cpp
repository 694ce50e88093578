#include "cli/design_rules.h"

#include "analysis/tolerance.h"
#include "cli/shop_files.h"
#include "design/wall.h"
#include "drawing/figures.h"
#include "drawing/shop_drawing.h"
#include "run/shapes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pelorin::cli {
namespace {

using Rule = std::optional<std::string> (*)(const Options&, const Request&, const DesignValues&,
                                            const design::Layout&);

// The slots as they will be cut: each its own length, unless one length is
// given for all.
design::LengthRange LengthsCut(const Request& request, const design::Layout& layout)
{
    if (const auto& given = request.run.fullWave.slotLengthMm) {
        return {*given, *given};
    }
    return design::SlotLengthRange(layout);
}

std::string Mm(double mm)
{
    return std::fabs(mm) < 1e6 ? drawing::FormatMm(mm) + " mm" : fmt::format("{:.3g} mm", mm);
}

std::optional<std::string> SlotsOverlap(const Options&, const Request& request, const DesignValues&,
                                        const design::Layout& layout)
{
    const double length = LengthsCut(request, layout).longestMm;
    if (layout.slots.size() >= 2) {
        const double spacing = layout.slots[1].distanceMm - layout.slots[0].distanceMm;
        if (length > spacing) {
            return fmt::format("--slot-length: {} slots are longer than the {} between slot "
                               "centres, so neighbouring slots would overlap; give at most {}",
                               Mm(length), Mm(spacing), Mm(spacing));
        }
    }
    if (!layout.slots.empty() && length / 2.0 > layout.slots.front().distanceMm) {
        return fmt::format("--slot-length: {} slots would pass the end plate, {} from the first "
                           "slot's centre; give at most {}",
                           Mm(length), Mm(layout.slots.front().distanceMm),
                           Mm(2.0 * layout.slots.front().distanceMm));
    }
    return std::nullopt;
}

std::optional<std::string> SlotsPassSideWall(const Options&, const Request&,
                                             const DesignValues& values,
                                             const design::Layout& layout)
{
    double farthest = layout.slots.empty() ? layout.slotOffsetMm : 0.0;
    for (const design::SlotPlacement& slot : layout.slots) {
        farthest = std::max(farthest, slot.offsetMm);
    }
    const double edge = farthest + layout.slotWidthMm / 2.0;
    const double wall = layout.wideMm / 2.0;
    if (edge < wall) {
        return std::nullopt;
    }
    const double cutoff = values.Get(Quantity::CutoffFrequency).value_or(0.0) * 1000.0;
    return fmt::format("--freq: the slots' outer edges, {} from the centreline, pass the side "
                       "wall at {}, so no such slot can be cut; give a frequency further above "
                       "the guide's cutoff, {:.2f} MHz, or fewer --slots",
                       Mm(edge), Mm(wall), cutoff);
}

std::optional<std::string> RoundEndsTooShort(const Options&, const Request& request,
                                             const DesignValues&, const design::Layout& layout)
{
    const double length = LengthsCut(request, layout).shortestMm;
    if (request.ends != drawing::SlotEnds::Round || length >= layout.slotWidthMm) {
        return std::nullopt;
    }
    return fmt::format("--slot-ends round: {} slots are shorter than their {} width, so their "
                       "round ends cannot be cut; give a --slot-length of at least {}, or square "
                       "ends",
                       Mm(length), Mm(layout.slotWidthMm), Mm(layout.slotWidthMm));
}

std::optional<std::string> SweepBelowCutoff(const Options&, const Request& request,
                                            const DesignValues& values, const design::Layout&)
{
    if (!request.run.analysis || request.run.analysis->sweepMHz.empty()) {
        return std::nullopt;
    }
    const double cutoff = values.Get(Quantity::CutoffFrequency).value_or(0.0) * 1000.0;
    const auto& sweep = request.run.analysis->sweepMHz;
    if (*std::max_element(sweep.begin(), sweep.end()) > cutoff) {
        return std::nullopt;
    }
    return fmt::format("--sweep: every frequency of it is at or below the guide's cutoff, "
                       "{:.2f} MHz, where nothing propagates; give a sweep above it",
                       cutoff);
}

std::optional<std::string> ToleranceHasNoRoom(const Options&, const Request& request,
                                              const DesignValues& values,
                                              const design::Layout& layout)
{
    if (!request.run.analysis ||
        analysis::ToleranceFits(run::ArrayModelOf(values, layout),
                                request.run.analysis->tolerance.toleranceMm)) {
        return std::nullopt;
    }
    return std::string("--tolerance is so large that slots could pass each other or a wall; "
                       "give a smaller tolerance in mm, such as 0.05");
}

// The drawing is built here, small as it is, so that every way it could
// fail to render is known before any work.
std::optional<std::string> DrawingNotDrawable(const Options& options, const Request& request,
                                              const DesignValues& values,
                                              const design::Layout& layout)
{
    const bool report = !options.reportPath.empty();
    if (!request.shopDrawing && !report) {
        return std::nullopt;
    }
    design::Layout cut = layout;
    if (const auto& given = request.run.fullWave.slotLengthMm) {
        design::CutEverySlot(cut, *given);
    }
    const auto outside =
        design::OutsideWidthMm(cut.wideMm, request.run.wallMm, request.run.waveguide);
    drawing::ShopDrawingInput input = run::ShopDrawingOf(values, cut, outside, request.ends, {});
    input.endPlateMm = request.endPlateMm;
    input.toleranceMm = request.toleranceMm;
    input.material = request.metal;
    const auto shop = drawing::BuildShopDrawing(input);
    const std::string option = request.shopDrawing ? request.shopDrawing->option : "--report";
    if (!shop) {
        return option + ": cannot draw the slots: " + shop.error();
    }
    const bool tiledTemplate =
        request.shopDrawing && request.shopDrawing->format == TemplateFormat::Pdf;
    if (tiledTemplate || report) {
        if (auto why = drawing::WhyNotTiled(*shop, request.paper)) {
            return (tiledTemplate ? option : std::string("--report")) + ": " + *why;
        }
    }
    if (request.shopDrawing && request.shopDrawing->format != TemplateFormat::Pdf) {
        if (auto why = drawing::WhyNotOneSheet(*shop)) {
            return option + ": " + *why;
        }
    }
    return std::nullopt;
}

constexpr Rule kRules[] = {SlotsOverlap,     RoundEndsTooShort,  SlotsPassSideWall,
                           SweepBelowCutoff, ToleranceHasNoRoom, DrawingNotDrawable};

} // namespace

std::optional<std::string> WhyNotBuildable(const Options& options, const Request& request,
                                           const DesignValues& values, const design::Layout& layout)
{
    for (const Rule rule : kRules) {
        if (auto why = rule(options, request, values, layout)) {
            return why;
        }
    }
    return std::nullopt;
}

} // namespace pelorin::cli
