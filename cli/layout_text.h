#pragma once

#include "design/layout.h"

#include <string>

namespace pelorin::cli {

// The cutting list as text, distances and sizes in millimetres and inches.
std::string LayoutText(const design::Layout& layout);

} // namespace pelorin::cli
