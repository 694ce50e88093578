#include "cli/svg_template.h"

#include "calc/design.h"
#include "cli/text_safety.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pelorin::cli {

using design::Layout;
using design::Side;
using design::SlotPlacement;
namespace {

constexpr double kMarginMm = 15.0;

// Millimetres with micrometre resolution, whatever the locale.
std::string Mm(double value)
{
    std::array<char, 64> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed, 3)
                         .ptr;
    return std::string(buffer.data(), end);
}

std::string Rect(const char* type, double x, double y, double width, double height)
{
    return "  <rect class=\"" + std::string(type) + "\" x=\"" + Mm(x) + "\" y=\"" + Mm(y) +
           "\" width=\"" + Mm(width) + "\" height=\"" + Mm(height) + "\"/>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const char* type)
{
    return "  <line class=\"" + std::string(type) + "\" x1=\"" + Mm(x1) + "\" y1=\"" + Mm(y1) +
           "\" x2=\"" + Mm(x2) + "\" y2=\"" + Mm(y2) + "\"/>\n";
}

std::string Text(double x, double y, const std::string& text)
{
    return "  <text x=\"" + Mm(x) + "\" y=\"" + Mm(y) + "\">" + XmlEscaped(text) + "</text>\n";
}

// Two bars of known length, one metric, one imperial.
std::string ScaleBars(double top)
{
    std::string svg;
    svg += Rect("scale", kWallLeftMm, top, 50.0, 2.0);
    svg += Text(kWallLeftMm + 52.0, top + 2.0, "50 mm");
    svg += Rect("scale", kWallLeftMm, top + 6.0, 2.0 * MmPerInch, 2.0);
    svg += Text(kWallLeftMm + 2.0 * MmPerInch + 2.0, top + 8.0, "2 in");
    return svg;
}

} // namespace

std::string TemplateSvg(const Layout& layout, const std::string& title)
{
    // As far beyond the last slot as the first is from the end plate.
    const double wallLength = layout.slots.back().distanceMm +
                              std::max(layout.slotLengthMm, layout.slots.front().distanceMm);
    const double centre = kWallTopMm + layout.wideMm / 2.0;
    const double scaleTop = kWallTopMm + layout.wideMm + 10.0;
    const double width = kWallLeftMm + std::max(wallLength, 80.0) + kMarginMm;
    const double height = scaleTop + 10.0 + kMarginMm;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Mm(width) + "mm\" height=\"" +
           Mm(height) + "mm\" viewBox=\"0 0 " + Mm(width) + " " + Mm(height) + "\">\n";
    svg += "  <style>rect, line { fill: none; stroke: black; stroke-width: 0.2 }"
           " rect.slot { fill: #ccc } rect.scale { fill: black }"
           " line.plate { stroke-width: 1 } line.centre { stroke-dasharray: 4 2 }"
           " text { font: 3.5px sans-serif }</style>\n";
    svg += Text(kWallLeftMm, 10.0, title);
    svg += Text(kWallLeftMm, 16.0,
                "True scale: check both bars before cutting. Slot centers are measured from "
                "the end plate.");
    svg += Rect("wall", kWallLeftMm, kWallTopMm, wallLength, layout.wideMm);
    svg += Line(kWallLeftMm, kWallTopMm, kWallLeftMm, kWallTopMm + layout.wideMm, "plate");
    svg += Text(kWallLeftMm, kWallTopMm - 2.0, "end plate");
    svg += Line(kWallLeftMm, centre, kWallLeftMm + wallLength, centre, "centre");
    for (const SlotPlacement& slot : layout.slots) {
        // Left of the centreline, seen from the end plate, is up the page.
        const double offset = slot.side == Side::Left ? -layout.slotOffsetMm : layout.slotOffsetMm;
        svg += Rect("slot", kWallLeftMm + slot.distanceMm - layout.slotLengthMm / 2.0,
                    centre + offset - layout.slotWidthMm / 2.0, layout.slotLengthMm,
                    layout.slotWidthMm);
    }
    svg += ScaleBars(scaleTop);
    svg += "</svg>\n";
    return svg;
}

} // namespace pelorin::cli
