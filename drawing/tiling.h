#pragma once

// A true-scale drawing spread over sheets of paper that overlap, and what
// each sheet carries so that a person can tape them together and prove the
// printer did not scale them.

#include "drawing/drawing.h"
#include "drawing/paper.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::drawing {

// Neighbouring pages show the same 10 mm of the drawing.
inline constexpr double kTileOverlapMm = 10.0;
// Most printers cannot print the outer few millimetres.
inline constexpr double kPageMarginMm = 8.0;
// Room at the foot of each page for the check bars and the page's place.
inline constexpr double kPageFooterMm = 17.0;
// On a page too narrow for them side by side (A5 upright, A6), the place
// and the printing instructions go under the bars.
inline constexpr double kStackedFooterMm = 27.0;
// A page shows at least this much of the drawing each way.
inline constexpr double kLeastWindowMm = 40.0;

// Beyond this, a drawing is no template anyone would tape together: it is
// refused before any work rather than printed.
inline constexpr double kMostTiledPages = 1000.0;

struct Tile {
    int row;    // from 0 at the top
    int column; // from 0 at the left
    Box model;  // the part of the drawing this page shows
};

struct TilePlan {
    PaperSize paper;
    bool landscape = false;
    double pageWidthMm = 0.0; // as the page lies, landscape or portrait
    double pageHeightMm = 0.0;
    Box window;               // where the drawing shows on each page, page coordinates
    bool stackedFoot = false; // the place and instructions under the check bars
    // What the overlaps' crosses and notes keep clear of: the tiled
    // drawing's lines and texts, model coordinates.
    std::vector<Box> avoid;
    int rows = 0;
    int columns = 0;
    std::vector<Tile> tiles; // row by row: tile i is tile i + 1
};

// Why a page of `paper` cannot hold a tile with its margins, its check bars
// and its labels, turned either way; nothing when it can.
std::optional<std::string> WhyPaperTooSmall(const PaperSize& paper);

// The pages a drawing takes on `paper`, portrait or landscape whichever is
// fewer, in floating point so that no size overflows; infinite when the
// paper is too small.
double TiledPageCount(const Box& frame, const PaperSize& paper);

// Portrait or landscape, whichever holds a page and takes fewer pages;
// landscape on a tie when the drawing is wider than tall. No tiles when
// the paper is too small or the drawing would take more than
// kMostTiledPages.
TilePlan PlanTiles(const Box& frame, const PaperSize& paper);

// The plan for `drawing` itself: as PlanTiles for its frame, with the
// pages moved together, within what the last column and row leave over,
// so that as many of the overlaps' crosses as can be are clear of the
// drawing's lines and texts.
TilePlan PlanTiles(const Drawing& drawing, const PaperSize& paper);

// The drawing as the pages of `plan` show it: each text that a page's edge
// or an overlap's dashed line would run through moved, by the least that
// clears it and by no more than half its own size, to the side of the line
// where it then meets nothing of the drawing: wholly on one page, or
// wholly in an overlap, which both of its pages show alike. A text that
// cannot be moved so stays where it is. A dimension's figure (figureOf) is
// kept off every page that does not show its dimension, moved across the
// dimension where it must, or left out where nothing serves. The plan's
// `avoid` is brought up to date, so that the overlaps' marks keep clear of
// the texts' new places.
Drawing ClearOfTileLines(const Drawing& drawing, TilePlan& plan);

// The lines a page of `plan` draws over the drawing, model coordinates:
// the window's edges and the overlaps' dashed lines, level ones at `y` and
// upright ones at `x`.
struct TileLines {
    std::vector<double> x;
    std::vector<double> y;
};
TileLines LinesOfTile(const TilePlan& plan, std::size_t index);

// The shapes of `drawing` each page of `plan` paints, by their place in
// `drawing.shapes` and in its order: those whose ink (InkExtent) may fall
// on the page's tile, all that its clip lets show; a shape across a tile's
// edge is on both pages. Each page then costs what falls on it, not the
// whole drawing.
std::vector<std::vector<std::size_t>> ShapesOnTiles(const Drawing& drawing, const TilePlan& plan);

// Everything page `index` carries besides the drawing, in page coordinates
// (origin at the page's bottom left): its place, the printing instruction,
// the check bars, a frame around the window and, in each overlap with a
// neighbour, two alignment crosses and, where there is room, a note naming
// the neighbour. The crosses and the note keep clear of the plan's `avoid`
// where the overlap has room; both pages of an overlap put them on the
// same points of the drawing.
Drawing TileOverlay(const TilePlan& plan, std::size_t index);

// An alignment cross's reach from its centre, each way.
inline constexpr double kCrossReachMm = 4.0;

// A filled bar exactly 50.0 mm long and 3 mm high and a 2 in bar below it,
// both labelled, with their top left corner at `topLeft`; returns the box
// they and their labels take.
Box AddCheckBars(Drawing& drawing, Point topLeft);

// The tile's place, as people count: "tile 2 of 3, row 1, column 2". A
// file's page numbers are its own: a report holds more than the tiles.
std::string PlaceOfPage(const TilePlan& plan, std::size_t index);

} // namespace pelorin::drawing
