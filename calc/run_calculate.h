#pragma once

#include "calc/calculation_error.h"
#include "calc/design_values.h"
#include "calc/fields.h"

#include <expected>

namespace pelorin {

// What a click on "Calculate" does: the steps of CalculationOrder, one by
// one. The first failure ends the run: results written before it stay,
// later fields keep what they showed, and the input fields are never changed.
std::expected<void, CalculationError> RunCalculate(FieldAccess& fields);

// The same calculation, also keeping each input and quantity as it is known.
std::expected<void, CalculationError> RunCalculate(FieldAccess& fields, DesignValues& values);

} // namespace pelorin
