#pragma once

#include "calc/enum_table.h"
#include "calc/fields.h"
#include "calc/quantity.h"

#include <array>
#include <expected>
#include <string_view>
#include <variant>

namespace pelorin {

enum class ErrorKind { NotANumber, DivisionByZero, InvalidArgument, Overflow, Count };

struct ErrorKindDescriptor {
    ErrorKind kind;
    std::string_view name; // programmers' name, for machine-readable output
};

inline constexpr std::array<ErrorKindDescriptor, kCountOf<ErrorKind>> kErrorKinds{{
    {ErrorKind::NotANumber, "NotANumber"},
    {ErrorKind::DivisionByZero, "DivisionByZero"},
    {ErrorKind::InvalidArgument, "InvalidArgument"},
    {ErrorKind::Overflow, "Overflow"},
}};
static_assert(CoversEveryValueInOrder(kErrorKinds, &ErrorKindDescriptor::kind));

// An input text that would not convert, or a quantity that could not be computed.
using ErrorSite = std::variant<InputField, Quantity>;

struct CalculationError {
    ErrorKind kind;
    ErrorSite where;

    friend bool operator==(const CalculationError&, const CalculationError&) = default;
};

template <class T> using Expected = std::expected<T, CalculationError>;

constexpr std::string_view Name(ErrorKind kind)
{
    return RowFor(kErrorKinds, kind).name;
}

constexpr std::string_view Name(const ErrorSite& where)
{
    return std::visit([](auto site) { return Name(site); }, where);
}

} // namespace pelorin
