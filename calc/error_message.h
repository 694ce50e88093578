#pragma once

#include "calc/calculation_error.h"

#include <string_view>

namespace pelorin {

// What to tell the user about a failed calculation, in plain words that name
// the field as the window labels it, and which input they most likely have
// to change. Shared by every front end so that they all say the same.
struct ErrorAdvice {
    std::string_view message;
    InputField fieldToChange;
};

ErrorAdvice AdviceFor(const CalculationError& error);

} // namespace pelorin
