#include "drawing/drawing.h"

#include <cmath>
#include <cstddef>

namespace pelorin::drawing {
namespace {

constexpr std::array<LayerInfo, static_cast<std::size_t>(Layer::Count)> kLayers{{
    {"OUTLINE", false, 7},    // white/black
    {"INSIDE", false, 8},     // grey
    {"CENTRELINE", false, 3}, // green
    {"SLOTS", false, 1},      // red: the layer that is cut
    {"MARKS", false, 5},      // blue
    {"TEXT", false, 7},
    {"PAPER", true, 7},
}};

// Dashes long enough to read at true scale on a narrow guide.
constexpr std::array<double, 2> kDashed{3.0, 1.5};
constexpr std::array<double, 4> kCentre{8.0, 1.5, 1.0, 1.5};
// Short dashes, not round dots: a printer draws them alike at any width.
constexpr std::array<double, 2> kDotted{0.6, 1.0};

constexpr std::array<std::string_view, static_cast<std::size_t>(LineStyle::Count)> kLinetypes{
    "CONTINUOUS", "DASHED", "CENTER", "DOT"};

} // namespace

const LayerInfo& InfoOf(Layer layer)
{
    return kLayers[static_cast<std::size_t>(layer)];
}

std::span<const double> DashPattern(LineStyle style)
{
    switch (style) {
    case LineStyle::Dashed:
        return kDashed;
    case LineStyle::Centre:
        return kCentre;
    case LineStyle::Dotted:
        return kDotted;
    case LineStyle::Solid:
    case LineStyle::Count:
        break;
    }
    return {};
}

std::string_view LinetypeName(LineStyle style)
{
    return kLinetypes[static_cast<std::size_t>(style)];
}

Polyline BoxOutline(const Box& box)
{
    return Polyline{{{{box.minX, box.minY}},
                     {{box.maxX, box.minY}},
                     {{box.maxX, box.maxY}},
                     {{box.minX, box.maxY}}},
                    true};
}

Arc ArcOfBulge(Point from, Point to, double bulge)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // The centre lies on the chord's perpendicular bisector, on the left of
    // the chord for a counter-clockwise arc of less than half a turn.
    const double along = (1.0 - bulge * bulge) / (4.0 * bulge);
    const Point centre{(from.x + to.x) / 2.0 - dy * along, (from.y + to.y) / 2.0 + dx * along};
    const double chord = std::hypot(dx, dy);
    const double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    return Arc{centre, radius, std::atan2(from.y - centre.y, from.x - centre.x),
               std::atan2(to.y - centre.y, to.x - centre.x)};
}

} // namespace pelorin::drawing
