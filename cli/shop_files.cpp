#include "cli/shop_files.h"

#include "calc/design.h"
#include "calc/enum_table.h"
#include "calc/parse_number.h"
#include "calc/words.h"
#include "cli/length_text.h"
#include "drawing/figures.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <cctype>
#include <span>
#include <utility>

namespace pelorin::cli {
namespace {

// Each format a drawing is written in: its file's extension and its writer.
struct FormatRow {
    TemplateFormat format;
    std::string_view extension;
    std::expected<std::string, std::string> (*write)(const drawing::ShopDrawing& shop,
                                                     const drawing::PaperSize& paper);
};

constexpr std::array<FormatRow, kCountOf<TemplateFormat>> kFormats{{
    {TemplateFormat::Pdf, ".pdf",
     [](const drawing::ShopDrawing& shop, const drawing::PaperSize& paper) {
         return drawing::ShopDrawingPdf(shop, paper);
     }},
    {TemplateFormat::Svg, ".svg",
     [](const drawing::ShopDrawing& shop, const drawing::PaperSize&) {
         return drawing::ShopDrawingSvg(shop);
     }},
    {TemplateFormat::Dxf, ".dxf",
     [](const drawing::ShopDrawing& shop, const drawing::PaperSize&) {
         return drawing::ShopDrawingDxf(shop);
     }},
}};
static_assert(CoversEveryValueInOrder(kFormats, &FormatRow::format));

} // namespace

std::optional<TemplateFormat> FormatOfPath(std::string_view path)
{
    // "a.pdf", not a hidden file named ".pdf".
    const std::string lower = Lowercased(path.substr(path.rfind('/') + 1));
    for (const FormatRow& row : kFormats) {
        if (lower.size() > row.extension.size() && lower.ends_with(row.extension)) {
            return row.format;
        }
    }
    return std::nullopt;
}

std::expected<double, std::string> WallThicknessMm(std::string_view text)
{
    const auto mm = LengthMm(text, LengthUnit::Inches);
    // Thinner than a foil or thicker than a bench, it is a typing mistake.
    if (!mm || !(*mm >= 0.01) || !(*mm < 1000.0)) {
        return std::unexpected("--wall: give the wall thickness, from 0.01 mm to under 1000 mm, "
                               "in inches, or in millimetres with mm after it, such as 0.05, "
                               "0.05in or 1.27mm");
    }
    return *mm;
}

std::expected<std::string, std::string> TemplateBytes(const drawing::ShopDrawingInput& input,
                                                      TemplateFormat format,
                                                      const drawing::PaperSize& paper)
{
    const auto shop = drawing::BuildShopDrawing(input);
    if (!shop) {
        return std::unexpected(shop.error());
    }
    return RowFor(kFormats, format).write(*shop, paper);
}

std::string CuttingListCsv(const drawing::ShopDrawingInput& input)
{
    const drawing::Table table = drawing::CuttingListTable(input);
    const std::string_view ends = drawing::Name(input.ends);
    // The tube's end columns come last, so a sheet that reads the first
    // eleven by place reads them still.
    // The design and what is cut, as the sheet's title gives them, each on
    // a comment line that spreadsheets and CSV readers can be told to skip.
    std::string csv;
    for (const std::string& line : input.titleLines) {
        csv += "# " + line + "\n";
    }
    csv += "slot,centre_mm,centre_in,side,offset_mm,offset_in,length_mm,length_in,"
           "width_mm,width_in,ends";
    csv += input.endPlateMm ? ",from_tube_end_mm,from_tube_end_in\n" : "\n";
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const std::vector<std::string>& row = table.rows[i];
        const double length = drawing::LengthOf(input, input.slots.at(i));
        csv += fmt::format("{},{},{},{},{},{}", fmt::join(std::span(row).first(6), ","),
                           drawing::FormatMm(length), drawing::FormatIn(length),
                           drawing::FormatMm(input.slotWidthMm),
                           drawing::FormatIn(input.slotWidthMm), ends);
        if (input.endPlateMm) {
            // The table's last two columns, whatever it holds before them.
            csv += fmt::format(",{},{}", row.at(row.size() - 2), row.back());
        }
        csv += "\n";
    }
    return csv;
}

} // namespace pelorin::cli
