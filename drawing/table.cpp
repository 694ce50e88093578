#include "drawing/table.h"

#include <fmt/format.h>

#include <algorithm>

namespace pelorin::drawing {
namespace {

constexpr double kTitleMm = 3.5;
constexpr double kHeadingLineMm = 2.6;
constexpr double kPadMm = 2.5;
constexpr double kPageMarginMm = 15.0;
constexpr double kRule = 0.12;
constexpr double kHeadingGapMm = 3.0; // from the last heading line to the table

double HeadingHeight(const Table& table)
{
    if (table.heading.empty()) {
        return 0.0;
    }
    return kTitleMm + static_cast<double>(table.heading.size() - 1) * 2.0 * kHeadingLineMm +
           kHeadingGapMm;
}

std::vector<double> ColumnWidths(const Table& table)
{
    std::vector<double> widths;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        double width = TextWidthMm(table.columns[c].heading, kTableTextMm, true);
        for (const auto& row : table.rows) {
            if (c < row.size()) {
                width = std::max(width, TextWidthMm(row[c], kTableTextMm));
            }
        }
        widths.push_back(width + 2.0 * kPadMm);
    }
    return widths;
}

} // namespace

Box PlaceTable(Drawing& drawing, const Table& table, Point topLeft, std::size_t first,
               std::size_t count)
{
    double y = topLeft.y;
    double right = topLeft.x;
    for (std::size_t i = 0; i < table.heading.size(); ++i) {
        const double height = i == 0 ? kTitleMm : kHeadingLineMm;
        y -= i == 0 ? kTitleMm : 2.0 * kHeadingLineMm;
        drawing.Add(Layer::Paper, Text{{topLeft.x, y},
                                       height,
                                       table.heading[i],
                                       HAlign::Left,
                                       VAlign::Baseline,
                                       0.0,
                                       i == 0});
        right = std::max(right, topLeft.x + TextWidthMm(table.heading[i], height, i == 0));
    }
    if (!table.heading.empty()) {
        y -= kHeadingGapMm;
    }
    const std::vector<double> widths = ColumnWidths(table);
    double tableWidth = 0.0;
    for (const double w : widths) {
        tableWidth += w;
    }
    right = std::max(right, topLeft.x + tableWidth);
    const Pen rule{LineStyle::Solid, Fill::None, kRule};
    const Pen heavy{LineStyle::Solid, Fill::None, 0.3};

    const auto row = [&](const std::vector<std::string>& texts, bool bold) {
        double x = topLeft.x;
        const double baseline = y - (kTableRowMm + kTableTextMm) / 2.0;
        for (std::size_t c = 0; c < widths.size() && c < texts.size(); ++c) {
            const HAlign align = table.columns[c].align;
            const double at = align == HAlign::Left    ? x + kPadMm
                              : align == HAlign::Right ? x + widths[c] - kPadMm
                                                       : x + widths[c] / 2.0;
            drawing.Add(
                Layer::Paper,
                Text{{at, baseline}, kTableTextMm, texts[c], align, VAlign::Baseline, 0.0, bold});
            x += widths[c];
        }
        y -= kTableRowMm;
    };

    std::vector<std::string> headings;
    for (const TableColumn& column : table.columns) {
        headings.push_back(column.heading);
    }
    drawing.Add(Layer::Paper, Line{{topLeft.x, y}, {topLeft.x + tableWidth, y}}, heavy);
    row(headings, true);
    drawing.Add(Layer::Paper, Line{{topLeft.x, y}, {topLeft.x + tableWidth, y}}, heavy);
    const std::size_t end = std::min(table.rows.size(), first + count);
    for (std::size_t r = first; r < end; ++r) {
        row(table.rows[r], false);
        drawing.Add(Layer::Paper, Line{{topLeft.x, y}, {topLeft.x + tableWidth, y}},
                    r + 1 == end ? heavy : rule);
    }
    return Box{topLeft.x, y, right, topLeft.y};
}

std::vector<Drawing> TablePages(const Table& table, const PaperSize& paper, bool numberPages)
{
    const double usable = paper.heightMm - 2.0 * kPageMarginMm - HeadingHeight(table) -
                          kTableRowMm /* column headings */ - 8.0 /* page number */;
    // Clamped before the conversion, which a page too short to hold a row
    // would otherwise make from a negative number.
    const auto perPage = static_cast<std::size_t>(std::clamp(usable / kTableRowMm, 1.0, 1e6));
    const std::size_t pageCount =
        std::max<std::size_t>(1, (table.rows.size() + perPage - 1) / perPage);
    std::vector<Drawing> pages;
    for (std::size_t p = 0; p < pageCount; ++p) {
        Drawing page;
        page.frame = Box{0.0, 0.0, paper.widthMm, paper.heightMm};
        PlaceTable(page, table, {kPageMarginMm, paper.heightMm - kPageMarginMm}, p * perPage,
                   perPage);
        if (numberPages) {
            const std::string title = table.heading.empty() ? "table" : table.heading.front();
            page.Add(Layer::Paper, Text{{paper.widthMm - kPageMarginMm, kPageMarginMm},
                                        kHeadingLineMm,
                                        fmt::format("{}, page {} of {}", title, p + 1, pageCount),
                                        HAlign::Right});
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace pelorin::drawing
