#include "drawing/tiling.h"

#include "drawing/figures.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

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

constexpr double kCrossCircleMm = 2.5;
constexpr double kNoteMm = 2.0;
// Between an overlap's marks and anything of the drawing, or each other.
constexpr double kMarkClearMm = 1.0;
// Where the crosses go when the drawing leaves no room for them clear of
// it: toward the ends of the edge, where a drawing centred on the page
// leaves paper bare if anywhere.
constexpr double kCrossFromEndMm = 45.0;

// The note naming the neighbour, or where the drawing leaves less room its
// number alone: the dashed line beside it says the rest.
std::string NoteFor(int neighbour, bool brief)
{
    return brief ? fmt::format("tile {}", neighbour)
                 : fmt::format("tile {} overlaps here", neighbour);
}

// The longest a note can be, for the room it takes: the same whichever
// page of the overlap it is drawn on.
double NoteLengthMm(bool brief)
{
    return TextWidthMm(NoteFor(static_cast<int>(kMostTiledPages), brief), kNoteMm);
}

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

// How wide the foot's right-hand texts are: the place and the instructions.
double FootTextsWidthMm(const std::string& place)
{
    return std::max({TextWidthMm(place, kFooterTextMm, true),
                     TextWidthMm(kPrintAtFullSize, kFooterTextMm),
                     TextWidthMm(kScaledPrint, kScaledPrintMm)});
}

double BarsWidthMm()
{
    Drawing scratch;
    return AddCheckBars(scratch, {0.0, 0.0}).Width();
}

// The width the foot of a page needs with its margins: the check bars and
// their labels, and the place and the instructions beside them or under
// them.
double FootWidthMm(const std::string& place, bool stacked)
{
    const double texts = FootTextsWidthMm(place);
    return 2.0 * kPageMarginMm +
           (stacked ? std::max(BarsWidthMm(), texts) : BarsWidthMm() + 4.0 + texts);
}

struct Sheet {
    double widthMm;
    double heightMm;
    Box window;
    bool stacked;
};

Sheet SheetFor(const PaperSize& paper, bool landscape)
{
    const double width = landscape ? paper.heightMm : paper.widthMm;
    const double height = landscape ? paper.widthMm : paper.heightMm;
    // Whether the page is too narrow for any place beside the bars.
    const bool stacked = width < FootWidthMm(LongestPlace(kMostTiledPages, kMostTiledPages), false);
    const double footer = stacked ? kStackedFooterMm : kPageFooterMm;
    return {
        width, height,
        Box{kPageMarginMm, kPageMarginMm + footer, width - kPageMarginMm, height - kPageMarginMm},
        stacked};
}

bool WindowLargeEnough(const Sheet& sheet)
{
    return sheet.window.Width() > kLeastWindowMm && sheet.window.Height() > kLeastWindowMm;
}

// Whether a page so turned holds its foot, with the page's place, and a
// window that shows enough of the drawing to be worth a page.
bool Holds(const Sheet& sheet, const std::string& place)
{
    return WindowLargeEnough(sheet) && sheet.widthMm >= FootWidthMm(place, sheet.stacked);
}

