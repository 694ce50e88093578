#pragma once

#include "calc/calculation_error.h"
#include "calc/fields.h"

#include <array>
#include <cstddef>
#include <expected>
#include <optional>

namespace pelorin {

// What a click on "Calculate" does. Each input is read once, when it is
// first needed, and each result is written as soon as it is computed, so the
// slot count (first on screen) is read last. The first failure ends the run:
// results written before it stay, later fields keep what they showed, and
// the input fields are never changed.
std::expected<void, CalculationError> RunCalculate(FieldAccess& fields);

// Every quantity a calculation got as far as computing, for front ends that
// show more than the texts.
class DesignValues {
public:
    void Set(Quantity quantity, double value) { values_.at(Index(quantity)) = value; }
    std::optional<double> Get(Quantity quantity) const { return values_.at(Index(quantity)); }

private:
    static std::size_t Index(Quantity quantity) { return static_cast<std::size_t>(quantity); }

    std::array<std::optional<double>, 16> values_;
};

// The same calculation, also keeping each quantity as it is computed.
std::expected<void, CalculationError> RunCalculate(FieldAccess& fields, DesignValues& values);

} // namespace pelorin
