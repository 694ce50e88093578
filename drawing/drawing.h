#pragma once

// A drawing described once, in millimetres, for every renderer.
//
// Model coordinates have y up. For a shop drawing they are the ones a CAM
// program needs: the origin on the centreline at the end plate's inside face,
// x along the guide away from the end plate, y across the broad wall (+y is
// left of the centreline, seen from the end plate). A plot or a text page
// uses the same types with the page's bottom left corner as origin.
//
// The renderers (pdf.h, svg.h, dxf.h) only translate these shapes; every
// decision about what the sheet shows is made where the Drawing is built.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pelorin::drawing {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// An axis-aligned rectangle of model space.
struct Box {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;

    double Width() const { return maxX - minX; }
    double Height() const { return maxY - minY; }
};

enum class Layer : unsigned char {
    Outline,    // outside edges of the broad wall
    Inside,     // inside walls
    Centreline, // the guide's centreline
    Slots,      // the slots and nothing else, so a CAM program can cut this layer
    Marks,      // centre crosses, the end plate
    Text,       // labels that belong to the part
    Datum,      // where the sheet's figures are measured from, beyond the part
    Paper,      // what only printed pages carry: tables, check bars, page marks
    Count
};

struct LayerInfo {
    std::string_view name; // as it appears in a DXF file
    bool paperOnly;        // left out of CAM output
    int dxfColour;         // AutoCAD colour index, so layers are told apart on screen
};

// The layer's name and use; one row per layer, counted by the compiler.
const LayerInfo& InfoOf(Layer layer);

enum class LineStyle : unsigned char { Solid, Dashed, Centre, Dotted, Count };

// On and off lengths in millimetres along the line, starting with a dash;
// empty for a solid line.
std::span<const double> DashPattern(LineStyle style);

// The name a DXF linetype table gives the style.
std::string_view LinetypeName(LineStyle style);

enum class Fill : unsigned char { None, Solid };

// How far a corner's mitre may reach, in pen widths, before the join is
// bevelled instead; cairo's own default, and what the SVG asks of a viewer.
inline constexpr double kMiterLimit = 10.0;

// How a shape is drawn on paper. A CAM renderer keeps the style's name only.
struct Pen {
    LineStyle style = LineStyle::Solid;
    Fill fill = Fill::None;
    double widthMm = 0.25;
    // The style's dashes are this many times DashPattern's, so that a line
    // drawing small features walks dashes shorter than they are.
    double dashScale = 1.0;
};

// One corner of a polyline. The bulge belongs to the segment from this vertex
// to the next: tan(included angle / 4), positive counter-clockwise, as in DXF;
// 1 is a semicircle.
struct Vertex {
    Point at;
    double bulge = 0.0;
};

struct Line {
    Point from;
    Point to;
};

struct Polyline {
    std::vector<Vertex> vertices;
    bool closed = false;
};

struct Circle {
    Point centre;
    double radiusMm = 0.0;
};

struct Rectangle {
    Box box;
};

enum class HAlign : unsigned char { Left, Centre, Right };
enum class VAlign : unsigned char { Baseline, Middle, Top };

// The font every renderer uses and the builders measure texts in.
inline constexpr std::string_view kFontFamily = "Liberation Sans";

struct Text {
    Point at;              // the anchor point
    double heightMm = 2.5; // height of a capital letter, as DXF reckons text height
    std::string text;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Baseline; // Top and Middle refer to the capital height
    double angleDeg = 0.0;            // counter-clockwise
    bool bold = false;
    // What the text is the figure of, such as its dimension's line: a page
    // that shows the text shows this too, wherever the text is moved.
    std::optional<Box> figureOf{};
};

using Geometry = std::variant<Line, Polyline, Circle, Rectangle, Text>;

struct Shape {
    Layer layer = Layer::Paper;
    Pen pen;
    Geometry geometry;
};

struct Drawing {
    // The sheet: the part of model space a page or file shows.
    Box frame;
    std::vector<Shape> shapes;

    void Add(Layer layer, Geometry geometry, Pen pen = {})
    {
        shapes.push_back(Shape{layer, pen, std::move(geometry)});
    }
};

// Shapes a shop drawing and a plot both need.

// A closed polyline around a box.
Polyline BoxOutline(const Box& box);

// The advance width of a text in the drawing's font, so a builder can keep
// texts apart and on the sheet without asking a renderer.
double TextWidthMm(std::string_view text, double heightMm, bool bold = false);

// The box a text covers: its measured width, from its descenders (a third
// of the capital height below the baseline) to the top of its capitals,
// turned by its angle about its anchor.
Box TextExtent(const Text& text);

// The box a shape covers on paper, half its pen's width all round, so that
// what is placed beside the drawing can keep clear of it.
Box ShapeExtent(const Shape& shape);

// The box a shape may put ink in as the painters draw it: beyond
// ShapeExtent, as far as a pen's mitred corners reach and a text's glyphs
// as measured (descenders, accents, side bearings), with a little to spare.
// More than the ink, never less, so that a page may leave out every shape
// whose box misses it.
Box InkExtent(const Shape& shape);

// The centre and radius of the arc a bulge draws from one point to the next.
struct Arc {
    Point centre;
    double radiusMm;
    double startRad; // angles of the end points about the centre
    double endRad;
};
Arc ArcOfBulge(Point from, Point to, double bulge);

} // namespace pelorin::drawing
