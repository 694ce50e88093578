#include "drawing/shop_drawing.h"

#include "drawing/dxf.h"
#include "drawing/figures.h"
#include "drawing/svg.h"
#include "drawing/tiling.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <variant>

namespace pelorin::drawing {
namespace {

constexpr double kMarginMm = 12.0;
constexpr double kTitleMm = 4.0;
constexpr double kTitleLineMm = 2.8;
// The title block's lines break within this width, their runs on indented.
constexpr double kTitleColumnMm = 90.0;
constexpr double kTitleRunOnMm = 3.0;
constexpr double kNoteMm = 2.5;
constexpr double kSlotLabelMm = 2.2;
constexpr double kCrossBeyondMm = 1.5; // how far a centre cross reaches past the slot

// Hairlines for what is aligned or cut along: a 0.1 mm line is under a
// tenth of the offset error that costs 8 % of a slot's conductance.
const Pen kOutlinePen{LineStyle::Solid, Fill::None, 0.1};
const Pen kInsidePen{LineStyle::Dashed, Fill::None, 0.1};
const Pen kCentrePen{LineStyle::Centre, Fill::None, 0.1};
const Pen kSlotPen{LineStyle::Solid, Fill::None, 0.1};
const Pen kMarkPen{LineStyle::Solid, Fill::None, 0.08};
const Pen kEndPlatePen{LineStyle::Solid, Fill::None, 0.1};
constexpr double kOrdinateMm = 2.0; // each slot's distance from the tube's end, upright

bool Positive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

std::expected<void, std::string> Check(const ShopDrawingInput& in)
{
    if (!Positive(in.slotLengthMm) || !Positive(in.slotWidthMm)) {
        return std::unexpected("cannot draw the template: the slot's length and width must be "
                               "positive numbers");
    }
    if (in.ends == SlotEnds::Round && in.slotWidthMm > in.slotLengthMm) {
        return std::unexpected("cannot draw round slot ends: the slot is wider than it is long");
    }
    if (!Positive(in.insideWidthMm)) {
        return std::unexpected(
            "cannot draw the template: the inside width must be a positive number");
    }
    if (in.outsideWidthMm &&
        (!std::isfinite(*in.outsideWidthMm) || *in.outsideWidthMm <= in.insideWidthMm)) {
        return std::unexpected("cannot draw the template: the outside width must be larger "
                               "than the inside width");
    }
    if (in.endPlateMm && !(std::isfinite(*in.endPlateMm) && *in.endPlateMm >= 0.0)) {
        return std::unexpected(
            "cannot draw the template: the end plate's thickness must be 0 or more");
    }
    if (in.narrowMm && !Positive(*in.narrowMm)) {
        return std::unexpected(
            "cannot draw the template: the inside narrow dimension must be a positive number");
    }
    if (in.guideWavelengthMm && !Positive(*in.guideWavelengthMm)) {
        return std::unexpected(
            "cannot draw the template: the guide wavelength must be a positive number");
    }
    if (!std::isfinite(in.toleranceMm) || in.toleranceMm < 0.0) {
        return std::unexpected("cannot draw the template: the tolerance must be 0 or more");
    }
    if (in.slots.empty()) {
        return std::unexpected("cannot draw the template: there are no slots");
    }
    for (const SlotMark& slot : in.slots) {
        const double length = LengthOf(in, slot);
        if (!Positive(length)) {
            return std::unexpected(fmt::format(
                "cannot draw slot {}: its length must be a positive number", slot.number));
        }
        if (in.ends == SlotEnds::Round && in.slotWidthMm > length) {
            return std::unexpected(fmt::format(
                "cannot draw slot {} with round ends: it is wider than it is long", slot.number));
        }
        if (!Positive(slot.centreMm) || !std::isfinite(slot.offsetMm) || slot.offsetMm < 0.0) {
            return std::unexpected(fmt::format(
                "cannot draw slot {}: its distance and offset must be numbers, the distance "
                "positive and the offset not negative",
                slot.number));
        }
        if (slot.offsetMm + in.slotWidthMm / 2.0 > in.insideWidthMm / 2.0) {
            return std::unexpected(
                fmt::format("cannot draw slot {}: it reaches past the inside wall", slot.number));
        }
    }
    return {};
}

double SignedOffset(const SlotMark& slot)
{
    return slot.side == SlotSide::Left ? slot.offsetMm : -slot.offsetMm;
}

std::string EndsName(SlotEnds ends)
{
    return ends == SlotEnds::Round ? "round ends" : "square ends";
}

// Keeps track of how far texts and lines reach, to size the sheet.
struct Extent {
    Box box{0.0, 0.0, 0.0, 0.0};
    void Include(double x, double y)
    {
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
    }
    void IncludeText(const Text& text)
    {
        const double width = TextWidthMm(text.text, text.heightMm, text.bold);
        const double left = text.hAlign == HAlign::Left     ? text.at.x
                            : text.hAlign == HAlign::Centre ? text.at.x - width / 2.0
                                                            : text.at.x - width;
        const double bottom = text.vAlign == VAlign::Baseline ? text.at.y - 0.3 * text.heightMm
                              : text.vAlign == VAlign::Middle ? text.at.y - text.heightMm / 2.0
                                                              : text.at.y - text.heightMm;
        Include(left, bottom);
        Include(left + width, bottom + 1.3 * text.heightMm);
    }
};

void AddText(Drawing& d, Extent& extent, Layer layer, Text text)
{
    extent.IncludeText(text);
    d.Add(layer, std::move(text));
}

// The words of `text` in lines no wider than `widthMm`, those after the
// first `runOnMm` narrower for their indent; a word longer than a line is
// a line of its own.
std::vector<std::string> BrokenToWidth(const std::string& text, double heightMm, bool bold,
                                       double widthMm, double runOnMm)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t space = text.find(' ', from);
        const std::size_t to = space == std::string::npos ? text.size() : space;
        const std::string word = text.substr(from, to - from);
        from = to + 1;
        const std::string longer = line.empty() ? word : line + ' ' + word;
        const double room = lines.empty() ? widthMm : widthMm - runOnMm;
        if (!line.empty() && TextWidthMm(longer, heightMm, bold) > room) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Where the guide's lines run: lengthwise from the end plate, across from
// the centreline.
struct Guide {
    double end = 0.0;      // where the walls stop
    double inside = 0.0;   // centreline to an inside wall
    double edge = 0.0;     // centreline to an outside edge, or to an inside wall
    double tubeEnd = 0.0;  // the end plate's outside face, at or left of 0
    double plateTop = 0.0; // the end plate's lines reach up to their notes
    double dashScale = 1.0;
    // The notes on the end plate's faces, a line each of the column.
    std::vector<std::string> insideNote;
    std::vector<std::string> tubeNote;
    double insideTop = 0.0; // the inside face's line reaches up to its note
};

// The pitch of a note's lines.
constexpr double kNotePitchMm = kNoteMm * 1.6;

// Dashes shorter than the shortest slot, so that a millimetre-wave guide's
// dashed and dash-dot lines can be told apart at its own size: a tenth of
// the pattern at most, where a dot is as long as the pen is wide.
double DashScale(const ShopDrawingInput& in)
{
    double shortest = in.slotLengthMm;
    for (const SlotMark& slot : in.slots) {
        shortest = std::min(shortest, LengthOf(in, slot));
    }
    return std::clamp(shortest / 12.0, 0.1, 1.0);
}

Pen Scaled(Pen pen, double scale)
{
    pen.dashScale = scale;
    return pen;
}

// The figure at the tube's feed end, upright among the slots' ordinates.
std::string TubeEndText(const ShopDrawingInput& in)
{
    return fmt::format("{} tube length", FormatMm(TubeEndMm(in) + in.endPlateMm.value_or(0.0)));
}

// A slot centre's distance from the tube's end, as the ordinates give it.
std::string OrdinateText(const ShopDrawingInput& in, const SlotMark& slot)
{
    return FormatMm(slot.centreMm + in.endPlateMm.value_or(0.0));
}

// The ordinates' height: upright, each takes 1.3 times its height across,
// descenders' room included, so slots closer than that, in a
// millimetre-wave guide, get smaller figures. Under 0.8 mm no figure is
// legible: slots closer than 1.04 mm (no standard guide's, WR-10's are
// 1.6 mm apart at the top of its band) would have their figures touch, and
// the cutting list gives them.
double OrdinateSize(const ShopDrawingInput& in)
{
    double closest = std::numeric_limits<double>::infinity();
    double last = in.slots.front().centreMm;
    for (std::size_t i = 1; i < in.slots.size(); ++i) {
        closest = std::min(closest, std::fabs(in.slots[i].centreMm - in.slots[i - 1].centreMm));
        last = std::max(last, in.slots[i].centreMm);
    }
    // The tube's length stands beside the last slot's figure.
    closest = std::min(closest, TubeEndMm(in) - last);
    return std::clamp(0.72 * closest, 0.8, kOrdinateMm);
}

Guide MeasureGuide(const ShopDrawingInput& in)
{
    Guide guide;
    guide.end = TubeEndMm(in);
    guide.dashScale = DashScale(in);
    guide.inside = in.insideWidthMm / 2.0;
    guide.edge = in.outsideWidthMm ? *in.outsideWidthMm / 2.0 : guide.inside;
    guide.tubeEnd = -in.endPlateMm.value_or(0.0);
    // Above the edge, first the ordinates, then the end plate's notes.
    double ordinates = 0.0;
    if (in.endPlateMm) {
        for (const SlotMark& slot : in.slots) {
            ordinates = std::max(ordinates, TextWidthMm(OrdinateText(in, slot), OrdinateSize(in)));
        }
        ordinates = std::max(ordinates, TextWidthMm(TubeEndText(in), OrdinateSize(in)));
        ordinates += 2.0;
    }
    guide.insideNote = BrokenToWidth("end plate, inside face (x = 0): the cutting list's "
                                     "centres are measured from this line",
                                     kNoteMm, false, kTitleColumnMm, 0.0);
    if (in.endPlateMm) {
        guide.tubeNote = BrokenToWidth(
            fmt::format("tube's end, the end plate's outside face, {} mm out{}: the upright "
                        "figures are each slot centre's distance from it, mm",
                        FormatMm(*in.endPlateMm),
                        in.endPlateAssumed ? " (plate taken as thick as the wall)" : ""),
            kNoteMm, false, kTitleColumnMm, 0.0);
    }
    const auto below = [](const std::vector<std::string>& note) {
        return note.empty() ? 0.0 : static_cast<double>(note.size() - 1) * kNotePitchMm;
    };
    guide.insideTop = guide.edge + ordinates + 6.0 + below(guide.insideNote);
    guide.plateTop =
        guide.insideTop + (in.endPlateMm ? kNoteMm * 2.2 + below(guide.tubeNote) : 0.0);
    return guide;
}

// The outside edges when the wall is known, the inside walls and the
// centreline, which runs a little past both ends.
void DrawWalls(Drawing& d, Extent& extent, const ShopDrawingInput& in, const Guide& guide)
{
    extent.Include(guide.tubeEnd, -guide.edge);
    extent.Include(guide.end, guide.edge);
    if (in.outsideWidthMm) {
        for (const double y : {guide.edge, -guide.edge}) {
            d.Add(Layer::Outline, Line{{guide.tubeEnd, y}, {guide.end, y}}, kOutlinePen);
        }
    }
    for (const double y : {guide.inside, -guide.inside}) {
        d.Add(Layer::Inside, Line{{0.0, y}, {guide.end, y}}, Scaled(kInsidePen, guide.dashScale));
    }
    // The feed end, where the tube is cut off: across the part, so that the
    // outline closes round the broad wall.
    d.Add(in.outsideWidthMm ? Layer::Outline : Layer::Inside,
          Line{{guide.end, -guide.edge}, {guide.end, guide.edge}}, kOutlinePen);
    d.Add(Layer::Centreline, Line{{-5.0, 0.0}, {guide.end + 5.0, 0.0}},
          Scaled(kCentrePen, guide.dashScale));
    extent.Include(-5.0, 0.0);
    extent.Include(guide.end + 5.0, 0.0);
}

// A note's lines beside the end plate, the first with its top at `top`.
void AddNote(Drawing& d, Extent& extent, const std::vector<std::string>& note, double top)
{
    double baseline = top - kNoteMm;
    for (const std::string& line : note) {
        AddText(d, extent, Layer::Text, Text{{1.5, baseline}, kNoteMm, line});
        baseline -= kNotePitchMm;
    }
}

// The end plate's inside face, from which the design measures, and its
// outside face, the tube's end, which a builder can see and measure from;
// each reaching up to the note that says so.
void DrawEndPlate(Drawing& d, Extent& extent, const ShopDrawingInput& in, const Guide& guide)
{
    d.Add(Layer::Marks, Line{{0.0, -guide.edge}, {0.0, guide.insideTop}}, kEndPlatePen);
    AddNote(d, extent, guide.insideNote, guide.insideTop);
    if (!in.endPlateMm) {
        return;
    }
    // The tube's end across the part is its outline; above it, up to the
    // note, the datum the figures run from, which is no part of the tube.
    d.Add(Layer::Outline, Line{{guide.tubeEnd, -guide.edge}, {guide.tubeEnd, guide.edge}},
          kEndPlatePen);
    d.Add(Layer::Datum, Line{{guide.tubeEnd, guide.edge}, {guide.tubeEnd, guide.plateTop}},
          kEndPlatePen);
    AddNote(d, extent, guide.tubeNote, guide.plateTop);
}

// What the offsets' dimensions must keep clear of: every line and text
// drawn before them, filed by 25 mm of the tube's length, so that each
// looks only at what is near it.
class Obstacles {
public:
    explicit Obstacles(const Drawing& d)
    {
        for (const Shape& shape : d.shapes) {
            Add(shape);
        }
    }

