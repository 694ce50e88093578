#pragma once

#include "analysis/array_factor.h"

#include <optional>

namespace pelorin::analysis {

// The slots as collinear half-wave slots in a large flat ground plane,
// radiating into the half space in front of it. The 3D pattern depends only
// on the angle to the array's axis, so the half space's solid angle reduces
// to an integral over u = cos(angle to the axis) from -1 to 1:
// D = 4 pi P / (pi * integral) = 4 P / integral. Empty when nothing radiates.
std::optional<double> DirectivityDbi(const ArrayPattern& pattern, double peakPower);

} // namespace pelorin::analysis
