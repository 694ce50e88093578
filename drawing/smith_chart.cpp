#include "drawing/smith_chart.h"

#include "drawing/chart_page.h"

#include "drawing/chart.h"
#include "drawing/chart_title.h"
#include "drawing/text_pages.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <numbers>
#include <utility>

namespace pelorin::drawing {
namespace {

constexpr double kPageMarginMm = 12.0;
constexpr double kGridTextMm = 2.5;
// Room around the unit circle for the reactance labels outside it.
constexpr double kLabelRoomMm = 9.0;
constexpr double kColumnGapMm = 8.0;
constexpr double kMinColumnMm = 65.0;
constexpr double kMinRadiusMm = 30.0;
constexpr double kLineMm = 1.7 * kChartTextMm; // from one line of the column to the next
constexpr double kSampleMm = 12.0;             // a legend entry's line
constexpr double kMarkMm = 1.2;                // a mark's half size
constexpr double kDescent = 0.3;               // as chart.cpp reckons it
// How far past the unit circle a trace may run before it is cut: a
// full-wave run may reflect a little more than it was sent.
constexpr double kTraceReach = 1.05;

const Pen kFrame{LineStyle::Solid, Fill::None, 0.3};
const Pen kGrid{LineStyle::Solid, Fill::None, 0.1};
const Pen kVswr{LineStyle::Dashed, Fill::None, 0.25};
const Pen kMarkPen{LineStyle::Solid, Fill::Solid, 0.0};
constexpr double kTraceWidthMm = 0.4;

using Segment = std::pair<Point, Point>;

// The reflection coefficient of a normalised impedance.
std::complex<double> GammaOf(std::complex<double> z)
{
    return (z - 1.0) / (z + 1.0);
}

bool Finite(std::complex<double> g)
{
    return std::isfinite(g.real()) && std::isfinite(g.imag());
}

Box BoxOf(const Text& text)
{
    const double width = TextWidthMm(text.text, text.heightMm, text.bold);
    const double left = text.hAlign == HAlign::Left    ? text.at.x
                        : text.hAlign == HAlign::Right ? text.at.x - width
                                                       : text.at.x - width / 2.0;
    const double base = text.vAlign == VAlign::Top      ? text.at.y - text.heightMm
                        : text.vAlign == VAlign::Middle ? text.at.y - text.heightMm / 2.0
                                                        : text.at.y;
    return Box{left, base - kDescent * text.heightMm, left + width, base + text.heightMm};
}

bool Overlap(const Box& a, const Box& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

bool MeetsAny(const std::vector<Segment>& segments, const Box& box)
{
    return std::any_of(segments.begin(), segments.end(), [&](const Segment& s) {
        return !ClipPolyline({s.first, s.second}, box).empty();
    });
}

// Whether a circle's line passes through a box: some of the box nearer the
// centre than the radius, and some farther.
bool CrossesCircle(const Box& box, Point centre, double radius)
{
    const double nearX = std::clamp(centre.x, box.minX, box.maxX);
    const double nearY = std::clamp(centre.y, box.minY, box.maxY);
    const double farX = std::max(std::fabs(box.minX - centre.x), std::fabs(box.maxX - centre.x));
    const double farY = std::max(std::fabs(box.minY - centre.y), std::fabs(box.maxY - centre.y));
    return std::hypot(nearX - centre.x, nearY - centre.y) < radius &&
           std::hypot(farX, farY) > radius;
}

// A label just outside a circle in the direction `rad`, reading away from it.
Text LabelOutside(Point centre, double radius, double rad, std::string text, double heightMm)
{
    const double c = std::cos(rad);
    const double s = std::sin(rad);
    const Point at{centre.x + radius * c, centre.y + radius * s};
    const HAlign h = c > 0.2 ? HAlign::Left : c < -0.2 ? HAlign::Right : HAlign::Centre;
    const VAlign v = h != HAlign::Centre ? VAlign::Middle
                     : s > 0.0           ? VAlign::Baseline
                                         : VAlign::Top;
    return Text{at, heightMm, std::move(text), h, v};
}

// The arc of constant reactance x inside the unit circle: part of the circle
// about 1 + j/x, from the open circuit at 1 to the rim at GammaOf(jx),
// turning 2 atan|x|, clockwise for a positive x.
Polyline ReactanceArc(const SmithPlacement& placed, double x)
{
    const double bulge = -std::tan(std::atan(x) / 2.0);
    return Polyline{
        {Vertex{placed.ToPage(1.0), bulge}, Vertex{placed.ToPage(GammaOf({0.0, x})), 0.0}}};
}

std::string Figure(double value)
{
    return fmt::format("{:g}", value);
}

// The grid and its labels; returns the labels' boxes.
std::vector<Box> DrawGrid(Drawing& page, const SmithPlacement& placed)
{
    const double r0 = placed.radiusMm;
    std::vector<Text> labels;
    page.Add(Layer::Paper, Line{placed.ToPage(-1.0), placed.ToPage(1.0)}, kGrid);
    for (const double r : kSmithResistances) {
        page.Add(Layer::Paper, Circle{placed.ToPage(r / (1.0 + r)), r0 / (1.0 + r)}, kGrid);
    }
    const Point shortCircuit = placed.ToPage(-1.0);
    labels.push_back(Text{
        {shortCircuit.x - 1.2, shortCircuit.y}, kGridTextMm, "0", HAlign::Right, VAlign::Middle});
    for (const double magnitude : kSmithReactances) {
        for (const double x : {magnitude, -magnitude}) {
            page.Add(Layer::Paper, ReactanceArc(placed, x), kGrid);
            labels.push_back(LabelOutside(
                placed.centre, r0 + 1.5, std::arg(GammaOf({0.0, x})),
                fmt::format("{}j{}", x > 0 ? "+" : "-", Figure(magnitude)), kGridTextMm));
        }
    }
    page.Add(Layer::Paper, Circle{placed.centre, r0}, kFrame);
    std::vector<Box> boxes;
    for (Text& label : labels) {
        boxes.push_back(BoxOf(label));
        page.Add(Layer::Paper, std::move(label));
    }
    return boxes;
}

// One piece of a trace, built out of line: inlined into the loop, g++ 12 at
// -O3 warns of a text that no polyline has.
[[gnu::noinline]] void AddTrace(Drawing& page, const std::vector<Point>& piece, Pen pen)
{
    Polyline line;
    for (const Point& p : piece) {
        line.vertices.push_back(Vertex{p});
    }
    page.Add(Layer::Paper, std::move(line), pen);
}

// The trace's mark: a filled circle, square, triangle or diamond, by the
// trace's place in the legend, so that each reads in black and white.
Geometry MarkShape(std::size_t index, Point at)
{
    const double m = kMarkMm;
    const auto corners = [&](std::initializer_list<Point> offsets) {
        Polyline shape;
        shape.closed = true;
        for (const Point& o : offsets) {
            shape.vertices.push_back(Vertex{{at.x + o.x, at.y + o.y}});
        }
        return shape;
    };
    switch (index % 4) {
    case 0:
        return Circle{at, m};
    case 1:
        return Rectangle{Box{at.x - 0.85 * m, at.y - 0.85 * m, at.x + 0.85 * m, at.y + 0.85 * m}};
    case 2:
        return corners({{-m, -0.8 * m}, {m, -0.8 * m}, {0.0, 1.1 * m}});
    default:
        return corners({{-m, 0.0}, {0.0, m}, {m, 0.0}, {0.0, -m}});
    }
}

// The traces, cut a little outside the unit circle, and their marks;
// returns the page segments drawn.
std::vector<Segment> DrawTraces(Drawing& page, const SmithChartSpec& chart,
                                const SmithPlacement& placed)
{
    const double reach = kTraceReach * placed.radiusMm;
    const Box clip{placed.centre.x - reach, placed.centre.y - reach, placed.centre.x + reach,
                   placed.centre.y + reach};
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Segment> drawn;
    for (std::size_t i = 0; i < chart.traces.size(); ++i) {
        const SmithTrace& trace = chart.traces[i];
        std::vector<Point> onPage;
        for (const std::complex<double>& g : trace.points) {
            onPage.push_back(Finite(g) ? placed.ToPage(g) : Point{kNan, kNan});
        }
        for (const auto& clipped : ClipPolyline(onPage, clip)) {
            const std::vector<Point> piece = ThinPolyline(clipped);
            for (std::size_t j = 0; j + 1 < piece.size(); ++j) {
                drawn.emplace_back(piece[j], piece[j + 1]);
            }
            AddTrace(page, piece, Pen{trace.style, Fill::None, kTraceWidthMm});
        }
        if (trace.mark && Finite(*trace.mark) && std::abs(*trace.mark) <= kTraceReach) {
            page.Add(Layer::Paper, MarkShape(i, placed.ToPage(*trace.mark)), kMarkPen);
        }
    }
    return drawn;
}

// What a label on the chart keeps clear of, each by a weight: a trace
// above all, then another label, then a VSWR circle, then the grid.
struct Obstacles {
    Point centre;
    double radiusMm = 0.0;
    std::vector<Segment> traces{};
    std::vector<Box> labels{};
    std::vector<std::pair<Point, double>> vswr{}; // circles, page centre and radius
    std::vector<std::pair<Point, double>> grid{}; // the grid's circles and arcs' circles

    double Cost(const Box& box) const
    {
        double cost = MeetsAny(traces, box) ? 1000.0 : 0.0;
        for (const Box& other : labels) {
            cost += Overlap(box, other) ? 100.0 : 0.0;
        }
        for (const auto& [at, radius] : vswr) {
            cost += CrossesCircle(box, at, radius) ? 50.0 : 0.0;
        }
        // An arc's circle reaches outside the chart, where it is not drawn.
        const bool inside =
            std::hypot(std::max(std::fabs(box.minX - centre.x), std::fabs(box.maxX - centre.x)),
                       std::max(std::fabs(box.minY - centre.y), std::fabs(box.maxY - centre.y))) <
            radiusMm;
        for (const auto& [at, radius] : grid) {
            cost += CrossesCircle(box, at, radius) && (inside || radius >= radiusMm) ? 5.0 : 0.0;
        }
        if (box.minY < centre.y && box.maxY > centre.y && box.maxX > centre.x - radiusMm &&
            box.minX < centre.x + radiusMm) {
            cost += 5.0; // the real axis
        }
        return cost;
    }
};

// Of the labels offered, in order of preference, the first of least cost,
// added to the page and to what later labels keep clear of.
void PlaceBest(Drawing& page, Obstacles& obstacles, const std::vector<Text>& choices)
{
    double least = std::numeric_limits<double>::infinity();
    const Text* best = nullptr;
    for (const Text& choice : choices) {
        const double cost = obstacles.Cost(BoxOf(choice));
        if (cost < least) {
            least = cost;
            best = &choice;
        }
    }
    if (best != nullptr) {
        obstacles.labels.push_back(BoxOf(*best));
        page.Add(Layer::Paper, *best);
    }
}

// Labels about a point: beside it right, left, above and below, then the
// four corners, each a gap away, then as much again farther out.
std::vector<Text> AroundPoint(Point at, const std::string& text, double heightMm, double gapMm)
{
    std::vector<Text> choices;
    for (const double gap : {gapMm, 2.0 * gapMm + heightMm}) {
        const double lift = gap + kDescent * heightMm;
        choices.push_back({{at.x + gap, at.y}, heightMm, text, HAlign::Left, VAlign::Middle});
        choices.push_back({{at.x - gap, at.y}, heightMm, text, HAlign::Right, VAlign::Middle});
        choices.push_back({{at.x, at.y + lift}, heightMm, text, HAlign::Centre});
        choices.push_back({{at.x, at.y - gap}, heightMm, text, HAlign::Centre, VAlign::Top});
        for (const double side : {1.0, -1.0}) {
            const HAlign h = side > 0 ? HAlign::Left : HAlign::Right;
            choices.push_back({{at.x + side * gap, at.y + lift}, heightMm, text, h});
            choices.push_back({{at.x + side * gap, at.y - gap}, heightMm, text, h, VAlign::Top});
        }
    }
    return choices;
}

// Each resistance circle's figure by where it crosses the real axis, above
// or below the axis, on either side of the crossing, moved a little along
// the axis where a trace or another circle stands there.
void LabelResistances(Drawing& page, const SmithPlacement& placed, Obstacles& obstacles)
{
    for (const double r : kSmithResistances) {
        const Point crossing = placed.ToPage(GammaOf(r));
        std::vector<Text> choices;
        for (const double along : {0.6, 1.4}) {
            for (const double side : {1.0, -1.0}) {
                const HAlign h = side > 0 ? HAlign::Left : HAlign::Right;
                const double x = crossing.x + side * along;
                choices.push_back({{x, crossing.y + 0.8}, kGridTextMm, Figure(r), h});
                choices.push_back({{x, crossing.y - 0.8}, kGridTextMm, Figure(r), h, VAlign::Top});
            }
        }
        PlaceBest(page, obstacles, choices);
    }
}

// Each VSWR circle, dashed; its label just outside or just inside it, round
// the circle from the top, wherever it is in the way of the least.
void DrawVswrCircles(Drawing& page, const SmithChartSpec& chart, const SmithPlacement& placed,
                     Obstacles& obstacles)
{
    std::vector<std::pair<double, double>> circles; // VSWR and radius on the page
    for (const double vswr : chart.vswrCircles) {
        if (std::isfinite(vswr) && vswr > 1.0) {
            circles.emplace_back(vswr, (vswr - 1.0) / (vswr + 1.0) * placed.radiusMm);
        }
    }
    for (const auto& [vswr, radius] : circles) {
        page.Add(Layer::Paper, Circle{placed.centre, radius}, kVswr);
    }
    for (const auto& [vswr, radius] : circles) {
        // Its own circle is no obstacle to it; the others are.
        Obstacles others = obstacles;
        others.vswr.clear();
        for (const auto& [otherVswr, otherRadius] : circles) {
            if (otherRadius != radius) {
                others.vswr.emplace_back(placed.centre, otherRadius);
            }
        }
        std::vector<Text> choices;
        for (int step = 0; step < 24; ++step) {
            const double rad = (90.0 + 15.0 * step) * std::numbers::pi / 180.0;
            const std::string text = fmt::format("VSWR {}", Figure(vswr));
            choices.push_back(LabelOutside(placed.centre, radius + 0.8, rad, text, kChartTextMm));
            // Inside, the label's far side towards the circle.
            Text inside = LabelOutside(placed.centre, radius - 0.8, rad + std::numbers::pi, text,
                                       kChartTextMm);
            inside.at = {placed.centre.x + (radius - 0.8) * std::cos(rad),
                         placed.centre.y + (radius - 0.8) * std::sin(rad)};
            choices.push_back(inside);
        }
        PlaceBest(page, others, choices);
        obstacles.labels = others.labels;
    }
}

// Each trace's ends, a small open ring, labelled with their frequencies so
// that a reader can tell which way the trace runs.
void LabelTraceEnds(Drawing& page, const SmithChartSpec& chart, const SmithPlacement& placed,
                    Obstacles& obstacles)
{
    for (const SmithTrace& trace : chart.traces) {
        const auto first = std::ranges::find_if(
            trace.points, [](auto g) { return Finite(g) && std::abs(g) <= kTraceReach; });
        const auto last =
            std::ranges::find_if(trace.points.rbegin(), trace.points.rend(),
                                 [](auto g) { return Finite(g) && std::abs(g) <= kTraceReach; });
        if (first == trace.points.end()) {
            continue;
        }
        for (const auto& [g, label] :
             {std::pair{*first, trace.lowLabel}, std::pair{*last, trace.highLabel}}) {
            if (label.empty()) {
                continue;
            }
            const Point at = placed.ToPage(g);
            page.Add(Layer::Paper, Circle{at, 0.7}, Pen{LineStyle::Solid, Fill::None, 0.2});
            PlaceBest(page, obstacles, AroundPoint(at, label, kGridTextMm, 1.2));
        }
    }
}

// The legend and notes down the column, from its top; refuses a column too
// short to hold them.
std::expected<void, std::string> DrawColumn(Drawing& page, const SmithChartSpec& chart,
                                            const Box& column)
{
    const double text = kChartTextMm;
    double baseline = column.maxY - text;
    const double nameX = column.minX + kSampleMm + 3.0;
    for (std::size_t i = 0; i < chart.traces.size(); ++i) {
        const SmithTrace& trace = chart.traces[i];
        const double y = baseline + text / 2.0;
        page.Add(Layer::Paper, Line{{column.minX, y}, {column.minX + kSampleMm, y}},
                 Pen{trace.style, Fill::None, kTraceWidthMm});
        page.Add(Layer::Paper, MarkShape(i, {column.minX + kSampleMm / 2.0, y}), kMarkPen);
        for (const std::string& line :
             WrapParagraph(trace.name, text, false, column.maxX - nameX)) {
            page.Add(Layer::Paper, Text{{nameX, baseline}, text, line});
            baseline -= kLineMm;
        }
    }
    std::vector<std::string> paragraphs{chart.markNote};
    paragraphs.insert(paragraphs.end(), chart.notes.begin(), chart.notes.end());
    for (const std::string& paragraph : paragraphs) {
        if (paragraph.empty()) {
            continue;
        }
        baseline -= 0.6 * kLineMm;
        for (const std::string& line : WrapParagraph(paragraph, text, false, column.Width())) {
            page.Add(Layer::Paper, Text{{column.minX, baseline}, text, line});
            baseline -= kLineMm;
        }
    }
    if (baseline + kLineMm - kDescent * text < column.minY) {
        return std::unexpected(
            std::string("the Smith chart's legend and notes are too long for its area"));
    }
    return {};
}

} // namespace

Point SmithPlacement::ToPage(std::complex<double> reflection) const
{
    return Point{centre.x + radiusMm * reflection.real(), centre.y + radiusMm * reflection.imag()};
}

std::expected<SmithPlacement, std::string>
PlaceSmithChart(Drawing& page, const SmithChartSpec& chart, const Box& area)
{
    const ChartTitle title =
        LayOutChartTitle(chart.title, chart.subtitle, {area.minX, area.maxY}, area.Width());
    const double top = title.bottomMm - 3.0; // where the space under the title starts
    const double height = top - area.minY;
    double diameter =
        std::min(height, area.Width() - kColumnGapMm - kMinColumnMm) - 2.0 * kLabelRoomMm;
    if (!(diameter >= 2.0 * kMinRadiusMm)) {
        return std::unexpected(std::string("the Smith chart's area is too small for the chart "
                                           "and its legend"));
    }
    // Drawn apart and added whole, so a refusal leaves the page as it was.
    Drawing drawn;
    // On a small page a long legend takes width from the chart, which
    // shrinks until the legend fits beside it or reaches its least size.
    for (;;) {
        drawn = Drawing{};
        const Box column{area.minX + diameter + 2.0 * kLabelRoomMm + kColumnGapMm, area.minY,
                         area.maxX, top};
        const auto fits = DrawColumn(drawn, chart, column);
        if (fits) {
            break;
        }
        if (diameter <= 2.0 * kMinRadiusMm) {
            return std::unexpected(fits.error());
        }
        diameter = std::max(2.0 * kMinRadiusMm, 0.9 * diameter);
    }
    for (const Text& line : title.lines) {
        drawn.Add(Layer::Paper, line);
    }
    const SmithPlacement placed{
        {area.minX + kLabelRoomMm + diameter / 2.0, area.minY + (top - area.minY) / 2.0},
        diameter / 2.0};
    Obstacles obstacles{placed.centre, placed.radiusMm};
    obstacles.labels = DrawGrid(drawn, placed);
    obstacles.traces = DrawTraces(drawn, chart, placed);
    for (const SmithTrace& trace : chart.traces) {
        if (trace.mark && Finite(*trace.mark)) {
            const Point at = placed.ToPage(*trace.mark);
            const double m = 1.5 * kMarkMm;
            obstacles.labels.push_back(Box{at.x - m, at.y - m, at.x + m, at.y + m});
        }
    }
    const double r0 = placed.radiusMm;
    obstacles.grid.emplace_back(placed.centre, r0);
    for (const double r : kSmithResistances) {
        obstacles.grid.emplace_back(placed.ToPage(r / (1.0 + r)), r0 / (1.0 + r));
    }
    for (const double x : kSmithReactances) {
        for (const double sign : {1.0, -1.0}) {
            obstacles.grid.emplace_back(placed.ToPage({1.0, sign / x}), r0 / x);
        }
    }
    DrawVswrCircles(drawn, chart, placed, obstacles);
    LabelResistances(drawn, placed, obstacles);
    LabelTraceEnds(drawn, chart, placed, obstacles);
    page.shapes.insert(page.shapes.end(), std::make_move_iterator(drawn.shapes.begin()),
                       std::make_move_iterator(drawn.shapes.end()));
    return placed;
}

std::expected<Drawing, std::string> SmithChartPage(const SmithChartSpec& chart, double widthMm,
                                                   double heightMm)
{
    return PageOfOneChart(widthMm, heightMm, kPageMarginMm, [&](Drawing& page, const Box& area) {
        return PlaceSmithChart(page, chart, area);
    });
}

} // namespace pelorin::drawing