// The pages a drawing takes on a sheet so turned, or more than
// kMostTiledPages when the sheet cannot hold the pages' foot.
double PagesFor(const Box& frame, const Sheet& sheet)
{
    if (!WindowLargeEnough(sheet)) {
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
    plan.stackedFoot = sheet.stacked;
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
    constexpr double arm = kCrossReachMm;
    page.Add(Layer::Paper, Line{{at.x - arm, at.y}, {at.x + arm, at.y}}, pen);
    page.Add(Layer::Paper, Line{{at.x, at.y - arm}, {at.x, at.y + arm}}, pen);
    page.Add(Layer::Paper, Circle{at, kCrossCircleMm}, pen);
}

// An overlap in model coordinates, read along its length from the end its
// note starts at: the top of an upright overlap, the left of a level one.
struct Strip {
    bool upright;
    double middle; // across: the line the marks are centred on
    double start;  // along: model y of the top, or x of the left
    double length;
    // Where along it marks may go: clear of where overlaps cross it; the
    // corner past `to`, as far as `corner`, where no other room is.
    double from;
    double to;
    double corner;
};

// The overlap tile `index` shares with the tile after it, to the right or
// below. Both tiles take it from the first, so that both place its marks
// alike: the two are in one row (or column), so the same overlaps cross
// its ends. Where four pages overlap, at a corner, the upright overlap
// above it may put a mark, no other: so no two marks meet there.
Strip StripAfter(const TilePlan& plan, std::size_t index, bool upright)
{
    const Tile& tile = plan.tiles[index];
    const Box& m = tile.model;
    const bool crossedAtStart = upright ? tile.row > 0 : tile.column > 0;
    const bool crossedAtEnd = upright ? tile.row + 1 < plan.rows : tile.column + 1 < plan.columns;
    const double length = upright ? m.Height() : m.Width();
    const double from = (crossedAtStart ? kTileOverlapMm : 0.0) + kMarkClearMm;
    const double to = length - (crossedAtEnd ? kTileOverlapMm : 0.0) - kMarkClearMm;
    const double corner = upright ? length - kMarkClearMm : to;
    return upright ? Strip{true, m.maxX - kTileOverlapMm / 2.0, m.maxY, length, from, to, corner}
                   : Strip{false, m.minY + kTileOverlapMm / 2.0, m.minX, length, from, to, corner};
}

Point ModelPoint(const Strip& strip, double along)
{
    return strip.upright ? Point{strip.middle, strip.start - along}
                         : Point{strip.start + along, strip.middle};
}

struct Interval {
    double lo;
    double hi;
};

// Where a mark `length` long and `half` wide each side of the strip's
// middle may not start: within `kMarkClearMm` of a box of the drawing.
std::vector<Interval> Blocked(const Strip& strip, const std::vector<Box>& boxes, double length,
                              double half)
{
    std::vector<Interval> blocked;
    for (const Box& b : boxes) {
        const double acrossLo = strip.upright ? b.minX : b.minY;
        const double acrossHi = strip.upright ? b.maxX : b.maxY;
        if (acrossHi < strip.middle - half - kMarkClearMm ||
            acrossLo > strip.middle + half + kMarkClearMm) {
            continue;
        }
        const double lo = strip.upright ? strip.start - b.maxY : b.minX - strip.start;
        const double hi = strip.upright ? strip.start - b.minY : b.maxX - strip.start;
        blocked.push_back({lo - kMarkClearMm - length, hi + kMarkClearMm});
    }
    std::ranges::sort(blocked, {}, &Interval::lo);
    return blocked;
}

// The first start in [from, to] outside every blocked interval.
std::optional<double> FirstFree(const std::vector<Interval>& blocked, double from, double to)
{
    double at = from;
    for (const Interval& b : blocked) {
        if (b.lo >= at) {
            break;
        }
        at = std::max(at, b.hi);
    }
    return at <= to ? std::optional(at) : std::nullopt;
}

// The last start in [from, to] outside every blocked interval.
std::optional<double> LastFree(std::vector<Interval> blocked, double from, double to)
{
    std::ranges::sort(blocked, std::ranges::greater{}, &Interval::hi);
    double at = to;
    for (const Interval& b : blocked) {
        if (b.hi <= at) {
            break;
        }
        at = std::min(at, b.lo);
    }
    return at >= from ? std::optional(at) : std::nullopt;
}

// Where an overlap's crosses' centres lie along it, and where its note
// starts, if anywhere.
struct OverlapMarks {
    std::array<double, 2> crosses;
    std::optional<double> note{};
    bool briefNote = false;
    int clearCrosses = 2; // how many found room clear of the drawing
};

// A cross as near each end as the drawing leaves room: far apart, so that
// they true the sheets' angle as well as their place; where the drawing
// leaves no room, kCrossFromEndMm from the end.
OverlapMarks PlaceCrosses(const Strip& strip, const std::vector<Box>& boxes)
{
    const auto within = [&](double along) {
        return std::clamp(along, strip.from + kCrossReachMm, strip.to - kCrossReachMm);
    };
    OverlapMarks marks{{within(kCrossFromEndMm), within(strip.length - kCrossFromEndMm)}};
    const double span = 2.0 * kCrossReachMm;
    const std::vector<Interval> blocked = Blocked(strip, boxes, span, kCrossReachMm);
    const auto first = FirstFree(blocked, strip.from, strip.to - span);
    const double after = first ? *first + span + kMarkClearMm : strip.from;
    auto last = LastFree(blocked, after, strip.to - span);
    if (!last) {
        last = LastFree(blocked, after, strip.corner - span);
    }
    marks.clearCrosses = (first ? 1 : 0) + (last ? 1 : 0);
    if (first) {
        marks.crosses[0] = *first + kCrossReachMm;
    }
    if (last) {
        marks.crosses[1] = *last + kCrossReachMm;
    }
    return marks;
}

// The crosses, then the note, in words or by number alone, in the first
// room they leave; it is left out where none is, as the page's place names
// its neighbours too.
OverlapMarks PlaceMarks(const Strip& strip, const std::vector<Box>& boxes)
{
    OverlapMarks marks = PlaceCrosses(strip, boxes);
    for (const bool brief : {false, true}) {
        const double length = NoteLengthMm(brief);
        std::vector<Interval> blocked = Blocked(strip, boxes, length, kNoteMm);
        for (const double cross : marks.crosses) {
            blocked.push_back({cross - kCrossReachMm - kMarkClearMm - length,
                               cross + kCrossReachMm + kMarkClearMm});
        }
        std::ranges::sort(blocked, {}, &Interval::lo);
        marks.note = FirstFree(blocked, strip.from, strip.to - length);
        marks.briefNote = brief;
        if (marks.note) {
            break;
        }
    }
    return marks;
}

// The overlap along one edge of the window: where the neighbour's window
// edge falls (dashed), two crosses both pages share, and which page it is.
void AddOverlap(Drawing& page, const Box& window, const Strip& strip, const OverlapMarks& marks,
                Point shift, char edge, int neighbour)
{
    const Pen dashed{LineStyle::Dashed, Fill::None, kThin};
    const auto onPage = [&](double along) {
        const Point at = ModelPoint(strip, along);
        return Point{at.x + shift.x, at.y + shift.y};
    };
    if (strip.upright) {
        const double inner =
            edge == 'l' ? window.minX + kTileOverlapMm : window.maxX - kTileOverlapMm;
        page.Add(Layer::Paper, Line{{inner, window.minY}, {inner, window.maxY}}, dashed);
    } else {
        const double inner =
            edge == 'b' ? window.minY + kTileOverlapMm : window.maxY - kTileOverlapMm;
        page.Add(Layer::Paper, Line{{window.minX, inner}, {window.maxX, inner}}, dashed);
    }
    for (const double along : marks.crosses) {
        AddCross(page, onPage(along));
    }
    if (!marks.note) {
        return;
    }
    // Upright, the note reads up from its far end to the strip's top.
    page.Add(Layer::Paper, Text{onPage(*marks.note), kNoteMm, NoteFor(neighbour, marks.briefNote),
                                strip.upright ? HAlign::Right : HAlign::Left, VAlign::Middle,
                                strip.upright ? 90.0 : 0.0});
}

// The boxes the drawing's lines and texts cover.
std::vector<Box> BoxesOf(const Drawing& drawing)
{
    std::vector<Box> boxes;
    boxes.reserve(drawing.shapes.size());
    for (const Shape& shape : drawing.shapes) {
        boxes.push_back(ShapeExtent(shape));
    }
    return boxes;
}

// The page's place and instructions, right of the check bars or under them.
void AddFoot(Drawing& page, const TilePlan& plan, std::size_t index)
{
    const double footTop = plan.window.minY - 2.0;
    const Box bars = AddCheckBars(page, {kPageMarginMm, footTop});
    const bool stacked = plan.stackedFoot;
    const double x = stacked ? kPageMarginMm : plan.pageWidthMm - kPageMarginMm;
    const HAlign align = stacked ? HAlign::Left : HAlign::Right;
    double baseline = stacked ? bars.minY - 1.5 - kFooterTextMm : footTop - kFooterTextMm;
    page.Add(Layer::Paper, Text{{x, baseline},
                                kFooterTextMm,
                                PlaceOfPage(plan, index),
                                align,
                                VAlign::Baseline,
                                0.0,
                                true});
    baseline -= kFooterTextMm + 2.0;
    page.Add(Layer::Paper, Text{{x, baseline}, kFooterTextMm, kPrintAtFullSize, align});
    baseline -= kFooterTextMm + 1.5;
    page.Add(Layer::Paper, Text{{x, baseline}, kScaledPrintMm, kScaledPrint, align});
}

// The drawing's boxes filed by the square cells of a grid they touch, so
// that an overlap looks only at what lies near it.
class BoxIndex {
public:
    explicit BoxIndex(const std::vector<Box>& boxes) : boxes_(boxes)
    {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            ForCells(boxes[i], [&](long long key) { cells_[key].push_back(i); });
        }
        seen_.assign(boxes.size(), 0);
    }

    // The boxes that may meet `region`, each once.
    std::vector<Box> Near(const Box& region)
    {
        ++stamp_;
        std::vector<Box> near;
        ForCells(region, [&](long long key) {
            const auto found = cells_.find(key);
            if (found == cells_.end()) {
                return;
            }
            for (const std::size_t i : found->second) {
                if (seen_[i] != stamp_) {
                    seen_[i] = stamp_;
                    near.push_back(boxes_[i]);
                }
            }
        });
        return near;
    }

private:
    static constexpr double kCellMm = 25.0;

    template <class Visit> static void ForCells(const Box& box, Visit visit)
    {
        // Within kLargestSheetMm of the origin, so the cells' numbers fit.
        const auto cell = [](double at) {
            return static_cast<long long>(std::floor(std::clamp(at, -2e6, 2e6) / kCellMm));
        };
        for (long long x = cell(box.minX); x <= cell(box.maxX); ++x) {
            for (long long y = cell(box.minY); y <= cell(box.maxY); ++y) {
                visit(x * 1000000LL + y);
            }
        }
    }

    const std::vector<Box>& boxes_;
    std::unordered_map<long long, std::vector<std::size_t>> cells_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
};