    void Add(const Shape& shape)
    {
        const Box box = ShapeExtent(shape);
        Item item{box, std::nullopt, std::holds_alternative<Text>(shape.geometry)};
        if (const auto* line = std::get_if<Line>(&shape.geometry)) {
            item.line = *line;
        }
        for (long cell = Cell(box.minX); cell <= Cell(box.maxX); ++cell) {
            cells_[cell].push_back(items_.size());
        }
        items_.push_back(item);
    }

    // Whether a text's box meets nothing: no line passes through it and no
    // other text's box meets it.
    bool TextClear(const Box& box) const
    {
        return None(box, [&](const Item& item) {
            return item.line ? Crosses(*item.line, box) : Meet(item.box, box);
        });
    }

    // Whether a line passes through no text.
    bool LineClear(const Line& line) const
    {
        const Box box{std::min(line.from.x, line.to.x), std::min(line.from.y, line.to.y),
                      std::max(line.from.x, line.to.x), std::max(line.from.y, line.to.y)};
        return None(box, [&](const Item& item) { return item.text && Crosses(line, item.box); });
    }

private:
    struct Item {
        Box box;
        std::optional<Line> line;
        bool text;
    };

    static long Cell(double x) { return std::lround(std::floor(std::clamp(x, -2e6, 2e6) / 25.0)); }

