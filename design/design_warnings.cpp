#include "design/design_warnings.h"

#include "calc/checked.h"
#include "calc/enum_table.h"
#include "calc/result_text.h"
#include "calc/words.h"
#include "design/modes.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>

namespace pelorin::design {
namespace {

std::string Mhz(double ghz)
{
    return FormatFrequency(ghz).value_or("?");
}

using Check = std::optional<std::string> (*)(const DesignValues& values, double operatingGHz);

struct WarningRow {
    WarningKind kind;
    std::string_view code;
    Check check;
};

constexpr std::array<std::string_view, kCountOf<InputField>> kInputWords{
    "the number of slots", "the wide dimension", "the narrow dimension", "the operating frequency"};

// The window takes negative values, and two of them even compute; the
// figures then describe no antenna anyone can build.
std::optional<std::string> NegativeInputs(const DesignValues& values, double)
{
    std::vector<std::string_view> negative;
    for (std::size_t i = 0; i < kCountOf<InputField>; ++i) {
        if (values.Input(static_cast<InputField>(i)).value_or(0.0) < 0.0) {
            negative.push_back(kInputWords.at(i));
        }
    }
    if (negative.empty()) {
        return std::nullopt;
    }
    return Capitalised(ListInWords(negative)) + (negative.size() == 1 ? " is" : " are") +
           " negative: the figures compute, but they are meaningless for a real antenna.";
}

// A fractional count is used as it is; no array of whole slots shares the
// power that way.
std::optional<std::string> FractionalSlotCount(const DesignValues& values, double)
{
    const auto slots = values.Input(InputField::SlotsTextbox);
    if (!slots || *slots == std::trunc(*slots)) {
        return std::nullopt;
    }
    return "The number of slots, " + FormatNumber(*slots) +
           ", is not a whole number: each slot's share of the power, and so the slot offset, "
           "is not that of any array that can be built.";
}

std::optional<std::string> NearCutoff(const DesignValues& values, double ghz)
{
    const auto cutoff = values.Get(Quantity::CutoffFrequency);
    const auto limit = (Checked(1.25) * std::fabs(cutoff.value_or(0.0))).Result();
    if (!cutoff || !limit || !(ghz < *limit)) {
        return std::nullopt;
    }
    return "The operating frequency is below 1.25 times the cutoff frequency (" + Mhz(*limit) +
           "): expect high loss and dispersion this near cutoff.";
}

std::optional<std::string> Te20Propagates(const DesignValues& values, double ghz)
{
    const auto te20 = Te20CutoffGHz(values);
    if (!te20 || !(ghz > *te20)) {
        return std::nullopt;
    }
    return "The operating frequency is above the cutoff of the TE20 mode (" + Mhz(*te20) +
           "), which can then propagate too.";
}

// Learnt from full-wave runs: within 10 % below TE20's cutoff the slots
// couple through that mode inside the guide, which the design method ignores.
std::optional<std::string> NearTe20(const DesignValues& values, double ghz)
{
    const auto te20 = Te20CutoffGHz(values);
    if (!te20 || !(ghz < *te20) || !(ghz > 0.9 * *te20)) {
        return std::nullopt;
    }
    return "The operating frequency is less than 10 % below the cutoff of the TE20 mode (" +
           Mhz(*te20) +
           "): the slots couple to each other through that mode inside the guide, and the "
           "design is much less reliable.";
}

std::optional<std::string> Te01Propagates(const DesignValues& values, double ghz)
{
    const auto wide = values.Get(Quantity::WideMm);
    const auto narrow = values.Get(Quantity::NarrowMm);
    const auto te01 = Te01CutoffGHz(values);
    if (!wide || !narrow || !(std::fabs(*narrow) > std::fabs(*wide) / 2.0) || !te01 ||
        !(ghz > *te01)) {
        return std::nullopt;
    }
    return "The narrow dimension is more than half the wide one, and the operating frequency is "
           "above the cutoff of the TE01 mode (" +
           Mhz(*te01) + "), which can then propagate too.";
}

// A slot's outer edge within a twentieth of the broad wall of the side wall
// is hard to cut clean, and sees fields the design formulas do not assume;
// past the side wall it is no slot in the broad wall at all.
std::optional<std::string> SlotNearSideWall(const DesignValues& values, double)
{
    const auto wide = values.Get(Quantity::WideMm);
    const auto offset = values.Get(Quantity::SlotOffset);
    const auto width = values.Get(Quantity::SlotWidth);
    if (!wide || !offset || !width || !(*wide > 0.0)) {
        return std::nullopt;
    }
    const double edge = std::fabs(*offset) + std::fabs(*width) / 2.0;
    const double wall = *wide / 2.0;
    if (!(edge > wall - *wide / 20.0)) {
        return std::nullopt;
    }
    if (edge >= wall) {
        return fmt::format("The slots' outer edges, {:.2f} mm from the centreline, pass the side "
                           "wall at {:.2f} mm: no such slot can be cut in the broad wall.",
                           edge, wall);
    }
    return fmt::format("The slots' outer edges, {:.2f} mm from the centreline, are within {:.2f} "
                       "mm of the side wall: hard to cut clean, and the fields there are not "
                       "those the design assumes.",
                       edge, wall - edge);
}

// Slots half a guide wavelength apart stand more than a free-space
// wavelength apart close to cutoff: the broadside beam then repeats at
// sin(psi) = m lambda0 / d, inside the half space in front of the wall.
std::optional<std::string> GratingLobes(const DesignValues& values, double)
{
    const auto spacing = values.Get(Quantity::SlotSpacing);
    const auto lambda = values.Get(Quantity::FreeSpaceWavelength);
    if (!spacing || !lambda || !(*lambda > 0.0) || !(std::fabs(*spacing) >= *lambda)) {
        return std::nullopt;
    }
    const double d = std::fabs(*spacing);
    std::vector<std::string> angles;
    for (int m = 1; m * *lambda <= d; ++m) {
        angles.push_back(
            fmt::format("+-{:.1f}", std::asin(m * *lambda / d) * 180.0 / std::numbers::pi));
    }
    const std::vector<std::string_view> words(angles.begin(), angles.end());
    return fmt::format("The slots stand {:.2f} mm apart, more than the free-space wavelength "
                       "({:.2f} mm): the beam repeats as grating lobes at {} degrees from the "
                       "wall's normal.",
                       d, *lambda, ListInWords(words));
}

constexpr std::array<WarningRow, kCountOf<WarningKind>> kWarnings{{
    {WarningKind::NegativeInput, "negative-input", NegativeInputs},
    {WarningKind::FractionalSlotCount, "fractional-slot-count", FractionalSlotCount},
    {WarningKind::NearCutoff, "near-cutoff", NearCutoff},
    {WarningKind::Te20Propagates, "te20-propagates", Te20Propagates},
    {WarningKind::NearTe20, "near-te20", NearTe20},
    {WarningKind::Te01Propagates, "te01-propagates", Te01Propagates},
    {WarningKind::SlotNearSideWall, "slot-near-side-wall", SlotNearSideWall},
    {WarningKind::GratingLobes, "grating-lobes", GratingLobes},
}};
static_assert(CoversEveryValueInOrder(kWarnings, &WarningRow::kind));

} // namespace

std::string_view Code(WarningKind kind)
{
    return RowFor(kWarnings, kind).code;
}

std::vector<DesignWarning> DesignWarnings(const DesignValues& values)
{
    std::vector<DesignWarning> warnings;
    const auto ghz = OperatingGHz(values);
    if (!ghz || !values.Get(Quantity::WideMm) || !values.Get(Quantity::NarrowMm)) {
        return warnings;
    }
    for (const WarningRow& row : kWarnings) {
        if (auto text = row.check(values, *ghz)) {
            warnings.push_back({row.kind, *std::move(text)});
        }
    }
    return warnings;
}

} // namespace pelorin::design
