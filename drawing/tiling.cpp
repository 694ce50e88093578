#include "drawing/tiling.h"

#include "drawing/figures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelorin::drawing {
namespace {

constexpr double kBarHeightMm = 3.0;
constexpr double kBarGapMm = 2.5;
constexpr double kBarLabelMm = 2.2;
constexpr double kFooterTextMm = 2.6;
constexpr double kThin = 0.15;

constexpr const char* kPrintAtFullSize = "Print at 100 % (actual size)";
constexpr const char* kScaledPrint = "Bars shorter or longer than labelled: the print is scaled";
constexpr double kScaledPrintMm = 2.0;

// Pages needed along one direction: the first shows `window`, each further
// one `window - overlap` more. Counted in floating point, so that no size of
// drawing overflows; the window is more than twice the overlap.
double PagesAlong(double length, double window)
{
    if (length <= window) {
        return 1.0;
    }
    // A hair of slack so a drawing that fits exactly does not take a page more.
    return 1.0 + std::ceil((length - window) / (window - kTileOverlapMm) - 1e-9);
}

// The longest place a page of a plan of `rows` by `columns` can have.
std::string LongestPlace(double rows, double columns)
{
    const auto pages = static_cast<long long>(std::min(rows * columns, kMostTiledPages));
    const auto most = [](double n) { return static_cast<long long>(std::min(n, kMostTiledPages)); };
    return fmt::format("tile {} of {}, row {}, column {}", pages, pages, most(rows), most(columns));
}

// The width the foot of a page needs: margins, the check bars and their
// labels on the left, the place and the instructions on the right.
double FootWidthMm(const std::string& place)
{
    Drawing scratch;
    const double bars = AddCheckBars(scratch, {0.0, 0.0}).Width();
    const double right = std::max({TextWidthMm(place, kFooterTextMm, true),
                                   TextWidthMm(kPrintAtFullSize, kFooterTextMm),
                                   TextWidthMm(kScaledPrint, kScaledPrintMm)});
    return 2.0 * kPageMarginMm + bars + 4.0 + right;
}

struct Sheet {
    double widthMm;
    double heightMm;
    Box window;
};

Sheet SheetFor(const PaperSize& paper, bool landscape)
{
    const double width = landscape ? paper.heightMm : paper.widthMm;
    const double height = landscape ? paper.widthMm : paper.heightMm;
    return {width, height,
            Box{kPageMarginMm, kPageMarginMm + kPageFooterMm, width - kPageMarginMm,
                height - kPageMarginMm}};
}

// Whether a page so turned holds its foot, with the page's place, and a
// window in which each further page shows more than the overlap.
bool Holds(const Sheet& sheet, const std::string& place)
{
    return sheet.window.Width() > 2.0 * kTileOverlapMm &&
           sheet.window.Height() > 2.0 * kTileOverlapMm && sheet.widthMm >= FootWidthMm(place);
}

// The pages a drawing takes on a sheet so turned, or more than
// kMostTiledPages when the sheet cannot hold the pages' foot.
double PagesFor(const Box& frame, const Sheet& sheet)
{
    if (!(sheet.window.Width() > 2.0 * kTileOverlapMm &&
          sheet.window.Height() > 2.0 * kTileOverlapMm)) {
        return std::numeric_limits<double>::infinity();
    }
    const double columns = PagesAlong(frame.Width(), sheet.window.Width());
    const double rows = PagesAlong(frame.Height(), sheet.window.Height());
    return Holds(sheet, LongestPlace(rows, columns)) ? rows * columns
                                                     : std::numeric_limits<double>::infinity();
}

TilePlan PlanFor(const Box& frame, const PaperSize& paper, bool landscape)
{
    const Sheet sheet = SheetFor(paper, landscape);
    TilePlan plan;
    plan.paper = paper;
    plan.landscape = landscape;
    plan.pageWidthMm = sheet.widthMm;
    plan.pageHeightMm = sheet.heightMm;
    plan.window = sheet.window;
    const double width = plan.window.Width();
    const double height = plan.window.Height();
    // Within kMostTiledPages, so both fit an int.
    plan.columns = static_cast<int>(PagesAlong(frame.Width(), width));
    plan.rows = static_cast<int>(PagesAlong(frame.Height(), height));
    // A drawing that takes one page across (or down) sits in the middle of
    // the window rather than against its edge.
    const double firstLeft =
        plan.columns == 1 ? frame.minX - (width - frame.Width()) / 2.0 : frame.minX;
    const double firstTop =
        plan.rows == 1 ? frame.maxY + (height - frame.Height()) / 2.0 : frame.maxY;
    for (int row = 0; row < plan.rows; ++row) {
        for (int column = 0; column < plan.columns; ++column) {
            const double left = firstLeft + column * (width - kTileOverlapMm);
            const double top = firstTop - row * (height - kTileOverlapMm);
            plan.tiles.push_back(Tile{row, column, Box{left, top - height, left + width, top}});
        }
    }
    return plan;
}

void AddCross(Drawing& page, Point at)
{
    const Pen pen{LineStyle::Solid, Fill::None, kThin};
    constexpr double arm = 4.0;
    page.Add(Layer::Paper, Line{{at.x - arm, at.y}, {at.x + arm, at.y}}, pen);
    page.Add(Layer::Paper, Line{{at.x, at.y - arm}, {at.x, at.y + arm}}, pen);
    page.Add(Layer::Paper, Circle{at, 2.5}, pen);
}

// The overlap along one edge of the window: where the neighbour's window
// edge falls (dashed), two crosses both pages share, and which page it is.
void AddOverlap(Drawing& page, const Box& window, char edge, int neighbour)
{
    const Pen dashed{LineStyle::Dashed, Fill::None, kThin};
    const std::string note = fmt::format("tile {} overlaps here", neighbour);
    // The marks and the note keep to the ends of the edge: a drawing that
    // fits one page across sits in the middle of the window.
    constexpr double markFromEnd = 45.0;
    constexpr double noteFromEnd = 2.0;
    const bool vertical = edge == 'l' || edge == 'r';
    if (vertical) {
        const double strip =
            edge == 'l' ? window.minX + kTileOverlapMm / 2.0 : window.maxX - kTileOverlapMm / 2.0;
        const double inner =
            edge == 'l' ? window.minX + kTileOverlapMm : window.maxX - kTileOverlapMm;
        page.Add(Layer::Paper, Line{{inner, window.minY}, {inner, window.maxY}}, dashed);
        AddCross(page, {strip, window.minY + markFromEnd});
        AddCross(page, {strip, window.maxY - markFromEnd});
        page.Add(Layer::Paper, Text{{strip, window.maxY - noteFromEnd},
                                    2.0,
                                    note,
                                    HAlign::Right,
                                    VAlign::Middle,
                                    90.0});
    } else {
        const double strip =
            edge == 'b' ? window.minY + kTileOverlapMm / 2.0 : window.maxY - kTileOverlapMm / 2.0;
        const double inner =
            edge == 'b' ? window.minY + kTileOverlapMm : window.maxY - kTileOverlapMm;
        page.Add(Layer::Paper, Line{{window.minX, inner}, {window.maxX, inner}}, dashed);
        AddCross(page, {window.minX + markFromEnd, strip});
        AddCross(page, {window.maxX - markFromEnd, strip});
        page.Add(Layer::Paper,
                 Text{{window.minX + noteFromEnd, strip}, 2.0, note, HAlign::Left, VAlign::Middle});
    }
}

} // namespace

