// What each page of a tiled drawing paints: only the shapes that show on
// it, and yet every page looks, rendered as a reader renders it, as it did
// when the whole drawing was painted on each page for cairo's clip to cut.

#include "drawing/pdf.h"
#include "drawing/tiling.h"

#include "bands.h"
#include "fixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace pelorin::drawing {
namespace {

using testing::Quoted;
using testing::RunCommand;

std::string TiledPdf(const Drawing& drawing, const PaperSize& paper, TilePaint paint)
{
    PdfDocument pdf;
    pdf.AddTiled(drawing, paper, paint);
    const auto bytes = pdf.Finish();
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes.value_or("");
}

class RenderedPages : public testing::ScratchFolder {
protected:
    // Each page as pdftoppm renders it in grey, the bytes of its image.
    std::vector<std::string> PageImages(const std::string& pdfBytes, const std::string& name,
                                        int dpi)
    {
        const std::string pdf = Save(name + ".pdf", pdfBytes);
        const auto run = RunCommand(
            fmt::format("{} -r {} -gray {} {}", PDFTOPPM, dpi, Quoted(pdf), Quoted(PathOf(name))));
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<std::string> images; // pdftoppm pads the numbers, so they sort in order
        for (const std::string& file : FilesInFolder()) {
            if (file.starts_with(name + "-") && file.ends_with(".pgm")) {
                images.push_back(Read(PathOf(file)));
            }
        }
        return images;
    }

