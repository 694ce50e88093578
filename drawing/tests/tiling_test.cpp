#include "drawing/tiling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pelorin::drawing {
namespace {

struct PlanCase {
    const char* name;
    double widthMm;
    double heightMm;
    const char* paper;
    friend void PrintTo(const PlanCase& row, std::ostream* out) { *out << row.name; }
};

class TilePlans : public ::testing::TestWithParam<PlanCase> {
protected:
    Box Frame() const
    {
        return Box{-17.0, -40.0, GetParam().widthMm - 17.0, GetParam().heightMm - 40.0};
    }
    TilePlan Plan() const { return PlanTiles(Frame(), *ParsePaper(GetParam().paper)); }
};

TEST_P(TilePlans, cover_the_drawing_with_no_page_to_spare)
{
    const TilePlan plan = Plan();
    const Box frame = Frame();
    ASSERT_EQ(plan.tiles.size(), static_cast<std::size_t>(plan.rows * plan.columns));
    double left = plan.tiles.front().model.minX;
    double right = plan.tiles.front().model.maxX;
    double bottom = plan.tiles.front().model.minY;
    double top = plan.tiles.front().model.maxY;
    for (const Tile& tile : plan.tiles) {
        EXPECT_NEAR(tile.model.Width(), plan.window.Width(), 1e-9);
        EXPECT_NEAR(tile.model.Height(), plan.window.Height(), 1e-9);
        left = std::min(left, tile.model.minX);
        right = std::max(right, tile.model.maxX);
        bottom = std::min(bottom, tile.model.minY);
        top = std::max(top, tile.model.maxY);
    }
    EXPECT_LE(left, frame.minX);
    EXPECT_GE(right, frame.maxX);
    EXPECT_LE(bottom, frame.minY);
    EXPECT_GE(top, frame.maxY);
    // One column (row) fewer would leave part of the drawing off the paper.
    const double step = plan.window.Width() - kTileOverlapMm;
    if (plan.columns > 1) {
        EXPECT_LT((plan.columns - 1) * step + kTileOverlapMm, frame.Width());
    }
    const double stepDown = plan.window.Height() - kTileOverlapMm;
    if (plan.rows > 1) {
        EXPECT_LT((plan.rows - 1) * stepDown + kTileOverlapMm, frame.Height());
    }
}

TEST_P(TilePlans, take_the_orientation_with_fewer_pages)
{
    const TilePlan plan = Plan();
    EXPECT_EQ(plan.pageWidthMm > plan.pageHeightMm, plan.landscape);
    // The paper turned the other way: its window, and the pages it would need.
    const double width = plan.pageHeightMm - 2.0 * kPageMarginMm;
    const double height = plan.pageWidthMm - 2.0 * kPageMarginMm - kPageFooterMm;
    const auto along = [](double length, double window) {
        int pages = 1;
        while (pages * (window - kTileOverlapMm) + kTileOverlapMm < length) {
            ++pages;
        }
        return pages;
    };
    const int turned = along(Frame().Width(), width) * along(Frame().Height(), height);
    EXPECT_LE(static_cast<int>(plan.tiles.size()), turned);
}

TEST_P(TilePlans, overlap_neighbours_by_ten_millimetres)
{
    const TilePlan plan = Plan();
    for (const Tile& tile : plan.tiles) {
        for (const Tile& other : plan.tiles) {
            if (other.row == tile.row && other.column == tile.column + 1) {
                EXPECT_NEAR(tile.model.maxX - other.model.minX, 10.0, 1e-9);
            }
            if (other.column == tile.column && other.row == tile.row + 1) {
                EXPECT_NEAR(other.model.maxY - tile.model.minY, 10.0, 1e-9);
            }
        }
    }
}

// A mark on one page and the same mark on its neighbour must be one point
// of the drawing, or the taped sheet is out of true.
TEST_P(TilePlans, share_alignment_marks_with_neighbours)
{
    const TilePlan plan = Plan();
    const auto marksOf = [&](std::size_t index) {
        std::vector<Point> marks;
        const Tile& tile = plan.tiles[index];
        for (const Shape& shape : TileOverlay(plan, index).shapes) {
            if (const auto* circle = std::get_if<Circle>(&shape.geometry)) {
                marks.push_back({circle->centre.x - plan.window.minX + tile.model.minX,
                                 circle->centre.y - plan.window.minY + tile.model.minY});
            }
        }
        return marks;
    };
    std::size_t shared = 0;
    for (std::size_t i = 0; i < plan.tiles.size(); ++i) {
        for (const Point& mark : marksOf(i)) {
            int pagesWithIt = 0;
            for (std::size_t j = 0; j < plan.tiles.size(); ++j) {
                for (const Point& other : marksOf(j)) {
                    if (std::hypot(other.x - mark.x, other.y - mark.y) < 1e-9) {
                        ++pagesWithIt;
                    }
                }
            }
            EXPECT_EQ(pagesWithIt, 2)
                << "page " << i + 1 << " mark at " << mark.x << ", " << mark.y;
            ++shared;
        }
    }
    const int joins = plan.rows * (plan.columns - 1) + plan.columns * (plan.rows - 1);
    EXPECT_EQ(shared, static_cast<std::size_t>(joins * 4)); // two marks each side of a join
}

INSTANTIATE_TEST_SUITE_P(Table, TilePlans,
                         ::testing::Values(PlanCase{"small_on_a4", 120.0, 80.0, "a4"},
                                           PlanCase{"long_on_a4", 635.0, 98.0, "a4"},
                                           PlanCase{"long_on_letter", 635.0, 98.0, "letter"},
                                           PlanCase{"long_and_tall_on_a4", 900.0, 400.0, "a4"},
                                           PlanCase{"tall_on_tabloid", 200.0, 900.0, "tabloid"},
                                           PlanCase{"exactly_one_window", 281.0, 177.0, "a4"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PageOverlay, names_the_page_place_and_the_instruction)
{
    const TilePlan plan = PlanTiles(Box{0.0, 0.0, 600.0, 90.0}, *ParsePaper("a4"));
    ASSERT_EQ(plan.tiles.size(), 3U);
    EXPECT_EQ(PlaceOfPage(plan, 1), "tile 2 of 3, row 1, column 2");
    std::vector<std::string> texts;
    for (const Shape& shape : TileOverlay(plan, 1).shapes) {
        if (const auto* text = std::get_if<Text>(&shape.geometry)) {
            texts.push_back(text->text);
        }
    }
    for (const char* expected : {"tile 2 of 3, row 1, column 2", "Print at 100 % (actual size)",
                                 "tile 1 overlaps here", "tile 3 overlaps here"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    }
}

TEST(CheckBars, are_fifty_millimetres_and_two_inches_long_and_three_high)
{
    Drawing drawing;
    AddCheckBars(drawing, {10.0, 50.0});
    std::vector<Box> bars;
    for (const Shape& shape : drawing.shapes) {
        if (const auto* bar = std::get_if<Rectangle>(&shape.geometry)) {
            EXPECT_EQ(shape.pen.fill, Fill::Solid);
            bars.push_back(bar->box);
        }
    }
    ASSERT_EQ(bars.size(), 2U);
    EXPECT_DOUBLE_EQ(bars[0].Width(), 50.0);
    EXPECT_DOUBLE_EQ(bars[1].Width(), 50.8);
    EXPECT_DOUBLE_EQ(bars[0].Height(), 3.0);
    EXPECT_DOUBLE_EQ(bars[1].Height(), 3.0);
    EXPECT_LT(bars[1].maxY, bars[0].minY); // the inch bar below
}

} // namespace
} // namespace pelorin::drawing
