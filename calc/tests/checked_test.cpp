/*
 * Pins down how Checked arithmetic ends, in two tables: operations that must fail with a given
 * ErrorKind, and operations at the edges of the double range that must still succeed. Each row
 * holds a callable, which its test runs and turns into a value or an error through Result(). Some
 * failing rows also check that an error, once made, passes through later operations unchanged.
 */
#include "calc/checked.h"

#include "printing.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

namespace pelorin {
namespace {

struct FailureCase {
    const char* description;
    // Held as a callable so that the arithmetic runs inside the test, not while the table is being
    // built.
    std::function<Checked()> operation;
    ErrorKind expected;

    friend void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.description; }
};

class CheckedFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CheckedFailure, fails_with_its_kind_and_never_returns_a_non_finite_value)
{
    const auto result = GetParam().operation().Result();
    // The streamed *result is evaluated only when this assertion fails, which is just when a value
    // is there to read.
    ASSERT_FALSE(result.has_value()) << GetParam().description << " gave " << *result;
    EXPECT_EQ(result.error(), GetParam().expected) << GetParam().description;
}

// 0 / 0 must count as a division by zero although plain doubles give NaN. In the row where both
// sides fail, the kinds differ, DivisionByZero on the left and InvalidArgument on the right, so
// the result shows which one was kept.
INSTANTIATE_TEST_SUITE_P(
    Operations, CheckedFailure,
    ::testing::Values(
        FailureCase{"1 / 0", [] { return Checked(1.0) / 0.0; }, ErrorKind::DivisionByZero},
        FailureCase{"1 / -0", [] { return Checked(1.0) / -0.0; }, ErrorKind::DivisionByZero},
        FailureCase{"0 / 0", [] { return Checked(0.0) / 0.0; }, ErrorKind::DivisionByZero},
        FailureCase{"max / 0.5", [] { return Checked(DBL_MAX) / 0.5; }, ErrorKind::Overflow},
        FailureCase{"max * 2", [] { return Checked(DBL_MAX) * 2.0; }, ErrorKind::Overflow},
        FailureCase{"-max - max", [] { return Checked(-DBL_MAX) - DBL_MAX; }, ErrorKind::Overflow},
        FailureCase{"1e200 squared", [] { return Power(1e200, 2.0); }, ErrorKind::Overflow},
        FailureCase{"0 to the -1", [] { return Power(0.0, -1.0); }, ErrorKind::DivisionByZero},
        FailureCase{"-8 to the 1/3", [] { return Power(-8.0, 1.0 / 3.0); },
                    ErrorKind::InvalidArgument},
        FailureCase{"root of -1e-300", [] { return SquareRoot(-1e-300); },
                    ErrorKind::InvalidArgument},
        FailureCase{"left failure wins over right",
                    [] { return (Checked(1.0) / 0.0) - SquareRoot(-1.0); },
                    ErrorKind::DivisionByZero},
        FailureCase{"right failure passes through a good left",
                    [] { return Checked(2.0) * SquareRoot(-1.0); }, ErrorKind::InvalidArgument},
        FailureCase{"failure passes through a unary operation",
                    [] { return Arctangent(Cosine(Checked(1.0) / 0.0)); },
                    ErrorKind::DivisionByZero}),
    testing::ByDescription{});

struct ValueCase {
    const char* description;
    std::function<Checked()> operation;
    double expected;

    friend void PrintTo(const ValueCase& row, std::ostream* out) { *out << row.description; }
};

class CheckedValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CheckedValue, succeeds_with_the_plain_double_result)
{
    const auto result = GetParam().operation().Result();
    ASSERT_TRUE(result.has_value()) << GetParam().description;
    // Compared without tolerance. Equality treats -0.0 and 0.0 as the same, so the row for the
    // root of minus zero accepts either sign.
    EXPECT_EQ(*result, GetParam().expected) << GetParam().description;
}

// 1e-300 squared is 1e-600, far below the smallest subnormal of about 4.9e-324, so it rounds to 0
// and counts as success.
INSTANTIATE_TEST_SUITE_P(
    Operations, CheckedValue,
    ::testing::Values(
        ValueCase{"underflow to zero is no failure", [] { return Checked(1e-300) * 1e-300; }, 0.0},
        ValueCase{"a subnormal result is no failure", [] { return Checked(DBL_MIN) / 4.0; },
                  DBL_MIN / 4.0},
        ValueCase{"the largest finite product", [] { return Checked(DBL_MAX) * 1.0; }, DBL_MAX},
        ValueCase{"root of minus zero", [] { return SquareRoot(-0.0); }, 0.0},
        ValueCase{"squares by the power operation", [] { return Power(-3.0, 2.0); }, 9.0},
        ValueCase{"cosine of a huge angle stays finite", [] { return Cosine(1e300); },
                  std::cos(1e300)},
        ValueCase{"arctangent of a huge value", [] { return Arctangent(1e300); },
                  std::atan(1e300)}),
    testing::ByDescription{});

} // namespace
} // namespace pelorin
