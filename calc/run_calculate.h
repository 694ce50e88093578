#pragma once

#include "calc/calculation_error.h"
#include "calc/fields.h"

#include <expected>

namespace pelorin {

// What a click on "Calculate" does. Each input is read once, when it is
// first needed, and each result is written as soon as it is computed, so the
// slot count (first on screen) is read last. The first failure ends the run:
// results written before it stay, later fields keep what they showed, and
// the input fields are never changed.
std::expected<void, CalculationError> RunCalculate(FieldAccess& fields);

} // namespace pelorin
