#pragma once

#include "drawing/drawing.h"

#include <expected>
#include <string>

namespace pelorin::drawing {

// The drawing in model coordinates at true size for a CAM program: units
// millimetres ($INSUNITS 4), one DXF layer per Layer, polylines with their
// bulges as LWPOLYLINE, segments of no length left out. Each closed outline
// on the slots layer is followed by its number, counted from 1 in the order
// drawn, as a TEXT on the text layer at the outline's centre. Paper-only
// layers are left out.
std::expected<std::string, std::string> RenderDxf(const Drawing& drawing);

} // namespace pelorin::drawing
