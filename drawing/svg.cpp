#include "drawing/svg.h"

#include "drawing/cairo_painter.h"

#include <cairo-svg.h>

namespace pelorin::drawing {

std::expected<std::string, std::string> RenderSvg(const Drawing& drawing)
{
    std::string bytes;
    const Box& frame = drawing.frame;
    // With millimetres as the document unit, cairo writes the size as given
    // with "mm" after it and one user unit to the millimetre.
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(&detail::AppendToString, &bytes,
                                                                   frame.Width(), frame.Height());
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_MM);
    cairo_t* cr = cairo_create(surface);
    detail::Paint(cr, drawing, detail::Placement{-frame.minX, -frame.minY, frame.Height(), 1.0});
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    auto status = detail::SurfaceStatus(surface, "SVG");
    cairo_surface_destroy(surface);
    if (!status) {
        return std::unexpected(status.error());
    }
    return bytes;
}

} // namespace pelorin::drawing
