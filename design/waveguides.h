#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace pelorin::design {

// A standard EIA rectangular waveguide, with its inside dimensions as the
// texts a person would type, so they go through the same parsing as any.
struct Waveguide {
    std::string_view name;
    std::string_view wideInches;
    std::string_view narrowInches;
};

std::span<const Waveguide> StandardWaveguides();

// "WR-90", "WR90" and "wr-90" all name WR-90.
std::optional<Waveguide> FindWaveguide(std::string_view name);

} // namespace pelorin::design
