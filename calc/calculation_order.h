#pragma once

#include "calc/calculation_error.h"
#include "calc/design_values.h"
#include "calc/fields.h"

#include <span>
#include <variant>

namespace pelorin {

// One step of a Calculate, as data: read an input, compute a quantity from
// those already known, or show a computed quantity in its result field.
struct ReadStep {
    InputField field;
};
struct ComputeStep {
    Quantity quantity;
    Expected<double> (*formula)(const DesignValues& known);
};
struct ShowStep {
    ResultField field;
};
using CalculationStep = std::variant<ReadStep, ComputeStep, ShowStep>;

// The order the window's results are worked out and shown in. The slot
// count, first on screen, is read last: each input is read when it is first
// needed, and each result is shown as soon as it is computed.
std::span<const CalculationStep> CalculationOrder();

} // namespace pelorin
