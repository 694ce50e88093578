#pragma once

#include "calc/calculation_error.h"

#include <expected>
#include <string_view>

namespace pelorin {

// Converts what a person types into a field, whatever the user's locale:
//   blanks around the number; one optional sign; digits with an optional
//   full-stop fraction (".9" and "9." both convert); commas only as
//   thousands separators in their proper places ("10,000", "1,234.5"); an
//   optional exponent ("2.5E-3").
// Anything else is NotANumber, including "0,9": a misplaced comma is usually
// a decimal comma and must never silently become another number. A number
// beyond the double range is Overflow; one too small for it converts to 0.
std::expected<double, ErrorKind> ParseNumber(std::string_view text);

} // namespace pelorin
