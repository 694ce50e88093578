#pragma once

#include <optional>
#include <string_view>

namespace pelorin::cli {

enum class LengthUnit { Millimetres, Inches };

// A length as typed on the command line: a number in the option's own unit,
// or one with "mm" or "in" after it, in any case, a blank between allowed
// ("13.8", "13.8mm", "0.543 in"); in millimetres, or nothing when it is no
// number.
std::optional<double> LengthMm(std::string_view text, LengthUnit unitWithout);

} // namespace pelorin::cli
