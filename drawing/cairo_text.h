#pragma once

// Text in the drawing's font through cairo, shared by the measuring the
// builders do and the drawing the renderers do, so both agree on sizes.

#include "drawing/drawing.h"

#include <cairo.h>

namespace pelorin::drawing::detail {

// Selects the drawing's font on the context at the size that gives capital
// letters the text's height, in the context's current units.
void SelectFont(cairo_t* cr, double capHeight, bool bold);

// A capital letter's height as a fraction of the font's em size.
double CapHeightPerEm(bool bold);

} // namespace pelorin::drawing::detail
