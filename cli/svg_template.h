#pragma once

#include "design/layout.h"

#include <string>

namespace pelorin::cli {

// Where the template's broad wall starts, from the drawing's top left corner,
// in millimetres: the end plate's inside face and the wall's inside edge.
inline constexpr double kWallLeftMm = 15.0;
inline constexpr double kWallTopMm = 30.0;

// A printable template at true scale: one user unit is one millimetre, and
// the drawing's size is given in millimetres. The title says what design it
// is; a 50 mm and a 2 in bar let the reader check the print was not scaled.
std::string TemplateSvg(const design::Layout& layout, const std::string& title);

} // namespace pelorin::cli
