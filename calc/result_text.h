#pragma once

#include "calc/calculation_error.h"

#include <string>

namespace pelorin {

// The value in the pattern "##,##0.00": comma groups, full-stop decimal,
// two decimals, never an exponent, whatever the user's locale. An exact tie
// rounds away from zero, as people round by hand, and a value that rounds to
// zero is "0.00", never "-0.00". The value must be finite.
std::string FormatNumber(double value);

// "45.72mm  1.80in": the inch figure comes from the unrounded millimetres.
std::expected<std::string, ErrorKind> FormatLength(double mm);

// "6,561.68MHz" for 6.5616798 GHz.
std::expected<std::string, ErrorKind> FormatFrequency(double ghz);

// The text a result field shows for its quantity's value; a failure names
// that quantity.
Expected<std::string> ResultText(ResultField field, double value);

} // namespace pelorin
