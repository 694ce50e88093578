#include "cli/length_text.h"

#include "calc/design.h"
#include "calc/parse_number.h"
#include "calc/words.h"

#include <string>

namespace pelorin::cli {

std::optional<double> LengthMm(std::string_view text, LengthUnit unitWithout)
{
    const std::string lower = Lowercased(text);
    LengthUnit unit = unitWithout;
    std::string_view number = text;
    if (lower.ends_with("mm") || lower.ends_with("in")) {
        unit = lower.ends_with("mm") ? LengthUnit::Millimetres : LengthUnit::Inches;
        number = text.substr(0, text.size() - 2);
    }
    const auto value = ParseNumber(number);
    if (!value) {
        return std::nullopt;
    }
    return unit == LengthUnit::Millimetres ? *value : *value * MmPerInch;
}

} // namespace pelorin::cli
