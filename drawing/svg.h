#pragma once

#include "drawing/drawing.h"

#include <expected>
#include <string>

namespace pelorin::drawing {

// One sheet the size of the drawing's frame at true size: width and height
// in millimetres, one user unit to the millimetre. Each layer drawn on is one
// group with the layer's name as its id, holding that layer's shapes; texts
// stay text and arcs stay arcs.
std::expected<std::string, std::string> RenderSvg(const Drawing& drawing);

} // namespace pelorin::drawing