// The part of the model an overlap covers, with the room its marks keep.
Box RegionOf(const Strip& strip)
{
    const double half = kTileOverlapMm / 2.0 + kMarkClearMm;
    const Point from = ModelPoint(strip, -kMarkClearMm);
    const Point to = ModelPoint(strip, strip.length + kMarkClearMm);
    return strip.upright ? Box{strip.middle - half, to.y, strip.middle + half, from.y}
                         : Box{from.x, strip.middle - half, to.x, strip.middle + half};
}

// How many of the plan's crosses are clear of the drawing.
int ClearCrosses(const TilePlan& plan, BoxIndex& index)
{
    int clear = 0;
    for (std::size_t i = 0; i < plan.tiles.size(); ++i) {
        const Tile& tile = plan.tiles[i];
        for (const bool upright : {true, false}) {
            if (upright ? tile.column + 1 < plan.columns : tile.row + 1 < plan.rows) {
                const Strip strip = StripAfter(plan, i, upright);
                clear += PlaceCrosses(strip, index.Near(RegionOf(strip))).clearCrosses;
            }
        }
    }
    return clear;
}

TilePlan Moved(TilePlan plan, double left, double up)
{
    for (Tile& tile : plan.tiles) {
        tile.model = Box{tile.model.minX - left, tile.model.minY + up, tile.model.maxX - left,
                         tile.model.maxY + up};
    }
    return plan;
}

