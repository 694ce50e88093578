#pragma once

#include "design/layout.h"
#include "drawing/paper.h"
#include "drawing/shop_drawing.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::cli {

enum class TemplateFormat { Pdf, Svg, Dxf, Count };

// The format a file name asks for by its extension, in any case.
std::optional<TemplateFormat> FormatOfPath(std::string_view path);

// A wall thickness as typed: inches, with or without an "in" suffix, or
// millimetres with an "mm" suffix ("0.05", "0.05in", "1.27mm", "1.27 mm");
// in millimetres, or why it is no thickness.
std::expected<double, std::string> WallThicknessMm(std::string_view text);

// The drawing in the format asked for: PDF tiled on the paper, SVG and DXF
// one sheet at true size.
std::expected<std::string, std::string> TemplateBytes(const drawing::ShopDrawingInput& input,
                                                      TemplateFormat format,
                                                      const drawing::PaperSize& paper);

// The cutting list as CSV for a spreadsheet, the same figures as the drawing:
// each slot's own offset and length on its row.
std::string CuttingListCsv(const drawing::ShopDrawingInput& input);

} // namespace pelorin::cli
