#pragma once

#include "calc/calculation_error.h"

#include <ostream>
#include <string>
#include <string_view>

namespace pelorin {

// Readable failure output in GoogleTest.
inline void PrintTo(const CalculationError& error, std::ostream* out)
{
    *out << Name(error.kind) << " at " << Name(error.where);
}

// A test input as it can stand in a test's name: blanks and tabs made visible.
inline std::string Visible(std::string_view text)
{
    std::string shown = "[";
    for (const char c : text) {
        shown += c == '\t' ? std::string("\\t") : c == ' ' ? std::string("_") : std::string(1, c);
    }
    return shown + "]";
}

} // namespace pelorin
