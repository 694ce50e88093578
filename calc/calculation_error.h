#pragma once

#include "calc/fields.h"
#include "calc/quantity.h"

#include <expected>
#include <string_view>
#include <variant>

namespace pelorin {

enum class ErrorKind { NotANumber, DivisionByZero, InvalidArgument, Overflow };

// An input text that would not convert, or a quantity that could not be computed.
using ErrorSite = std::variant<InputField, Quantity>;

struct CalculationError {
    ErrorKind kind;
    ErrorSite where;

    friend bool operator==(const CalculationError&, const CalculationError&) = default;
};

template <class T> using Expected = std::expected<T, CalculationError>;

std::string_view Name(ErrorKind kind);
std::string_view Name(const ErrorSite& where);

} // namespace pelorin