// The plan moved up and left, within the room the last row and column
// leave, to where the most crosses are clear of the drawing: in whole
// millimetres, or coarser steps where the room is large, so that a plan
// of many pages is still found in a few thousand tries; the least move of
// the best.
// How many of the drawing's texts the page lines of a plan run through,
// looked up only near each line.
int CrossedTexts(const TilePlan& plan, BoxIndex& index)
{
    int crossed = 0;
    const Tile& first = plan.tiles.front();
    const Tile& last = plan.tiles.back();
    const Box all{first.model.minX, last.model.minY, last.model.maxX, first.model.maxY};
    std::vector<double> xs;
    std::vector<double> ys;
    for (int c = 0; c < plan.columns; ++c) {
        const Box& m = plan.tiles[static_cast<std::size_t>(c)].model;
        xs.insert(xs.end(), {m.minX, m.maxX});
    }
    for (int r = 0; r < plan.rows; ++r) {
        const Box& m = plan.tiles[static_cast<std::size_t>(r * plan.columns)].model;
        ys.insert(ys.end(), {m.minY, m.maxY});
    }
    for (const double x : xs) {
        for (const Box& b : index.Near(Box{x, all.minY, x, all.maxY})) {
            crossed += b.minX < x && x < b.maxX ? 1 : 0;
        }
    }
    for (const double y : ys) {
        for (const Box& b : index.Near(Box{all.minX, y, all.maxX, y})) {
            crossed += b.minY < y && y < b.maxY ? 1 : 0;
        }
    }
    return crossed;
}

