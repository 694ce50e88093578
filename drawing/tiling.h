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
    Box window; // where the drawing shows on each page, page coordinates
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

// Everything page `index` carries besides the drawing, in page coordinates
// (origin at the page's bottom left): its place, the printing instruction,
// the check bars, a frame around the window and alignment marks in each
// overlap with a neighbour.
Drawing TileOverlay(const TilePlan& plan, std::size_t index);

// A filled bar exactly 50.0 mm long and 3 mm high and a 2 in bar below it,
// both labelled, with their top left corner at `topLeft`; returns the box
// they and their labels take.
Box AddCheckBars(Drawing& drawing, Point topLeft);

// The tile's place, as people count: "tile 2 of 3, row 1, column 2". A
// file's page numbers are its own: a report holds more than the tiles.
std::string PlaceOfPage(const TilePlan& plan, std::size_t index);

} // namespace pelorin::drawing
