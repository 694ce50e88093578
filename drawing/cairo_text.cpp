#include "drawing/cairo_text.h"

#include <memory>
#include <string>

namespace pelorin::drawing::detail {
namespace {

struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A context on a one-pixel image, only for measuring; one per thread since a
// cairo context must not be shared between threads.
cairo_t* MeasuringContext()
{
    thread_local const Context context = [] {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        Context cr(cairo_create(surface));
        cairo_surface_destroy(surface); // the context keeps its own reference
        // An image surface rounds glyph advances to whole units, here whole
        // millimetres; a PDF or SVG does not, so measure as they draw.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr.get(), options);
        cairo_font_options_destroy(options);
        return cr;
    }();
    return context.get();
}

void SelectFace(cairo_t* cr, bool bold)
{
    const std::string family(kFontFamily);
    cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

double MeasureCapHeightPerEm(bool bold)
{
    cairo_t* cr = MeasuringContext();
    SelectFace(cr, bold);
    cairo_set_font_size(cr, 100.0);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "H", &extents);
    // A font without an H would leave no height; fall back to a common ratio.
    return extents.height > 1.0 ? extents.height / 100.0 : 0.7;
}

} // namespace

double CapHeightPerEm(bool bold)
{
    thread_local const double regular = MeasureCapHeightPerEm(false);
    thread_local const double heavy = MeasureCapHeightPerEm(true);
    return bold ? heavy : regular;
}

void SelectFont(cairo_t* cr, double capHeight, bool bold)
{
    SelectFace(cr, bold);
    cairo_set_font_size(cr, capHeight / CapHeightPerEm(bold));
}

} // namespace pelorin::drawing::detail

namespace pelorin::drawing {

double TextWidthMm(std::string_view text, double heightMm, bool bold)
{
    cairo_t* cr = detail::MeasuringContext();
    detail::SelectFont(cr, heightMm, bold);
    const std::string owned(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, owned.c_str(), &extents);
    return extents.x_advance;
}

} // namespace pelorin::drawing
