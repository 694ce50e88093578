#pragma once

#include "calc/design.h" // MmPerInch

// The cutting list's figures as text, shared by every output that shows them
// (text, JSON, CSV, drawing) so that none can disagree by a last digit.

#include <string>

namespace pelorin::drawing {

// Millimetres to 0.01 mm: "12.35". Inches to 0.001 in from millimetres:
// FormatIn(12.345) is "0.486". A full stop as the decimal point and no digit
// grouping, whatever the locale, so a spreadsheet or a CNC control reads it.
// The double's exact value is rounded to the nearest figure; an exact tie
// rounds away from zero, as people round by hand. A figure that rounds to
// zero has no minus sign. A value that is not finite gives "(not a number)":
// callers check their inputs first, and no output ever shows "inf" or "nan".
std::string FormatMm(double mm);
std::string FormatIn(double mm);

} // namespace pelorin::drawing
