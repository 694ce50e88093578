#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace pelorin::design {

// A standard rectangular waveguide by its EIA name, with the British (WG)
// and IEC (R) names of the same size. The inside dimensions are the texts a
// person would type, so they go through the same parsing as any; the
// outside ones are the standard tube's, in inches.
struct Waveguide {
    std::string_view name;
    std::array<std::string_view, 2> aliases;
    std::string_view wideInches;
    std::string_view narrowInches;
    double outsideWideInches;
    double outsideNarrowInches;
};

std::span<const Waveguide> StandardWaveguides();

// Any name of a guide, in any case, with or without the hyphen: "WR-90",
// "wr90", "WG16" and "r100" all name WR-90.
std::optional<Waveguide> FindWaveguide(std::string_view name);

} // namespace pelorin::design