std::optional<std::string> WhyPaperTooSmall(const PaperSize& paper)
{
    const std::string place = LongestPlace(1.0, 1.0);
    if (Holds(SheetFor(paper, false), place) || Holds(SheetFor(paper, true), place)) {
        return std::nullopt;
    }
    return fmt::format("{} paper ({} x {} mm) is too small for a page of the drawing with its "
                       "margins, check bars and labels, which need {} mm across; give a larger "
                       "paper",
                       paper.name, FormatMm(paper.widthMm), FormatMm(paper.heightMm),
                       FormatMm(std::ceil(FootWidthMm(place))));
}

double TiledPageCount(const Box& frame, const PaperSize& paper)
{
    return std::min(PagesFor(frame, SheetFor(paper, false)),
                    PagesFor(frame, SheetFor(paper, true)));
}

TilePlan PlanTiles(const Box& frame, const PaperSize& paper)
{
    const double portraitPages = PagesFor(frame, SheetFor(paper, false));
    const double landscapePages = PagesFor(frame, SheetFor(paper, true));
    if (!(std::min(portraitPages, landscapePages) <= kMostTiledPages)) {
        TilePlan none;
        none.paper = paper;
        return none;
    }
    if (landscapePages < portraitPages) {
        return PlanFor(frame, paper, true);
    }
    if (portraitPages < landscapePages) {
        return PlanFor(frame, paper, false);
    }
    return PlanFor(frame, paper, frame.Width() > frame.Height());
}