    static bool Meet(const Box& a, const Box& b)
    {
        return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
    }

    // A level or upright line through the box's inside; any other by its
    // bounding box, which holds it.
    static bool Crosses(const Line& line, const Box& box)
    {
        const Box b{std::min(line.from.x, line.to.x), std::min(line.from.y, line.to.y),
                    std::max(line.from.x, line.to.x), std::max(line.from.y, line.to.y)};
        if (b.minY == b.maxY) {
            return b.minY > box.minY && b.minY < box.maxY && b.minX < box.maxX && b.maxX > box.minX;
        }
        if (b.minX == b.maxX) {
            return b.minX > box.minX && b.minX < box.maxX && b.minY < box.maxY && b.maxY > box.minY;
        }
        return Meet(b, box);
    }

    template <class Hit> bool None(const Box& box, Hit hit) const
    {
        for (long cell = Cell(box.minX); cell <= Cell(box.maxX); ++cell) {
            const auto found = cells_.find(cell);
            if (found == cells_.end()) {
                continue;
            }
            for (const std::size_t i : found->second) {
                if (hit(items_[i])) {
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<Item> items_;
    std::map<long, std::vector<std::size_t>> cells_;
};

// Offsets' figures as large as the ordinates, or smaller where the broad
// wall is narrow; under this they are not read, and the cutting list and
// the enlarged detail give them.
constexpr double kLeastOffsetTextMm = 1.2;
constexpr double kTextClearMm = 0.3; // between a figure and any line

// A slot's offset dimensioned from the centreline to its centre, in the gap
// after the slot: the figure whose error costs the most. Its figure goes
// between the two lines where it fits, else beside the centreline or past
// the slot's centre, on the slot's side; where nothing leaves room, the
// cutting list gives it.
void DrawOffset(Drawing& d, Extent& extent, Obstacles& clear, const ShopDrawingInput& in,
                const SlotMark& slot)
{
    const double y = SignedOffset(slot);
    const double up = slot.side == SlotSide::Left ? 1.0 : -1.0;
    if (!(slot.offsetMm > 0.0)) {
        return;
    }
    // The figure alone, as a dimension is written: the notes under the tube
    // say what it measures, and a short figure keeps clear of the pages'
    // overlaps where a worded one, wider than an overlap, would cross them.
    const std::string label = FormatMm(slot.offsetMm);
    for (double size = kOrdinateMm; size >= kLeastOffsetTextMm - 1e-9; size -= 0.4) {
        // After the slot first, its figure right of the line; else before
        // it, the figure left of the line.
        for (const double way : {1.0, -1.0}) {
            const double x = slot.centreMm + way * (LengthOf(in, slot) / 2.0 + 1.2);
            const Line dimension{{x, 0.0}, {x, y}};
            if (!clear.LineClear(dimension)) {
                continue;
            }
            // The text's lowest and highest points about its baseline.
            const double below = 0.3 * size;
            const double above = size;
            const double gap = kTextClearMm;
            std::vector<double> baselines;
            if (slot.offsetMm >= below + above + 2.0 * gap) {
                baselines.push_back(y / 2.0 - 0.35 * size);
            }
            baselines.push_back(up > 0.0 ? gap + below : -gap - above);
            baselines.push_back(up > 0.0 ? y + gap + below : y - gap - above);
            for (const double baseline : baselines) {
                Text text{{x + way * 0.8, baseline},
                          size,
                          label,
                          way > 0.0 ? HAlign::Left : HAlign::Right,
                          VAlign::Baseline};
                text.figureOf = Box{x - 0.6, std::min(0.0, y), x + 0.6, std::max(0.0, y)};
                const Box box = TextExtent(text);
                const Box room{box.minX - gap, box.minY - gap, box.maxX + gap, box.maxY + gap};
                if (!clear.TextClear(room)) {
                    continue;
                }
                const auto add = [&](Geometry geometry, Layer layer, Pen pen) {
                    d.Add(layer, std::move(geometry), pen);
                    clear.Add(d.shapes.back());
                };
                add(dimension, Layer::Marks, kMarkPen);
                for (const double end : {0.0, y}) {
                    add(Line{{x - 0.6, end}, {x + 0.6, end}}, Layer::Marks, kMarkPen);
                }
                extent.IncludeText(text);
                add(std::move(text), Layer::Text, {});
                return;
            }
        }
    }
}

// Every slot's offset beside it, alike or not, so that each sheet of a
// tiled drawing that holds a slot holds its offset too.
void DrawOffsets(Drawing& d, Extent& extent, const ShopDrawingInput& in)
{
    Obstacles clear(d);
    for (const SlotMark& slot : in.slots) {
        DrawOffset(d, extent, clear, in, slot);
    }
}

// Each slot's distance from the tube's end, upright above the outside edge.
void DrawOrdinates(Drawing& d, Extent& extent, const ShopDrawingInput& in, const Guide& guide)
{
    if (!in.endPlateMm) {
        return;
    }
    const double size = OrdinateSize(in);
    for (const SlotMark& slot : in.slots) {
        d.Add(Layer::Marks, Line{{slot.centreMm, guide.edge}, {slot.centreMm, guide.edge + 1.5}},
              kMarkPen);
        Text text{{slot.centreMm, guide.edge + 2.0},
                  size,
                  OrdinateText(in, slot),
                  HAlign::Left,
                  VAlign::Middle,
                  90.0};
        // Upright: it reaches up by its width and across by its height.
        extent.Include(slot.centreMm + size, guide.edge + 2.0 + TextWidthMm(text.text, size));
        d.Add(Layer::Text, std::move(text));
    }
    d.Add(Layer::Marks, Line{{guide.end, guide.edge}, {guide.end, guide.edge + 1.5}}, kMarkPen);
    Text end{
        {guide.end, guide.edge + 2.0}, size, TubeEndText(in), HAlign::Left, VAlign::Middle, 90.0};
    extent.Include(guide.end + size, guide.edge + 2.0 + TextWidthMm(end.text, size));
    d.Add(Layer::Text, std::move(end));
}

// Beyond the feed end, on the centreline's extension, where the feed goes.
void DrawFeedNote(Drawing& d, Extent& extent, const Guide& guide)
{
    AddText(d, extent, Layer::Text,
            Text{{guide.end + 7.0, 0.0}, kNoteMm, "feed end", HAlign::Left, VAlign::Middle});
}

// Where the slots' numbers go: beside each slot, away from the centreline,
// where the broad wall has room before the inside wall and the neighbours on
// that side leave room across; otherwise in a row under the tube's lower
// edge, each under its slot, small enough to keep apart.
struct LabelPlan {
    bool inside = true;
    double heightMm = kSlotLabelMm;
};

std::string SlotLabel(const SlotMark& slot, bool inside)
{
    return inside ? fmt::format("{} {}", slot.number, SideName(slot.side))
                  : fmt::format("{}{}", slot.number, slot.side == SlotSide::Left ? "L" : "R");
}

LabelPlan PlanLabels(const ShopDrawingInput& in, const Guide& guide)
{
    double closest = std::numeric_limits<double>::infinity();
    double closestSameSide = closest;
    double widest = 0.0;
    double widestShort = 0.0;
    for (std::size_t i = 0; i < in.slots.size(); ++i) {
        widest = std::max(widest, TextWidthMm(SlotLabel(in.slots[i], true), kSlotLabelMm));
        widestShort =
            std::max(widestShort, TextWidthMm(SlotLabel(in.slots[i], false), kSlotLabelMm));
        for (std::size_t j = i + 1; j < in.slots.size(); ++j) {
            const double apart = std::fabs(in.slots[j].centreMm - in.slots[i].centreMm);
            closest = std::min(closest, apart);
            if (in.slots[j].side == in.slots[i].side) {
                closestSameSide = std::min(closestSameSide, apart);
            }
        }
    }
    double offset = 0.0;
    for (const SlotMark& slot : in.slots) {
        offset = std::max(offset, slot.offsetMm);
    }
    const double room = guide.inside - (offset + in.slotWidthMm / 2.0 + kCrossBeyondMm + 0.6);
    if (room >= 1.3 * kSlotLabelMm && widest + 1.0 <= closestSameSide) {
        return {};
    }
    const double fit = kSlotLabelMm * std::min(1.0, 0.85 * closest / widestShort);
    return {false, std::max(fit, 0.8)};
}

// The slot's outline, its centre cross and its number and side.
void DrawSlot(Drawing& d, Extent& extent, const ShopDrawingInput& in, const Guide& guide,
              const LabelPlan& labels, const SlotMark& slot)
{
    const Point c{slot.centreMm, SignedOffset(slot)};
    const double length = LengthOf(in, slot);
    d.Add(Layer::Slots, SlotOutline(c, length, in.slotWidthMm, in.ends), kSlotPen);
    const double armX = length / 2.0 + kCrossBeyondMm;
    const double armY = in.slotWidthMm / 2.0 + kCrossBeyondMm;
    d.Add(Layer::Marks, Line{{c.x - armX, c.y}, {c.x + armX, c.y}}, kMarkPen);
    d.Add(Layer::Marks, Line{{c.x, c.y - armY}, {c.x, c.y + armY}}, kMarkPen);
    if (!labels.inside) {
        AddText(d, extent, Layer::Text,
                Text{{c.x, -guide.edge - 1.0},
                     labels.heightMm,
                     SlotLabel(slot, false),
                     HAlign::Centre,
                     VAlign::Top});
        return;
    }
    // The label goes on the side away from the centreline, clear of the
    // cross: above it, by the depth of a descender too.
    const bool up = slot.side == SlotSide::Left;
    const double gap = in.slotWidthMm / 2.0 + kCrossBeyondMm + 0.6;
    AddText(d, extent, Layer::Text,
            Text{{c.x, up ? c.y + gap + 0.3 * kSlotLabelMm : c.y - gap},
                 kSlotLabelMm,
                 SlotLabel(slot, true),
                 HAlign::Centre,
                 up ? VAlign::Baseline : VAlign::Top});
}

// Notes below the guide say what each line is.
std::vector<std::string> Notes(const ShopDrawingInput& in)
{
    std::vector<std::string> notes;
    if (in.outsideWidthMm) {
        notes.push_back(fmt::format("solid edges: outside of the broad wall, {} mm ({} in) "
                                    "apart; lay them on the tube's edges",
                                    FormatMm(*in.outsideWidthMm), FormatIn(*in.outsideWidthMm)));
        notes.push_back(fmt::format("dashed: inside walls, {} mm ({} in) apart; wall {} mm",
                                    FormatMm(in.insideWidthMm), FormatIn(in.insideWidthMm),
                                    FormatMm((*in.outsideWidthMm - in.insideWidthMm) / 2.0)));
    } else {
        notes.push_back(fmt::format("dashed: inside walls, {} mm ({} in) apart",
                                    FormatMm(in.insideWidthMm), FormatIn(in.insideWidthMm)));
        notes.push_back("inside width: the outside edge depends on the wall; give --wall");
    }
    notes.push_back("dash-dot: centreline. Crosses mark slot centres; slots are numbered from "
                    "the end plate");
    notes.push_back(SlotsAlike(in)
                        ? "offset: centreline to the slot's centre, dimensioned beside each slot "
                          "where it fits"
                        : "the slots differ in offset and length: each slot's row of the cutting "
                          "list gives its own; its offset is dimensioned beside it where it fits");
    return notes;
}

// Returns how far down the notes reach.
double DrawNotes(Drawing& d, Extent& extent, const ShopDrawingInput& in, const Guide& guide,
                 const LabelPlan& labels)
{
    double y = -guide.edge - 3.0 - kSlotLabelMm - (labels.inside ? 0.0 : 1.5);
    std::vector<std::string> notes = Notes(in);
    if (!labels.inside) {
        notes.push_back("numbers under the tube: each slot's, L or R for left or right of the "
                        "centreline, seen from the end plate");
    }
    for (const std::string& note : notes) {
        y -= kNoteMm;
        AddText(d, extent, Layer::Text, Text{{0.0, y}, kNoteMm, note});
        y -= kNoteMm * 1.2;
    }
    return y;
}

// The title above the note on the end plate, its last line lowest.
void DrawTitle(Drawing& d, Extent& extent, const ShopDrawingInput& in, const Guide& guide)
{
    std::vector<std::string> title = in.titleLines;
    title.push_back(fmt::format("Seen from outside the broad wall, true scale (1:1), in mm; "
                                "slots with {}.",
                                EndsName(in.ends)));
    title.push_back("Critical: each slot's offset, centre and length; the width is approximate.");
    for (std::string& line : CutNotes(in)) {
        title.push_back(std::move(line));
    }
    // Each line broken to a narrow column, its runs on indented: a block as
    // wide as the notes' longest line would reach across a small page's
    // overlaps, and leave their alignment crosses no room above the tube.
    struct Row {
        std::string text;
        double indent;
        bool heading;
    };
    std::vector<Row> rows;
    for (std::size_t i = 0; i < title.size(); ++i) {
        const bool heading = i == 0;
        const double height = heading ? kTitleMm : kTitleLineMm;
        // The design's name stays whole, as the pages' heads quote it.
        const std::vector<std::string> broken =
            heading ? std::vector<std::string>{title[i]}
                    : BrokenToWidth(title[i], height, heading, kTitleColumnMm, kTitleRunOnMm);
        for (std::size_t j = 0; j < broken.size(); ++j) {
            rows.push_back(Row{broken[j], j == 0 ? 0.0 : kTitleRunOnMm, heading});
        }
    }
    double top = guide.plateTop + 4.0;
    for (std::size_t i = rows.size(); i-- > 0;) {
        const Row& row = rows[i];
        const double height = row.heading ? kTitleMm : kTitleLineMm;
        AddText(d, extent, Layer::Text,
                Text{{row.indent, top},
                     height,
                     row.text,
                     HAlign::Left,
                     VAlign::Baseline,
                     0.0,
                     row.heading});
        top += height * (row.heading ? 1.8 : 1.5);
    }
}

// An oblique tick at a dimension's end, as shop drawings mark them.
void AddTick(Drawing& d, Point at)
{
    d.Add(Layer::Paper, Line{{at.x - 0.7, at.y - 0.7}, {at.x + 0.7, at.y + 0.7}}, kMarkPen);
}

constexpr double kDetailTextMm = 2.5;
constexpr double kDetailReachMm = 4.0; // from the slot to its dimension lines

// Slot 1 again, enlarged, below the notes: its outline, centre cross and
// the centreline, with its length, width and offset dimensioned in true
// millimetres. On paper only: a CAM program reading the DXF sees the slots
// at their true size alone.
void DrawDetail(Drawing& d, Extent& extent, const ShopDrawingInput& in, double top, int scale)
{
    const SlotMark& slot = in.slots.front();
    const double k = scale;
    const double length = LengthOf(in, slot) * k;
    const double width = in.slotWidthMm * k;
    const double up = slot.side == SlotSide::Left ? 1.0 : -1.0;
    const double offset = slot.offsetMm * k;
    const double h = kDetailTextMm;
    const auto text = [&](Point at, std::string words, HAlign ha, VAlign va, bool bold = false) {
        Text t{at, h, std::move(words), ha, va, 0.0, bold};
        extent.IncludeText(t);
        d.Add(Layer::Paper, std::move(t));
    };
    text({0.0, top - h},
         fmt::format("Detail of slot {} at {}:1, {} times true size: not to be measured with a "
                     "rule; its figures are true mm",
                     slot.number, scale, scale),
         HAlign::Left, VAlign::Baseline, true);
    // Room for the dimension and its figure on the far side of the slot,
    // and for the offset's figure on the near side.
    const double far = offset + width / 2.0 + kDetailReachMm + 0.6 + h;
    const double near = 1.3 * h + 1.0;
    const double centreY = top - 2.0 * h - (up > 0.0 ? far : near);
    const double left = 12.0 + TextWidthMm(FormatMm(slot.offsetMm), h);
    const double cx = left + kDetailReachMm + length / 2.0;
    const Point c{cx, centreY + up * offset};
    d.Add(Layer::Paper, Line{{left - 8.0, centreY}, {cx + length / 2.0 + 14.0, centreY}},
          kCentrePen);
    text({cx + length / 2.0 + 15.0, centreY}, "centreline", HAlign::Left, VAlign::Middle);
    d.Add(Layer::Paper, SlotOutline(c, length, width, in.ends), kSlotPen);
    const double armX = length / 2.0 + kCrossBeyondMm;
    const double armY = width / 2.0 + kCrossBeyondMm;
    d.Add(Layer::Paper, Line{{c.x - armX, c.y}, {c.x + armX, c.y}}, kMarkPen);
    d.Add(Layer::Paper, Line{{c.x, c.y - armY}, {c.x, c.y + armY}}, kMarkPen);

    // Length, on the far side: extension lines from the ends, end to end.
    const double edge = c.y + up * width / 2.0;
    const double dimY = edge + up * kDetailReachMm;
    for (const double x : {c.x - length / 2.0, c.x + length / 2.0}) {
        const double from = in.ends == SlotEnds::Round ? c.y : edge;
        d.Add(Layer::Paper, Line{{x, from + up * 0.5}, {x, dimY + up * 1.0}}, kMarkPen);
        AddTick(d, {x, dimY});
    }
    d.Add(Layer::Paper, Line{{c.x - length / 2.0, dimY}, {c.x + length / 2.0, dimY}}, kMarkPen);
    text({c.x, up > 0.0 ? dimY + 0.6 + 0.3 * h : dimY - 0.6 - h},
         fmt::format("length {}{}", FormatMm(LengthOf(in, slot)),
                     in.ends == SlotEnds::Round ? " end to end" : ""),
         HAlign::Centre, VAlign::Baseline);

    // Width, past the slot's far end, across its straight sides.
    const double straightEnd =
        c.x + (in.ends == SlotEnds::Round ? (length - width) / 2.0 : length / 2.0);
    const double dimX = c.x + length / 2.0 + kDetailReachMm;
    for (const double y : {c.y - width / 2.0, c.y + width / 2.0}) {
        d.Add(Layer::Paper, Line{{straightEnd + 0.5, y}, {dimX + 1.0, y}}, kMarkPen);
        AddTick(d, {dimX, y});
    }
    d.Add(Layer::Paper, Line{{dimX, c.y - width / 2.0 - 1.5}, {dimX, c.y + width / 2.0 + 1.5}},
          kMarkPen);
    text({dimX + 0.8, c.y + up * (width / 2.0 + 1.0 + h / 2.0)},
         fmt::format("width {}", FormatMm(in.slotWidthMm)), HAlign::Left, VAlign::Middle);

    // Offset, before the slot's near end: centreline to the slot's centre,
    // the centre's line drawn out to it.
    const double offX = c.x - length / 2.0 - kDetailReachMm;
    d.Add(Layer::Paper, Line{{offX - 1.0, c.y}, {c.x - armX, c.y}}, kMarkPen);
    d.Add(Layer::Paper, Line{{offX, centreY}, {offX, c.y}}, kMarkPen);
    AddTick(d, {offX, centreY});
    AddTick(d, {offX, c.y});
    const double baseline = up > 0.0
                                ? centreY + kTextClearMm + 0.3 * h +
                                      std::max(0.0, offset - 1.3 * h - 2.0 * kTextClearMm) / 2.0
                                : centreY - kTextClearMm - h -
                                      std::max(0.0, offset - 1.3 * h - 2.0 * kTextClearMm) / 2.0;
    text({offX - 1.4, baseline}, fmt::format("offset {}", FormatMm(slot.offsetMm)), HAlign::Right,
         VAlign::Baseline);
}

} // namespace

std::string_view SideName(SlotSide side)
{
    return side == SlotSide::Left ? "left" : "right";
}

double LengthOf(const ShopDrawingInput& input, const SlotMark& slot)
{
    return slot.lengthMm.value_or(input.slotLengthMm);
}

bool SlotsAlike(const ShopDrawingInput& input)
{
    return std::ranges::all_of(input.slots, [&](const SlotMark& slot) {
        return LengthOf(input, slot) == input.slotLengthMm &&
               slot.offsetMm == input.slots.front().offsetMm;
    });
}

double TubeEndMm(const ShopDrawingInput& in)
{
    double first = in.slots.front().centreMm;
    double last = first;
    double longest = 0.0;
    for (const SlotMark& slot : in.slots) {
        first = std::min(first, slot.centreMm);
        last = std::max(last, slot.centreMm);
        longest = std::max(longest, LengthOf(in, slot));
    }
    // Half a guide wavelength past the last slot, where a feed's short or
    // flange keeps the standing wave the slots were spaced for; without
    // it, as far past the last slot as the first is in.
    return in.guideWavelengthMm ? last + std::max(*in.guideWavelengthMm / 2.0, longest)
                                : last + std::max(longest, first);
}

std::optional<int> DetailScale(const ShopDrawingInput& in)
{
    if (!(in.slotWidthMm < 1.0)) {
        return std::nullopt;
    }
    for (const int scale : {5, 10, 20}) {
        if (LengthOf(in, in.slots.front()) * scale >= 20.0) {
            return scale;
        }
    }
    return 20;
}

std::vector<std::string> CutNotes(const ShopDrawingInput& in)
{
    std::vector<std::string> notes;
    const std::string ends = EndsName(in.ends);
    notes.push_back(
        SlotsAlike(in)
            ? fmt::format("Slots: length {} mm ({} in), width {} mm ({} in), {}, every slot alike",
                          FormatMm(in.slotLengthMm), FormatIn(in.slotLengthMm),
                          FormatMm(in.slotWidthMm), FormatIn(in.slotWidthMm), ends)
            : fmt::format("Slots: width {} mm ({} in), {}; each slot's own length and offset in "
                          "its row of the cutting list",
                          FormatMm(in.slotWidthMm), FormatIn(in.slotWidthMm), ends));
    if (in.ends == SlotEnds::Round) {
        notes.push_back(fmt::format("Round ends: length end to end, cutter \u00d8 = slot width, "
                                    "{} mm ({} in)",
                                    FormatMm(in.slotWidthMm), FormatIn(in.slotWidthMm)));
    }
    notes.push_back(fmt::format("Tolerance: \u00b1{} mm unless stated", FormatMm(in.toleranceMm)));
    notes.push_back("Material: " + (in.material.empty() ? std::string("not given") : in.material));
    const std::string thick =
        in.endPlateMm ? fmt::format("{} mm (the guide's inside{})", FormatMm(*in.endPlateMm),
                                    in.endPlateAssumed ? "; as thick as the wall, not given" : "")
                      : std::string("? mm, its thickness not given");
    notes.push_back(
        in.narrowMm
            ? fmt::format("End plate: {} \u00d7 {} \u00d7 {}, "
                          "fitted flush inside the tube's end",
                          FormatMm(in.insideWidthMm), FormatMm(*in.narrowMm), thick)
            : fmt::format("End plate: {} mm wide, {}, fitted flush inside the tube's end; the "
                          "guide's inside narrow dimension not given",
                          FormatMm(in.insideWidthMm), thick));
    const double end = TubeEndMm(in);
    const std::string reach =
        in.guideWavelengthMm
            ? fmt::format("to half a guide wavelength ({} mm) past the last slot's centre",
                          FormatMm(*in.guideWavelengthMm / 2.0))
            : std::string("to as far past the last slot as the first is in");
    notes.push_back(in.endPlateMm
                        ? fmt::format("Tube length: {} mm ({} in) from the tube's end, {}",
                                      FormatMm(end + *in.endPlateMm),
                                      FormatIn(end + *in.endPlateMm), reach)
                        : fmt::format("Tube length: {} mm ({} in) from the end plate's inside "
                                      "face, and the plate's thickness, {}",
                                      FormatMm(end), FormatIn(end), reach));
    return notes;
}

Polyline SlotOutline(Point c, double length, double width, SlotEnds ends)
{
    const double halfW = width / 2.0;
    if (ends == SlotEnds::Square) {
        return BoxOutline(Box{c.x - length / 2.0, c.y - halfW, c.x + length / 2.0, c.y + halfW});
    }
    // Straight sides between the centres of the end semicircles; a bulge of
    // 1 is a half turn counter-clockwise.
    const double straight = (length - width) / 2.0;
    return Polyline{{{{c.x - straight, c.y - halfW}, 0.0},
                     {{c.x + straight, c.y - halfW}, 1.0},
                     {{c.x + straight, c.y + halfW}, 0.0},
                     {{c.x - straight, c.y + halfW}, 1.0}},
                    true};
}

Table CuttingListTable(const ShopDrawingInput& in)
{
    const bool alike = SlotsAlike(in);
    Table table;
    table.heading = {
        "Cutting list",
        alike ? fmt::format("slot length {} mm ({} in), width {} mm ({} in), {}",
                            FormatMm(in.slotLengthMm), FormatIn(in.slotLengthMm),
                            FormatMm(in.slotWidthMm), FormatIn(in.slotWidthMm), EndsName(in.ends))
              : fmt::format("slot width {} mm ({} in), {}; each slot's own offset and length",
                            FormatMm(in.slotWidthMm), FormatIn(in.slotWidthMm), EndsName(in.ends)),
        "centre: from the end plate's inside face; offset: from the centreline;",
        "left and right: of the centreline, seen from the end plate",
    };
    // Each figure's name once, over its millimetres and inches: the columns
    // are then as narrow as their figures, and the table fits a page upright.
    table.columns = {{"slot", HAlign::Right},
                     {"centre mm", HAlign::Right, "centre"},
                     {"centre in", HAlign::Right, "centre"},
                     {"side", HAlign::Left},
                     {"offset mm", HAlign::Right, "offset"},
                     {"offset in", HAlign::Right, "offset"}};
    if (!alike) {
        table.columns.push_back({"length mm", HAlign::Right, "length"});
        table.columns.push_back({"length in", HAlign::Right, "length"});
    }
    if (in.endPlateMm) {
        table.heading.push_back(
            fmt::format("from tube's end: from the end plate's outside face, {} mm further out{}",
                        FormatMm(*in.endPlateMm),
                        in.endPlateAssumed ? ", the plate as thick as the wall" : ""));
        table.columns.push_back({"from tube's end mm", HAlign::Right, "from tube's end"});
        table.columns.push_back({"from tube's end in", HAlign::Right, "from tube's end"});
    }
    for (const SlotMark& slot : in.slots) {
        table.rows.push_back({fmt::format("{}", slot.number), FormatMm(slot.centreMm),
                              FormatIn(slot.centreMm), std::string(SideName(slot.side)),
                              FormatMm(slot.offsetMm), FormatIn(slot.offsetMm)});
        if (!alike) {
            table.rows.back().push_back(FormatMm(LengthOf(in, slot)));
            table.rows.back().push_back(FormatIn(LengthOf(in, slot)));
        }
        if (in.endPlateMm) {
            const double fromEnd = slot.centreMm + *in.endPlateMm;
            table.rows.back().push_back(FormatMm(fromEnd));
            table.rows.back().push_back(FormatIn(fromEnd));
        }
    }
    return table;
}

std::expected<ShopDrawing, std::string> BuildShopDrawing(const ShopDrawingInput& in)
{
    if (auto ok = Check(in); !ok) {
        return std::unexpected(ok.error());
    }
    ShopDrawing shop;
    Drawing& d = shop.sheet;
    Extent extent;
    const Guide guide = MeasureGuide(in);
    DrawWalls(d, extent, in, guide);
    DrawEndPlate(d, extent, in, guide);
    const LabelPlan labels = PlanLabels(in, guide);
    for (const SlotMark& slot : in.slots) {
        DrawSlot(d, extent, in, guide, labels, slot);
    }
    DrawOrdinates(d, extent, in, guide);
    DrawFeedNote(d, extent, guide);
    DrawOffsets(d, extent, in);
    const double notesEnd = DrawNotes(d, extent, in, guide, labels);
    if (const auto scale = DetailScale(in)) {
        DrawDetail(d, extent, in, notesEnd - 4.0, *scale);
    }
    DrawTitle(d, extent, in, guide);
    d.frame = Box{extent.box.minX - kMarginMm, extent.box.minY - kMarginMm,
                  extent.box.maxX + kMarginMm, extent.box.maxY + kMarginMm};
    shop.cuttingList = CuttingListTable(in);
    if (!in.titleLines.empty()) {
        shop.title = in.titleLines.front();
        if (in.titleLines.size() > 1) {
            shop.title += ", " + in.titleLines.back(); // the program and the date
        }
        shop.title += "; mm, 1:1";
    }
    return shop;
}

Drawing SingleSheet(const ShopDrawing& shop)
{
    Drawing sheet = shop.sheet;
    const double left = 0.0; // under the end plate, as the notes are
    const double top = sheet.frame.minY;
    Box bars = AddCheckBars(sheet, {left, top});
    const Text instruction{{bars.maxX + 8.0, bars.maxY - kTitleLineMm},
                           kTitleLineMm,
                           "Print at 100 % (actual size)",
                           HAlign::Left,
                           VAlign::Baseline,
                           0.0,
                           true};
    bars.maxX = instruction.at.x + TextWidthMm(instruction.text, kTitleLineMm, true);
    sheet.Add(Layer::Paper, instruction);
    const Box table = PlaceTable(sheet, shop.cuttingList, {left, bars.minY - 8.0}, 0,
                                 shop.cuttingList.rows.size());
    sheet.frame.minY = table.minY - kMarginMm;
    sheet.frame.maxX = std::max({sheet.frame.maxX, table.maxX + kMarginMm, bars.maxX + kMarginMm});
    return sheet;
}

std::optional<std::string> WhyNotTiled(const ShopDrawing& shop, const PaperSize& paper)
{
    if (auto tooSmall = WhyPaperTooSmall(paper)) {
        return tooSmall;
    }
    if (const double pages = TiledPageCount(shop.sheet.frame, paper); !(pages <= kMostTiledPages)) {
        return fmt::format("the drawing would take {} pages of {} paper, more than the {} a "
                           "template may have; give a larger paper, or write a .dxf or .svg "
                           "for a CAM program",
                           pages < 1e15 ? fmt::format("{:.0f}", pages) : std::string("millions of"),
                           paper.name, kMostTiledPages);
    }
    return std::nullopt;
}

std::optional<std::string> WhyNotOneSheet(const ShopDrawing& shop)
{
    const Box frame = SingleSheet(shop).frame;
    if (const double longest = std::max(frame.Width(), frame.Height());
        !(longest <= kLargestSheetMm)) {
        return fmt::format("the drawing would be {} long, more than the {} m a sheet may be; "
                           "check the slot length and the waveguide's size",
                           longest < 1e15 ? fmt::format("{:.0f} m", longest / 1000.0)
                                          : std::string("thousands of kilometres"),
                           kLargestSheetMm / 1000.0);
    }
    return std::nullopt;
}

namespace {

// The tiles, then the cutting list's pages, laid out once: a list of a
// thousand slots takes a while to measure.
void AppendTilesAndList(PdfDocument& pdf, const ShopDrawing& shop, const PaperSize& paper,
                        const std::vector<Drawing>& listPages)
{
    pdf.AddTiled(shop.sheet, paper);
    for (const Drawing& page : listPages) {
        pdf.AddPage(page);
    }
}

} // namespace

std::expected<void, std::string> AppendShopDrawing(PdfDocument& pdf, const ShopDrawing& shop,
                                                   const PaperSize& paper)
{
    if (auto why = WhyNotTiled(shop, paper)) {
        return std::unexpected(*why);
    }
    AppendTilesAndList(pdf, shop, paper, TablePages(shop.cuttingList, paper, false));
    return {};
}

int ShopDrawingPageCount(const ShopDrawing& shop, const PaperSize& paper)
{
    return static_cast<int>(PlanTiles(shop.sheet.frame, paper).tiles.size() +
                            TablePages(shop.cuttingList, paper, false).size());
}

std::expected<std::string, std::string> ShopDrawingPdf(const ShopDrawing& shop,
                                                       const PaperSize& paper)
{
    if (auto why = WhyNotTiled(shop, paper)) {
        return std::unexpected(*why);
    }
    const std::vector<Drawing> listPages = TablePages(shop.cuttingList, paper, false);
    PdfDocument pdf;
    pdf.SetRunningHead(
        shop.title,
        static_cast<int>(PlanTiles(shop.sheet.frame, paper).tiles.size() + listPages.size()));
    AppendTilesAndList(pdf, shop, paper, listPages);
    return pdf.Finish();
}

std::expected<std::string, std::string> ShopDrawingSvg(const ShopDrawing& shop)
{
    if (auto why = WhyNotOneSheet(shop)) {
        return std::unexpected(*why);
    }
    return RenderSvg(SingleSheet(shop));
}

std::expected<std::string, std::string> ShopDrawingDxf(const ShopDrawing& shop)
{
    if (auto why = WhyNotOneSheet(shop)) {
        return std::unexpected(*why);
    }
    return RenderDxf(shop.sheet);
}

} // namespace pelorin::drawing
