// Every page of a tiled template as a person taping the pages together sees
// it: the alignment crosses on bare paper, where a cross can be told from
// the drawing and laid on its twin, and every label readable, run into by
// no other and struck through by no line of the tube or a slot. Over each
// paper and each band, whose drawings crowd differently.

#include "drawing/tiling.h"

#include "bands.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace pelorin::drawing {
namespace {

using testing::BandDesign;
using testing::kBands;
using testing::kEveryPaper;

// What a text covers, as the drawing measures it.
Box BoxOfText(const Text& text)
{
    return TextExtent(text);
}

bool Meet(const Box& a, const Box& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Whether a straight line passes through the box's inside (Liang-Barsky).
bool Crosses(Point from, Point to, const Box& box)
{
    double enter = 0.0;
    double leave = 1.0;
    const double d[] = {to.x - from.x, to.y - from.y};
    const double p[] = {from.x, from.y};
    const double lo[] = {box.minX, box.minY};
    const double hi[] = {box.maxX, box.maxY};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (!(p[axis] > lo[axis] && p[axis] < hi[axis])) {
                return false;
            }
            continue;
        }
        double t0 = (lo[axis] - p[axis]) / d[axis];
        double t1 = (hi[axis] - p[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter < leave;
}

struct Label {
    std::string text;
    Box box;
};

struct Stroke {
    Layer layer;
    Point from;
    Point to;
};

Point Moved(Point p, Point by)
{
    return {p.x + by.x, p.y + by.y};
}

// The straight lines of the tube and the slots (a slot's round end by its
// chord: the end's arc lies within the slot's box, which is checked too).
std::vector<Stroke> StrokesOf(const Drawing& sheet)
{
    std::vector<Stroke> strokes;
    for (const Shape& shape : sheet.shapes) {
        if (const auto* line = std::get_if<Line>(&shape.geometry)) {
            strokes.push_back({shape.layer, line->from, line->to});
        } else if (const auto* poly = std::get_if<Polyline>(&shape.geometry)) {
            const auto& v = poly->vertices;
            for (std::size_t i = 0; i + 1 < v.size() || (poly->closed && i < v.size()); ++i) {
                strokes.push_back({shape.layer, v[i].at, v[(i + 1) % v.size()].at});
            }
        }
    }
    return strokes;
}

// A page's view of the drawing: the tile's part of the model, the texts
// showing there, its crosses and notes, all in model coordinates.
struct PageView {
    Box model;
    std::vector<Label> labels; // the drawing's and the page's notes
    std::vector<Box> crosses;
};

PageView ViewOf(const TilePlan& plan, std::size_t index, const Drawing& sheet)
{
    const Tile& tile = plan.tiles[index];
    const Point toModel{tile.model.minX - plan.window.minX, tile.model.minY - plan.window.minY};
    PageView view{tile.model, {}, {}};
    for (const Shape& shape : sheet.shapes) {
        if (const auto* text = std::get_if<Text>(&shape.geometry)) {
            if (const Box box = BoxOfText(*text); Meet(box, tile.model)) {
                view.labels.push_back({text->text, box});
            }
        }
    }
    for (const Shape& shape : TileOverlay(plan, index).shapes) {
        if (const auto* circle = std::get_if<Circle>(&shape.geometry)) {
            const Point c = Moved(circle->centre, toModel);
            view.crosses.push_back(Box{c.x - kCrossReachMm, c.y - kCrossReachMm,
                                       c.x + kCrossReachMm, c.y + kCrossReachMm});
        }
        const auto* text = std::get_if<Text>(&shape.geometry);
        if (text && text->text.ends_with("overlaps here")) {
            Text inModel = *text;
            inModel.at = Moved(text->at, toModel);
            view.labels.push_back({text->text, BoxOfText(inModel)});
        }
    }
    return view;
}

using PageCase = std::tuple<PaperSize, BandDesign>;

class TiledPages : public ::testing::TestWithParam<PageCase> {
protected:
    void SetUp() override
    {
        const auto& [paper, design] = GetParam();
        input_ = testing::BandInput(design).value_or(ShopDrawingInput{});
        const auto shop = BuildShopDrawing(input_);
        ASSERT_TRUE(shop) << shop.error();
        sheet_ = shop->sheet;
        plan_ = PlanTiles(sheet_, paper);
        ASSERT_FALSE(plan_.tiles.empty());
    }

    // Each slot's box, from the design, not from the drawing.
    std::vector<Box> SlotBoxes() const
    {
        std::vector<Box> boxes;
        for (const SlotMark& slot : input_.slots) {
            const double y = slot.side == SlotSide::Left ? slot.offsetMm : -slot.offsetMm;
            const double half = LengthOf(input_, slot) / 2.0;
            boxes.push_back(Box{slot.centreMm - half, y - input_.slotWidthMm / 2.0,
                                slot.centreMm + half, y + input_.slotWidthMm / 2.0});
        }
        return boxes;
    }

    ShopDrawingInput input_;
    Drawing sheet_;
    TilePlan plan_;
};

// What a cross sits on, or nothing where it is clear.
std::string UnderCross(const Box& cross, const std::vector<Box>& slots,
                       const std::vector<Stroke>& edges, const std::vector<Label>& labels)
{
    std::string under;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (Meet(cross, slots[s])) {
            under += fmt::format(" slot {}", s + 1);
        }
    }
    if (std::ranges::any_of(edges, [&](const Stroke& e) { return Crosses(e.from, e.to, cross); })) {
        under += " the tube's edge";
    }
    for (const Label& label : labels) {
        if (Meet(cross, label.box)) {
            under += fmt::format(" \"{}\"", label.text);
        }
    }
    return under;
}

// Where no place is clear, found by moving the pages over all the room they
// leave in half-millimetre steps, and by turning them. 16 slots of WR-42,
// each its own, on A6: the drawing is 119 mm tall, on two rows of pages
// that show 105 mm each, and wherever the rows' overlap falls it runs,
// across the page of the drawing's middle, through the tube and the slot
// numbers under it (walls 1 mm apart, nowhere 10 mm between lines) or
// through the lines of notes above and below it, 5 mm apart and as wide as
// that page: one cross of that overlap, drawn on both its pages, has
// nowhere clear to go. Turned landscape, the pages are one more and still
// leave crosses so.
int CrossesWithNowhereClear(const PaperSize& paper, const BandDesign& design)
{
    const bool a6 = paper.name == "a6";
    const bool wr42 = std::string_view(design.band.guide) == "WR-42";
    return a6 && wr42 && design.slotsDiffer ? 2 : 0;
}

// A cross on a slot, on the tube's edge or on a label cannot be laid on its
// twin by eye, and hides what it sits on.
TEST_P(TiledPages, put_every_cross_clear_of_the_slots_the_tube_and_the_labels)
{
    const std::vector<Box> slots = SlotBoxes();
    std::vector<Stroke> edges;
    for (const Stroke& stroke : StrokesOf(sheet_)) {
        if (stroke.layer == Layer::Outline) {
            edges.push_back(stroke);
        }
    }
    ASSERT_FALSE(edges.empty());
    std::size_t crosses = 0;
    std::vector<std::string> notClear;
    for (std::size_t i = 0; i < plan_.tiles.size(); ++i) {
        const PageView view = ViewOf(plan_, i, sheet_);
        for (const Box& cross : view.crosses) {
            ++crosses;
            if (const std::string under = UnderCross(cross, slots, edges, view.labels);
                !under.empty()) {
                notClear.push_back(fmt::format("page {}, cross at {:.1f}, {:.1f}, is on{}", i + 1,
                                               (cross.minX + cross.maxX) / 2.0,
                                               (cross.minY + cross.maxY) / 2.0, under));
            }
        }
    }
    const auto& [paper, design] = GetParam();
    EXPECT_LE(notClear.size(), static_cast<std::size_t>(CrossesWithNowhereClear(paper, design)))
        << fmt::format("{}", fmt::join(notClear, "\n"));
    const int joins = plan_.rows * (plan_.columns - 1) + plan_.columns * (plan_.rows - 1);
    EXPECT_EQ(crosses, static_cast<std::size_t>(joins * 4)); // two each side of a join
}

// The pages move together to find room for the crosses, never so far that
// part of the drawing is on no page.
TEST_P(TiledPages, still_cover_the_whole_drawing)
{
    const Box& frame = sheet_.frame;
    const Tile& first = plan_.tiles.front();
    const Tile& last = plan_.tiles.back();
    EXPECT_LE(first.model.minX, frame.minX);
    EXPECT_GE(first.model.maxY, frame.maxY);
    EXPECT_GE(last.model.maxX, frame.maxX);
    EXPECT_LE(last.model.minY, frame.minY);
    EXPECT_EQ(plan_.tiles.size(), PlanTiles(frame, std::get<0>(GetParam())).tiles.size());
}

// The page's own texts, its place and how to print it, whole on the paper
// and apart, beside the check bars or, on a narrow page, under them.
TEST_P(TiledPages, keep_each_pages_own_texts_on_the_paper_and_apart)
{
    for (std::size_t i = 0; i < plan_.tiles.size(); ++i) {
        const Drawing overlay = TileOverlay(plan_, i);
        std::vector<Label> texts;
        std::vector<Box> bars;
        for (const Shape& shape : overlay.shapes) {
            if (const auto* text = std::get_if<Text>(&shape.geometry)) {
                texts.push_back({text->text, BoxOfText(*text)});
            } else if (const auto* bar = std::get_if<Rectangle>(&shape.geometry)) {
                bars.push_back(bar->box);
            }
        }
        ASSERT_EQ(bars.size(), 2U);
        for (std::size_t a = 0; a < texts.size(); ++a) {
            const Box& box = texts[a].box;
            EXPECT_TRUE(box.minX >= kPageMarginMm && box.minY >= kPageMarginMm &&
                        box.maxX <= plan_.pageWidthMm - kPageMarginMm &&
                        box.maxY <= plan_.pageHeightMm - kPageMarginMm)
                << "page " << i + 1 << ": \"" << texts[a].text << "\" is in the margin";
            for (const Box& bar : bars) {
                EXPECT_FALSE(Meet(box, bar))
                    << "page " << i + 1 << ": \"" << texts[a].text << "\" is on a check bar";
            }
            for (std::size_t b = a + 1; b < texts.size(); ++b) {
                EXPECT_FALSE(Meet(box, texts[b].box)) << "page " << i + 1 << ": \"" << texts[a].text
                                                      << "\" runs into \"" << texts[b].text << '"';
            }
        }
    }
}

// Two labels run together, or a line through one, and a figure is misread.
TEST_P(TiledPages, keep_labels_apart_and_clear_of_the_tubes_and_slots_lines)
{
    const std::vector<Stroke> strokes = StrokesOf(sheet_);
    for (std::size_t i = 0; i < plan_.tiles.size(); ++i) {
        const PageView view = ViewOf(plan_, i, sheet_);
        for (std::size_t a = 0; a < view.labels.size(); ++a) {
            const Label& label = view.labels[a];
            for (std::size_t b = a + 1; b < view.labels.size(); ++b) {
                EXPECT_FALSE(Meet(label.box, view.labels[b].box))
                    << "page " << i + 1 << ": \"" << label.text << "\" runs into \""
                    << view.labels[b].text << '"';
            }
            for (const Stroke& stroke : strokes) {
                EXPECT_FALSE(Crosses(stroke.from, stroke.to, label.box))
                    << "page " << i + 1 << ": a line of layer " << InfoOf(stroke.layer).name
                    << " strikes \"" << label.text << '"';
            }
        }
    }
}

std::vector<BandDesign> EveryBand()
{
    std::vector<BandDesign> designs;
    for (const testing::Band& band : kBands) {
        designs.push_back({band, 8, false});
        designs.push_back({band, 16, true});
    }
    return designs;
}

std::string PageCaseName(const ::testing::TestParamInfo<PageCase>& row)
{
    const PaperSize& paper = std::get<0>(row.param);
    const BandDesign& design = std::get<1>(row.param);
    std::string name = fmt::format("{}_{}_{}", paper.name, design.band.guide,
                                   design.slotsDiffer ? "differing" : "alike");
    std::ranges::replace(name, '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(PapersAndBands, TiledPages,
                         ::testing::Combine(::testing::ValuesIn(kEveryPaper),
                                            ::testing::ValuesIn(EveryBand())),
                         PageCaseName);

} // namespace
} // namespace pelorin::drawing