std::string PlaceOfPage(const TilePlan& plan, std::size_t index)
{
    const Tile& tile = plan.tiles.at(index);
    return fmt::format("tile {} of {}, row {}, column {}", index + 1, plan.tiles.size(),
                       tile.row + 1, tile.column + 1);
}

Box AddCheckBars(Drawing& drawing, Point topLeft)
{
    const Pen filled{LineStyle::Solid, Fill::Solid, 0.0};
    const double metricTop = topLeft.y;
    const double imperialTop = metricTop - kBarHeightMm - kBarGapMm;
    const double metric = 50.0;
    const double imperial = 2.0 * MmPerInch;
    drawing.Add(Layer::Paper,
                Rectangle{{topLeft.x, metricTop - kBarHeightMm, topLeft.x + metric, metricTop}},
                filled);
    drawing.Add(
        Layer::Paper,
        Rectangle{{topLeft.x, imperialTop - kBarHeightMm, topLeft.x + imperial, imperialTop}},
        filled);
    const double labelX = topLeft.x + imperial + 2.0;
    const std::string metricLabel = "50.0 mm";
    const std::string imperialLabel = "2 in (50.8 mm)";
    drawing.Add(Layer::Paper, Text{{labelX, metricTop - kBarHeightMm / 2.0},
                                   kBarLabelMm,
                                   metricLabel,
                                   HAlign::Left,
                                   VAlign::Middle});
    drawing.Add(Layer::Paper, Text{{labelX, imperialTop - kBarHeightMm / 2.0},
                                   kBarLabelMm,
                                   imperialLabel,
                                   HAlign::Left,
                                   VAlign::Middle});
    const double labels =
        std::max(TextWidthMm(metricLabel, kBarLabelMm), TextWidthMm(imperialLabel, kBarLabelMm));
    return Box{topLeft.x, imperialTop - kBarHeightMm, labelX + labels, topLeft.y};
}

Drawing TileOverlay(const TilePlan& plan, std::size_t index)
{
    const Tile& tile = plan.tiles.at(index);
    const Box& window = plan.window;
    Drawing page;
    page.frame = Box{0.0, 0.0, plan.pageWidthMm, plan.pageHeightMm};
    page.Add(Layer::Paper, BoxOutline(window), Pen{LineStyle::Solid, Fill::None, kThin});

    const auto pageAt = [&](int row, int column) { return row * plan.columns + column + 1; };
    if (tile.column > 0) {
        AddOverlap(page, window, 'l', pageAt(tile.row, tile.column - 1));
    }
    if (tile.column + 1 < plan.columns) {
        AddOverlap(page, window, 'r', pageAt(tile.row, tile.column + 1));
    }
    if (tile.row > 0) {
        AddOverlap(page, window, 't', pageAt(tile.row - 1, tile.column));
    }
    if (tile.row + 1 < plan.rows) {
        AddOverlap(page, window, 'b', pageAt(tile.row + 1, tile.column));
    }

    // The foot of the page: check bars on the left, the page's place and the
    // instruction on the right.
    const double footTop = window.minY - 2.0;
    AddCheckBars(page, {kPageMarginMm, footTop});
    const double right = plan.pageWidthMm - kPageMarginMm;
    page.Add(Layer::Paper, Text{{right, footTop - kFooterTextMm},
                                kFooterTextMm,
                                PlaceOfPage(plan, index),
                                HAlign::Right,
                                VAlign::Baseline,
                                0.0,
                                true});
    page.Add(Layer::Paper, Text{{right, footTop - 2.0 * kFooterTextMm - 2.0},
                                kFooterTextMm,
                                kPrintAtFullSize,
                                HAlign::Right});
    page.Add(Layer::Paper, Text{{right, footTop - 3.0 * kFooterTextMm - 3.5},
                                kScaledPrintMm,
                                kScaledPrint,
                                HAlign::Right});
    return page;
}

} // namespace pelorin::drawing