    // Whether every page of the two renders alike, pixel for pixel.
    void ExpectSamePages(const Drawing& drawing, const PaperSize& paper, int dpi)
    {
        const auto whole =
            PageImages(TiledPdf(drawing, paper, TilePaint::EveryShape), "whole", dpi);
        const auto own = PageImages(TiledPdf(drawing, paper, TilePaint::ShapesOnTile), "own", dpi);
        ASSERT_FALSE(whole.empty());
        ASSERT_EQ(own.size(), whole.size());
        for (std::size_t p = 0; p < whole.size(); ++p) {
            EXPECT_TRUE(own[p] == whole[p]) << "page " << p + 1 << " renders differently";
        }
    }
};

// What a text covers, as the drawing measures it.
Box BoxOfText(const Text& text)
{
    return TextExtent(text);
}

Box Grown(const Box& b, double by)
{
    return {b.minX - by, b.minY - by, b.maxX + by, b.maxY + by};
}

bool Within(const Box& inner, const Box& outer)
{
    return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY &&
           inner.maxY <= outer.maxY;
}

bool Meet(const Box& a, const Box& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

std::vector<std::string> WordsOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

bool Has(const std::vector<std::size_t>& list, std::size_t i)
{
    return std::ranges::find(list, i) != list.end();
}

struct TiledCase {
    const char* name;
    std::function<ShopDrawing()> shop;
    PaperSize paper;
    friend void PrintTo(const TiledCase& row, std::ostream* out) { *out << row.name; }
};

const PaperSize kA4{"a4", 210.0, 297.0};
const PaperSize kA6{"a6", 105.0, 148.0};
const PaperSize kLetter{"letter", 215.9, 279.4};

ShopDrawing Band(const testing::BandDesign& design)
{
    return testing::BandShop(design).value_or(ShopDrawing{});
}

// A short guide on two pages, a slot across their edge; WR-90 on A6, two rows of pages, whose tube
// crosses from row to row; a 23 cm WR-650 tube, two rows on A4; and a
// taper's slots, each its own, on Letter.
const TiledCase kTiledCases[] = {
    {"sixteen_round_ended_slots_on_a4",
     [] {
         return testing::ShopFor({16, 19.88, SlotEnds::Round});
     },
     kA4},
    {"thirty_wr90_slots_on_a6",
     [] {
         return Band({testing::kBands[1], 30});
     },
     kA6},
    {"ten_wr650_slots_on_a4",
     [] {
         return Band({testing::kBands[0], 10});
     },
     kA4},
    {"sixteen_tapered_wr90_slots_on_letter",
     [] {
         return Band({testing::kBands[1], 16, true});
     },
     kLetter},
};

class TiledDrawing : public RenderedPages, public ::testing::WithParamInterface<TiledCase> {};

TEST_P(TiledDrawing, renders_each_page_as_when_the_whole_drawing_is_painted_on_it)
{
    const ShopDrawing shop = GetParam().shop();
    ASSERT_GT(PlanTiles(shop.sheet, GetParam().paper).tiles.size(), 1U);
    ExpectSamePages(shop.sheet, GetParam().paper, 72);
}

// Every label wholly on a page's tile is read off the page, and nothing is
// but the labels that meet the tile and the page's own notes; a reader
// drops the letters of a long note past the paper's edge, so a part of a
// word of those is read too.
TEST_P(TiledDrawing, carries_on_each_page_exactly_the_labels_that_fall_on_it)
{
    const ShopDrawing shop = GetParam().shop();
    TilePlan plan = PlanTiles(shop.sheet, GetParam().paper);
    // The texts where the pages show them, moved clear of the pages' lines.
    const Drawing shown = ClearOfTileLines(shop.sheet, plan);
    const std::vector<testing::PdfPage> pages = testing::PdfWords(
        Save("own.pdf", TiledPdf(shop.sheet, GetParam().paper, TilePaint::ShapesOnTile)));
    ASSERT_EQ(pages.size(), plan.tiles.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Box& tile = plan.tiles[p].model;
        std::map<std::string, int> required;
        std::map<std::string, int> allowed;
        std::vector<std::string> meeting; // the words of every text that meets the tile
        for (const Shape& shape : shown.shapes) {
            const auto* text = std::get_if<Text>(&shape.geometry);
            if (text == nullptr) {
                continue;
            }
            const Box box = BoxOfText(*text);
            for (const std::string& word : WordsOf(text->text)) {
                required[word] += Within(box, Grown(tile, -1.0)) ? 1 : 0;
                if (Meet(box, Grown(tile, 1.0))) {
                    ++allowed[word];
                    meeting.push_back(word);
                }
            }
        }
        for (const Shape& shape : TileOverlay(plan, p).shapes) {
            if (const auto* text = std::get_if<Text>(&shape.geometry)) {
                for (const std::string& word : WordsOf(text->text)) {
                    ++allowed[word];
                }
            }
        }
        std::map<std::string, int> read;
        for (const testing::PdfWord& word : pages[p].words) {
            ++read[word.text];
        }
        for (const auto& [word, count] : required) {
            EXPECT_GE(read[word], count) << "page " << p + 1 << " lacks \"" << word << '"';
        }
        for (const auto& [word, count] : read) {
            const bool part = std::ranges::any_of(meeting, [&](const std::string& whole) {
                return whole.size() > word.size() && whole.find(word) != std::string::npos;
            });
            EXPECT_TRUE(count <= allowed[word] || part)
                << "page " << p + 1 << " carries \"" << word << "\" from beyond its tile";
        }
    }
}

// A figure moved clear of a page's lines stays on the pages of what it
// measures: a page that shows an offset's figure whole shows its dimension,
// so that it never reads as a neighbouring slot's.
TEST_P(TiledDrawing, shows_each_figure_with_what_it_measures)
{
    const ShopDrawing shop = GetParam().shop();
    TilePlan plan = PlanTiles(shop.sheet, GetParam().paper);
    const Drawing shown = ClearOfTileLines(shop.sheet, plan);
    const auto figuresOf = [](const Drawing& drawing) {
        std::vector<const Text*> figures;
        for (const Shape& shape : drawing.shapes) {
            const auto* text = std::get_if<Text>(&shape.geometry);
            if (text != nullptr && text->figureOf) {
                figures.push_back(text);
            }
        }
        return figures;
    };
    const std::vector<const Text*> figures = figuresOf(shown);
    for (const Text* text : figures) {
        for (std::size_t t = 0; t < plan.tiles.size(); ++t) {
            const Box& tile = plan.tiles[t].model;
            if (Meet(BoxOfText(*text), tile)) {
                EXPECT_TRUE(Meet(*text->figureOf, tile))
                    << '"' << text->text << "\" on page " << t + 1 << " without its dimension";
            }
        }
    }
    // Left to the cutting list only where nothing else serves.
    const std::size_t drawn = figuresOf(shop.sheet).size();
    EXPECT_GT(drawn, 0U) << "no offset is dimensioned";
    EXPECT_GE(10 * figures.size(), 9 * drawn) << "too many figures left out";
}

// What crosses the edge between two neighbours is painted on both: the
// slots, their crosses and labels, the tube's lines.
TEST_P(TiledDrawing, paints_what_crosses_a_tiles_edge_on_both_pages)
{
    const ShopDrawing shop = GetParam().shop();
    const TilePlan plan = PlanTiles(shop.sheet, GetParam().paper);
    const auto onTiles = ShapesOnTiles(shop.sheet, plan);
    ASSERT_EQ(onTiles.size(), plan.tiles.size());
    const auto columns = static_cast<std::size_t>(plan.columns);
    int crossing = 0;
    for (std::size_t i = 0; i < shop.sheet.shapes.size(); ++i) {
        const Box box = ShapeExtent(shop.sheet.shapes[i]);
        for (std::size_t t = 0; t < plan.tiles.size(); ++t) {
            const Box& tile = plan.tiles[t].model;
            if (!Meet(box, tile)) {
                continue;
            }
            // Past the right edge into the next column, or the bottom into the next row.
            if (plan.tiles[t].column + 1 < plan.columns && box.maxX > tile.maxX) {
                EXPECT_TRUE(Has(onTiles[t], i) && Has(onTiles[t + 1], i))
                    << "shape " << i << " across the right edge of tile " << t + 1;
                crossing += box.Width() < 50.0 ? 1 : 0;
            }
            if (plan.tiles[t].row + 1 < plan.rows && box.minY < tile.minY) {
                EXPECT_TRUE(Has(onTiles[t], i) && Has(onTiles[t + columns], i))
                    << "shape " << i << " across the bottom edge of tile " << t + 1;
                crossing += box.Height() < 50.0 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(crossing, 0) << "no short shape crosses an edge: the check proves nothing";
}

// Each page paints what shows on it: far fewer than the whole drawing's
// shapes where there are many pages, and each of them on some page.
TEST_P(TiledDrawing, paints_each_shape_on_some_page_and_not_all_on_every_one)
{
    const ShopDrawing shop = GetParam().shop();
    const TilePlan plan = PlanTiles(shop.sheet, GetParam().paper);
    const auto onTiles = ShapesOnTiles(shop.sheet, plan);
    std::vector<int> pagesOf(shop.sheet.shapes.size(), 0);
    for (const auto& on : onTiles) {
        EXPECT_LT(on.size(), shop.sheet.shapes.size());
        EXPECT_TRUE(std::ranges::is_sorted(on)) << "out of the drawing's order";
        for (const std::size_t i : on) {
            ++pagesOf.at(i);
        }
    }
    for (std::size_t i = 0; i < pagesOf.size(); ++i) {
        EXPECT_GT(pagesOf[i], 0) << "shape " << i << " is on no page";
    }
}

INSTANTIATE_TEST_SUITE_P(Drawings, TiledDrawing, ::testing::ValuesIn(kTiledCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A word that a page's edge or an overlap's dashed line runs through is
// cut or struck on the print: every word a reader finds on the pages of
// the sheets a user prints, a long tube and a short one, upright texts
// and level, lies wholly to one side of each of its page's lines.
struct SheetOnPaper {
    const char* name;
    testing::BandDesign design;
    PaperSize paper;
    friend void PrintTo(const SheetOnPaper& row, std::ostream* out) { *out << row.name; }
};

const SheetOnPaper kSheetsOnPaper[] = {
    {"thirty_wr90_slots_on_a4", {testing::kBands[1], 30}, kA4},
    {"thirty_wr90_slots_on_letter", {testing::kBands[1], 30}, kLetter},
    {"six_wr650_slots_at_1296_mhz_on_a4", {{"WR-650", "1296"}, 6}, kA4},
    {"four_wr10_slots_at_94_ghz_on_a4", {testing::kBands[4], 4}, kA4},
};

class WordsOnPages : public testing::ScratchFolder,
                     public ::testing::WithParamInterface<SheetOnPaper> {};

TEST_P(WordsOnPages, lie_wholly_to_one_side_of_every_edge_and_overlap_line)
{
    const ShopDrawing shop = Band(GetParam().design);
    ASSERT_FALSE(shop.sheet.shapes.empty());
    const PaperSize& paper = GetParam().paper;
    const TilePlan plan = PlanTiles(shop.sheet, paper);
    const std::vector<testing::PdfPage> pages =
        testing::PdfWords(Save("sheet.pdf", TiledPdf(shop.sheet, paper, TilePaint::ShapesOnTile)));
    ASSERT_EQ(pages.size(), plan.tiles.size());
    // A reader's box reaches to the font's ascent and descent, beyond the
    // capitals and descenders a line must miss; this much of it is spared.
    constexpr double kSpareMm = 0.3;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Box& model = plan.tiles[p].model;
        const double dx = plan.window.minX - model.minX;
        const double dy = plan.window.minY - model.minY;
        const TileLines lines = LinesOfTile(plan, p);
        // The lines run across the window, not the page's own notes below it.
        const double windowTop = plan.pageHeightMm - plan.window.maxY;
        const double windowFoot = plan.pageHeightMm - plan.window.minY;
        for (const testing::PdfWord& word : pages[p].words) {
            const Box& b = word.box; // page millimetres, y down from the top
            if (b.maxY <= windowTop || b.minY >= windowFoot || b.maxX <= plan.window.minX ||
                b.minX >= plan.window.maxX) {
                continue;
            }
            for (const double x : lines.x) {
                const double at = x + dx;
                EXPECT_FALSE(b.minX + kSpareMm < at && at < b.maxX - kSpareMm)
                    << "page " << p + 1 << ": \"" << word.text << "\" from " << b.minX << " to "
                    << b.maxX << " mm across the upright line at " << at << " mm";
            }
            for (const double y : lines.y) {
                const double at = plan.pageHeightMm - (y + dy);
                EXPECT_FALSE(b.minY + kSpareMm < at && at < b.maxY - kSpareMm)
                    << "page " << p + 1 << ": \"" << word.text << "\" from " << b.minY << " to "
                    << b.maxY << " mm down across the level line at " << at << " mm";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, WordsOnPages, ::testing::ValuesIn(kSheetsOnPaper),
                         [](const auto& row) { return std::string(row.param.name); });

// A drawing on two rows and two columns of A4 that fill them exactly, so
// that the pages cannot move, with shapes set against the tiles' edges:
// some whose ink alone reaches over an edge, past where their outline or
// nominal box ends.
class EdgeOfTile : public RenderedPages {
protected:
    void SetUp() override
    {
        RenderedPages::SetUp();
        const TilePlan first = PlanTiles(Box{0.0, 0.0, 400.0, 300.0}, kA4);
        const double width = 2.0 * (first.window.Width() - kTileOverlapMm) + kTileOverlapMm;
        const double height = 2.0 * (first.window.Height() - kTileOverlapMm) + kTileOverlapMm;
        drawing_.frame = Box{0.0, 0.0, width, height};
        plan_ = PlanTiles(drawing_.frame, kA4);
        ASSERT_EQ(plan_.tiles.size(), 4U);
        const double edgeX = plan_.tiles[1].model.minX; // the right column's left edge
        const double edgeY = plan_.tiles[0].model.minY; // the top row's bottom edge
        const double thin = 0.25;

        // A sharp V left of the edge, whose mitred point reaches 1.4 mm over it.
        const double rise = 20.0 * std::tan(6.0 * std::numbers::pi / 180.0);
        const double vy = edgeY + 60.0;
        vee_ =
            Add(Layer::Outline,
                Polyline{
                    {{{edgeX - 21.0, vy + rise}}, {{edgeX - 1.0, vy}}, {{edgeX - 21.0, vy - rise}}},
                    false},
                Pen{LineStyle::Solid, Fill::None, 0.5});
        // A ring over its capital, reaching over the edge: turned to face
        // the right column, and upright under the top row.
        const double h = 6.0;
        sideways_ = Add(Layer::Text, Text{{edgeX - 1.0 - h, edgeY + 30.0},
                                          h,
                                          "\u00c5",
                                          HAlign::Left,
                                          VAlign::Baseline,
                                          -90.0});
        upright_ = Add(Layer::Text, Text{{80.0, edgeY - 1.0 - h}, h, "\u00c5"});
        // Across the right column's left edge; far from it; and the tube's
        // long dashed lines, level and upright.
        across_ = Add(Layer::Slots, Line{{edgeX - 5.0, edgeY + 90.0}, {edgeX + 5.0, edgeY + 90.0}},
                      Pen{LineStyle::Solid, Fill::None, thin});
        far_ = Add(Layer::Text, Text{{30.0, height - 30.0}, 3.0, "far"});
        // Curves well inside a tile and over its edge, drawn and filled.
        for (const double x : {edgeX - 40.0, edgeX}) {
            Add(Layer::Marks, Circle{{x, edgeY + 120.0}, 2.5},
                Pen{LineStyle::Solid, Fill::None, thin});
            Add(Layer::Marks, Circle{{x + 10.0, edgeY + 120.0}, 1.5},
                Pen{LineStyle::Solid, Fill::Solid, 0.0});
            Add(Layer::Slots,
                Polyline{{{{x - 7.0, edgeY + 131.0}, 1.0},
                          {{x - 7.0, edgeY + 129.0}},
                          {{x + 7.0, edgeY + 129.0}, 1.0},
                          {{x + 7.0, edgeY + 131.0}}},
                         true},
                Pen{LineStyle::Solid, Fill::None, thin});
        }
        for (const LineStyle style : {LineStyle::Dashed, LineStyle::Centre, LineStyle::Dotted}) {
            const double at = 20.0 + 7.0 * static_cast<double>(style);
            Add(Layer::Inside, Line{{0.0, edgeY + at}, {width, edgeY + at}},
                Pen{style, Fill::None, thin});
            Add(Layer::Inside, Line{{width, edgeY - at}, {0.0, edgeY - at}},
                Pen{style, Fill::None, thin});
            Add(Layer::Inside, Line{{60.0 + at, 0.0}, {60.0 + at, height}},
                Pen{style, Fill::None, thin});
            Add(Layer::Inside, Line{{edgeX + 40.0 + at, height}, {edgeX + 40.0 + at, 0.0}},
                Pen{style, Fill::None, thin});
        }
    }

    std::size_t Add(Layer layer, Geometry geometry, Pen pen = {})
    {
        drawing_.Add(layer, std::move(geometry), pen);
        return drawing_.shapes.size() - 1;
    }

    Drawing drawing_;
    TilePlan plan_;
    std::size_t vee_ = 0;
    std::size_t sideways_ = 0;
    std::size_t upright_ = 0;
    std::size_t across_ = 0;
    std::size_t far_ = 0;
};

TEST_F(EdgeOfTile, is_set_where_outlines_and_nominal_boxes_miss_the_next_tile)
{
    EXPECT_LT(ShapeExtent(drawing_.shapes[vee_]).maxX, plan_.tiles[1].model.minX);
    EXPECT_LT(ShapeExtent(drawing_.shapes[sideways_]).maxX, plan_.tiles[1].model.minX);
    EXPECT_LT(ShapeExtent(drawing_.shapes[upright_]).maxY, plan_.tiles[0].model.minY);
}

TEST_F(EdgeOfTile, paints_a_shape_on_every_tile_its_ink_reaches)
{
    const auto onTiles = ShapesOnTiles(drawing_, plan_);
    ASSERT_EQ(onTiles.size(), 4U);
    EXPECT_TRUE(Has(onTiles[1], vee_)) << "the mitred point";
    EXPECT_TRUE(Has(onTiles[1], sideways_)) << "the ring turned to the right column";
    EXPECT_TRUE(Has(onTiles[0], upright_)) << "the ring under the top row";
    EXPECT_TRUE(Has(onTiles[0], across_) && Has(onTiles[1], across_));
    EXPECT_TRUE(Has(onTiles[0], far_));
    for (const std::size_t t : {1U, 2U, 3U}) {
        EXPECT_FALSE(Has(onTiles[t], far_)) << "tile " << t + 1;
    }
}

// At 150 dpi the mitre's point and the ring show as a few dark pixels over
// the edge, and the long lines' dashes, cut short, fall where they did.
TEST_F(EdgeOfTile, renders_each_page_as_when_the_whole_drawing_is_painted_on_it)
{
    ExpectSamePages(drawing_, kA4, 150);
}

} // namespace
} // namespace pelorin::drawing
