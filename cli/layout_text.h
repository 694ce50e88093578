#pragma once

#include "design/layout.h"

#include <string>
#include <string_view>

namespace pelorin::cli {

// The cutting list as text, distances and sizes in millimetres and inches,
// saying where the slots' length comes from.
std::string LayoutText(const design::Layout& layout, std::string_view lengthReason);

} // namespace pelorin::cli