// The plan moved up and left, within the room the last row and column
// leave, to where the most crosses are clear of the drawing and, of those,
// the page edges, and so their overlaps' lines, run through the fewest
// texts: in whole millimetres, or coarser steps where the room is large,
// so that a plan of many pages is still found in a few thousand tries;
// the least move of the best.
TilePlan MovedClear(const TilePlan& plan, const Box& frame, const std::vector<Box>& texts)
{
    constexpr double kMostTries = 2000.0;
    BoxIndex index(plan.avoid);
    BoxIndex textIndex(texts);
    const int crosses = 2 * (plan.rows * (plan.columns - 1) + plan.columns * (plan.rows - 1));
    const auto room = [](int pages, double window, double length) {
        return pages > 1 ? pages * (window - kTileOverlapMm) + kTileOverlapMm - length : 0.0;
    };
    const double roomUp = room(plan.rows, plan.window.Height(), frame.Height());
    const double roomLeft = room(plan.columns, plan.window.Width(), frame.Width());
    const double step =
        std::max(1.0, std::ceil(std::sqrt((roomUp + 1.0) * (roomLeft + 1.0) / kMostTries)));
    TilePlan best = plan;
    int bestClear = ClearCrosses(plan, index);
    int bestCrossed = CrossedTexts(plan, textIndex);
    for (double up = 0.0; up <= roomUp && (bestClear < crosses || bestCrossed > 0); up += step) {
        for (double left = 0.0; left <= roomLeft && (bestClear < crosses || bestCrossed > 0);
             left += step) {
            TilePlan moved = Moved(plan, left, up);
            const int clear = ClearCrosses(moved, index);
            if (clear < bestClear) {
                continue;
            }
            const int crossed = CrossedTexts(moved, textIndex);
            if (clear > bestClear || crossed < bestCrossed) {
                best = std::move(moved);
                bestClear = clear;
                bestCrossed = crossed;
            }
        }
    }
    return best;
}

} // namespace

