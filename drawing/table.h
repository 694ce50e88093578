#pragma once

// A table of texts drawn on paper: the cutting list, and later any table a
// report carries.

#include "drawing/drawing.h"
#include "drawing/paper.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pelorin::drawing {

struct TableColumn {
    std::string heading;
    HAlign align = HAlign::Right;
};

struct Table {
    std::vector<std::string> heading; // lines above the table, the first one its title
    std::vector<TableColumn> columns;
    std::vector<std::vector<std::string>> rows; // one text per column
};

// Text sizes readable at arm's length on a bench.
inline constexpr double kTableTextMm = 2.8;
inline constexpr double kTableRowMm = 5.5;

// Draws the heading and rows [first, first + count) on the Paper layer, with
// the top left corner at `topLeft`; returns the box they take.
Box PlaceTable(Drawing& drawing, const Table& table, Point topLeft, std::size_t first,
               std::size_t count);

// The whole table on as many portrait pages of `paper` as it needs, the
// heading and column headings repeated on each, each page numbered at its
// foot unless the document numbers its pages itself.
std::vector<Drawing> TablePages(const Table& table, const PaperSize& paper,
                                bool numberPages = true);

} // namespace pelorin::drawing
