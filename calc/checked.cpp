#include "calc/checked.h"

#include <cmath>

namespace pelorin {
namespace {

// A finite result is the value; anything else is classified, never returned.
Checked Classified(double result)
{
    if (std::isnan(result)) {
        return Checked::Failure(ErrorKind::InvalidArgument);
    }
    if (std::isinf(result)) {
        return Checked::Failure(ErrorKind::Overflow);
    }
    return result;
}

template <class Operation>
Checked Binary(const Checked& left, const Checked& right, Operation operation)
{
    if (!left.Result()) {
        return left;
    }
    if (!right.Result()) {
        return right;
    }
    return operation(*left.Result(), *right.Result());
}

template <class Operation> Checked Unary(const Checked& operand, Operation operation)
{
    if (!operand.Result()) {
        return operand;
    }
    return operation(*operand.Result());
}

} // namespace

Checked operator*(const Checked& left, const Checked& right)
{
    return Binary(left, right, [](double a, double b) { return Classified(a * b); });
}

Checked operator/(const Checked& left, const Checked& right)
{
    return Binary(left, right, [](double a, double b) {
        if (b == 0.0) {
            return Checked::Failure(ErrorKind::DivisionByZero);
        }
        return Classified(a / b);
    });
}

Checked operator-(const Checked& left, const Checked& right)
{
    return Binary(left, right, [](double a, double b) { return Classified(a - b); });
}

Checked Power(const Checked& base, const Checked& exponent)
{
    return Binary(base, exponent, [](double b, double e) {
        if (b == 0.0 && e < 0.0) {
            return Checked::Failure(ErrorKind::DivisionByZero);
        }
        return Classified(std::pow(b, e));
    });
}

Checked SquareRoot(const Checked& operand)
{
    return Unary(operand, [](double x) {
        if (x < 0.0) {
            return Checked::Failure(ErrorKind::InvalidArgument);
        }
        return Classified(std::sqrt(x));
    });
}

Checked Cosine(const Checked& radians)
{
    return Unary(radians, [](double x) { return Classified(std::cos(x)); });
}

Checked Arctangent(const Checked& operand)
{
    return Unary(operand, [](double x) { return Classified(std::atan(x)); });
}

Expected<double> Tagged(Quantity quantity, const Checked& result)
{
    if (!result.Result()) {
        return std::unexpected(CalculationError{result.Result().error(), quantity});
    }
    return *result.Result();
}

} // namespace pelorin
