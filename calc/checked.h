#pragma once

#include "calc/calculation_error.h"

#include <expected>

namespace pelorin {

// A double, or the first arithmetic failure met on the way to it.
//
// Every operation the design formulas use goes through this type, so a
// division by zero, an invalid operation or an overflow is caught where it
// happens and no infinity or NaN is ever carried on. Underflow to zero or to
// a subnormal value is not a failure. When both operands have failed, the
// left one's failure wins, which is the failure met first in the order the
// formula is written.
class Checked {
public:
    // Implicit, so that formulas can be written with plain literals.
    Checked(double value) : state_(value) {}

    static Checked Failure(ErrorKind kind) { return Checked(std::unexpected(kind)); }

    const std::expected<double, ErrorKind>& Result() const { return state_; }

private:
    explicit Checked(std::expected<double, ErrorKind> state) : state_(state) {}

    std::expected<double, ErrorKind> state_;
};

Checked operator*(const Checked& left, const Checked& right);
Checked operator/(const Checked& left, const Checked& right);
Checked operator-(const Checked& left, const Checked& right);
Checked Power(const Checked& base, const Checked& exponent);
Checked SquareRoot(const Checked& operand);
Checked Cosine(const Checked& radians);
Checked Arctangent(const Checked& operand);

// The value, or the failure tagged with the quantity being computed.
Expected<double> Tagged(Quantity quantity, const Checked& result);

} // namespace pelorin