std::optional<std::string> WhyPaperTooSmall(const PaperSize& paper)
{
    const std::string place = LongestPlace(1.0, 1.0);
    if (Holds(SheetFor(paper, false), place) || Holds(SheetFor(paper, true), place)) {
        return std::nullopt;
    }
    // The least page: the foot stacked, under a window of the least size.
    return fmt::format(
        "{} paper ({} x {} mm) is too small for a page of the drawing with its "
        "margins, check bars and labels, which need {} mm across and {} mm down; "
        "give a larger paper",
        paper.name, FormatMm(paper.widthMm), FormatMm(paper.heightMm),
        FormatMm(std::ceil(FootWidthMm(place, true))),
        FormatMm(std::ceil(2.0 * kPageMarginMm + kStackedFooterMm + kLeastWindowMm)));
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

TilePlan PlanTiles(const Drawing& drawing, const PaperSize& paper)
{
    TilePlan plan = PlanTiles(drawing.frame, paper);
    plan.avoid = BoxesOf(drawing);
    if (plan.tiles.size() < 2) {
        return plan;
    }
    std::vector<Box> texts;
    for (const Shape& shape : drawing.shapes) {
        if (std::holds_alternative<Text>(shape.geometry)) {
            texts.push_back(InkExtent(shape));
        }
    }
    return MovedClear(plan, drawing.frame, texts);
}

TileLines LinesOfTile(const TilePlan& plan, std::size_t index)
{
    const Tile& tile = plan.tiles.at(index);
    const Box& m = tile.model;
    TileLines lines{{m.minX, m.maxX}, {m.minY, m.maxY}};
    if (tile.column > 0) {
        lines.x.push_back(m.minX + kTileOverlapMm);
    }
    if (tile.column + 1 < plan.columns) {
        lines.x.push_back(m.maxX - kTileOverlapMm);
    }
    if (tile.row > 0) {
        lines.y.push_back(m.maxY - kTileOverlapMm);
    }
    if (tile.row + 1 < plan.rows) {
        lines.y.push_back(m.minY + kTileOverlapMm);
    }
    return lines;
}

namespace {

// Between a text and a line of the page it is moved clear of.
constexpr double kTextFromLineMm = 0.4;

// The least move along one axis that takes [lo, hi] off every line in
// `lines` (sorted) and within their outermost, no further than `most`:
// into the room between two neighbouring lines where it fits. Nothing when
// no room is near enough; 0 when no line crosses it.
std::vector<double> MovesClear(const std::vector<double>& lines, double lo, double hi, double most)
{
    std::vector<double> moves;
    const bool crossed = std::ranges::any_of(lines, [&](double at) { return at > lo && at < hi; });
    if (!crossed) {
        return {0.0};
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const double from = lines[i] + kTextFromLineMm;
        const double to = lines[i + 1] - kTextFromLineMm;
        if (to - from < hi - lo) {
            continue;
        }
        const double move = lo < from ? from - lo : hi > to ? to - hi : 0.0;
        if (std::fabs(move) <= most) {
            moves.push_back(move);
        }
    }
    std::ranges::sort(moves, {}, [](double m) { return std::fabs(m); });
    return moves;
}

bool Meets(const Box& a, const Box& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

} // namespace

Drawing ClearOfTileLines(const Drawing& drawing, TilePlan& plan)
{
    Drawing shown = drawing;
    if (plan.tiles.size() < 2) {
        return shown;
    }
    // Every page's lines: the columns share theirs across, the rows down.
    std::vector<double> xs;
    std::vector<double> ys;
    for (std::size_t i = 0; i < plan.tiles.size(); ++i) {
        const TileLines lines = LinesOfTile(plan, i);
        xs.insert(xs.end(), lines.x.begin(), lines.x.end());
        ys.insert(ys.end(), lines.y.begin(), lines.y.end());
    }
    for (auto* lines : {&xs, &ys}) {
        std::ranges::sort(*lines);
        const auto [first, last] = std::ranges::unique(*lines);
        lines->erase(first, last);
    }
    std::vector<Box> boxes = BoxesOf(drawing);
    BoxIndex index(boxes);
    std::vector<std::size_t> dropped;
    for (std::size_t i = 0; i < shown.shapes.size(); ++i) {
        auto* text = std::get_if<Text>(&shown.shapes[i].geometry);
        if (text == nullptr) {
            continue;
        }
        const Box ink = InkExtent(shown.shapes[i]);
        const Box own = boxes[i];
        const auto shifted = [&](double dx, double dy) {
            return Box{own.minX + dx, own.minY + dy, own.maxX + dx, own.maxY + dy};
        };
        // A figure is never on a page without what it measures, where it
        // would read as a neighbouring slot's.
        const auto withWhatItMeasures = [&](const Box& at) {
            return !text->figureOf || std::ranges::none_of(plan.tiles, [&](const Tile& tile) {
                return Meets(at, tile.model) && !Meets(*text->figureOf, tile.model);
            });
        };
        std::vector<double> alongX = MovesClear(xs, ink.minX, ink.maxX, ink.Width() + 1.0);
        const std::vector<double> alongY =
            MovesClear(ys, ink.minY, ink.maxY, ink.Height() / 2.0 + 1.0);
        const bool crossed = !(alongX.size() == 1 && alongX.front() == 0.0 && alongY.size() == 1 &&
                               alongY.front() == 0.0);
        const bool parted = !withWhatItMeasures(own);
        if (!crossed && !parted) {
            continue;
        }
        if (text->figureOf) {
            // Or across its dimension, the same distance on the other side.
            const Box& line = *text->figureOf;
            alongX.push_back(line.minX + line.maxX - own.minX - own.maxX);
        }
        // What the text meets where it is, such as its own dimension's line
        // and ticks, it may still meet moved; nothing else.
        // Moved across its dimension, a figure may land on another line.
        const auto onALine = [&](const Box& b) {
            return std::ranges::any_of(xs, [&](double x) { return b.minX < x && x < b.maxX; }) ||
                   std::ranges::any_of(ys, [&](double y) { return b.minY < y && y < b.maxY; });
        };
        const auto clear = [&](double dx, double dy) {
            const Box moved = shifted(dx, dy);
            const Box inked{ink.minX + dx, ink.minY + dy, ink.maxX + dx, ink.maxY + dy};
            if (!withWhatItMeasures(moved) || ((dx != 0.0 || dy != 0.0) && onALine(inked))) {
                return false;
            }
            for (const Box& other : index.Near(moved)) {
                if (Meets(moved, other) && !Meets(own, other)) {
                    return false;
                }
            }
            return true;
        };
        const bool placed = [&] {
            for (const double dx : alongX) {
                for (const double dy : alongY) {
                    if (clear(dx, dy)) {
                        text->at = Point{text->at.x + dx, text->at.y + dy};
                        return true;
                    }
                }
            }
            return false;
        }();
        if (!placed && parted) {
            dropped.push_back(i); // the cutting list gives every slot's figures
        }
    }
    for (auto i = dropped.rbegin(); i != dropped.rend(); ++i) {
        shown.shapes.erase(shown.shapes.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    plan.avoid = BoxesOf(shown);
    return shown;
}

std::vector<std::vector<std::size_t>> ShapesOnTiles(const Drawing& drawing, const TilePlan& plan)
{
    std::vector<Box> ink;
    ink.reserve(drawing.shapes.size());
    for (const Shape& shape : drawing.shapes) {
        ink.push_back(InkExtent(shape));
    }
    // A shape that only touches the tile's edge is kept: the tile and the
    // page's clip are reckoned in different coordinates, and may round apart.
    constexpr double kTouchMm = 1e-3;
    std::vector<std::vector<std::size_t>> onTiles;
    onTiles.reserve(plan.tiles.size());
    for (const Tile& tile : plan.tiles) {
        const Box& m = tile.model;
        std::vector<std::size_t>& on = onTiles.emplace_back();
        for (std::size_t i = 0; i < ink.size(); ++i) {
            const Box& b = ink[i];
            if (b.minX <= m.maxX + kTouchMm && m.minX - kTouchMm <= b.maxX &&
                b.minY <= m.maxY + kTouchMm && m.minY - kTouchMm <= b.maxY) {
                on.push_back(i);
            }
        }
    }
    return onTiles;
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

    const Point shift{window.minX - tile.model.minX, window.minY - tile.model.minY};
    // Each overlap as the tile before it (left, or above) sees it.
    const auto overlap = [&](std::size_t before, bool upright, char edge, std::size_t neighbour) {
        const Strip strip = StripAfter(plan, before, upright);
        AddOverlap(page, window, strip, PlaceMarks(strip, plan.avoid), shift, edge,
                   static_cast<int>(neighbour) + 1);
    };
    const auto columns = static_cast<std::size_t>(plan.columns);
    if (tile.column > 0) {
        overlap(index - 1, true, 'l', index - 1);
    }
    if (tile.column + 1 < plan.columns) {
        overlap(index, true, 'r', index + 1);
    }
    if (tile.row > 0) {
        overlap(index - columns, false, 't', index - columns);
    }
    if (tile.row + 1 < plan.rows) {
        overlap(index, false, 'b', index + columns);
    }
    AddFoot(page, plan, index);
    return page;
}

} // namespace pelorin::drawing
