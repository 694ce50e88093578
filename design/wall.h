#pragma once

#include "design/waveguides.h"

#include <optional>

namespace pelorin::design {

// The broad wall's outside width, where the builder lines the drawing up
// with the tube: the inside width and two walls when the wall thickness is
// given, otherwise the standard tube's outside width for a standard guide,
// otherwise not known.
std::optional<double> OutsideWidthMm(double insideWidthMm, std::optional<double> wallMm,
                                     const std::optional<Waveguide>& standardGuide);

// A standard tube's wall: half the difference of its outside and inside
// broad-wall widths.
double StandardWallMm(const Waveguide& guide);

// The wall as given, else the standard tube's; not known otherwise.
std::optional<double> WallMm(std::optional<double> givenMm,
                             const std::optional<Waveguide>& standardGuide);

} // namespace pelorin::design
