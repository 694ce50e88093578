/*
 * Checks which typed texts ParseNumber takes as numbers and which it refuses. One table pairs
 * accepted texts with the exact double expected, another pairs refused texts with the error kind:
 * NotANumber for a wrong form, Overflow for a well-formed number too large for a double. A
 * separate test covers the sign of a negative number that underflows, which the comparison in the
 * first table cannot see.
 */
#include "calc/parse_number.h"

#include "printing.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pelorin {
namespace {

struct Accepted {
    const char* text;
    double value;

    friend void PrintTo(const Accepted& row, std::ostream* out) { *out << Visible(row.text); }
};

class ParseNumberAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(ParseNumberAccepts, what_a_person_types)
{
    const auto value = ParseNumber(GetParam().text);
    ASSERT_TRUE(value.has_value()) << '"' << GetParam().text << '"';
    // No tolerance: the text must give the same double as the compiler's literal, as with 0.1 or
    // 6561.679790026247.
    EXPECT_EQ(*value, GetParam().value) << '"' << GetParam().text << '"';
}

// Some rows separate a huge exponent from a huge number: 0e999999999999 is still zero, and
// 1e-99999999999999999999 rounds to zero although its exponent does not fit in 64 bits. A
// magnitude too small for a double is no error.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberAccepts,
    ::testing::Values(Accepted{"12", 12.0}, Accepted{"0.9", 0.9}, Accepted{"10000", 10000.0},
                      Accepted{" 0.4\t", 0.4}, Accepted{"+5", 5.0}, Accepted{"-10", -10.0},
                      Accepted{".9", 0.9}, Accepted{"9.", 9.0}, Accepted{"-.5", -0.5},
                      Accepted{"10,000", 10000.0}, Accepted{"1,234.5", 1234.5},
                      Accepted{"1,234,567", 1234567.0}, Accepted{"1e4", 1e4},
                      Accepted{"2.5E-3", 2.5e-3}, Accepted{"1E+2", 100.0}, Accepted{"007", 7.0},
                      Accepted{"0.1", 0.1}, Accepted{"1.7e308", 1.7e308},
                      Accepted{"1e-310", 1e-310}, Accepted{"1e-400", 0.0},
                      Accepted{"0e999999999999", 0.0}, Accepted{"1e-99999999999999999999", 0.0},
                      Accepted{"6561.679790026247", 6561.679790026247}),
    [](const auto& row) { return testing::LiteralRowName(row.param.text); });

struct Rejected {
    const char* text;
    ErrorKind kind;

    friend void PrintTo(const Rejected& row, std::ostream* out) { *out << Visible(row.text); }
};

class ParseNumberRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(ParseNumberRejects, anything_that_could_be_misread)
{
    // Equal only if the result holds an error of this kind, so a text that parses to some number
    // fails the test as well.
    EXPECT_EQ(ParseNumber(GetParam().text), std::unexpected(GetParam().kind))
        << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberRejects,
    ::testing::Values(
        Rejected{"", ErrorKind::NotANumber}, Rejected{"   ", ErrorKind::NotANumber},
        Rejected{"abc", ErrorKind::NotANumber}, Rejected{"inf", ErrorKind::NotANumber},
        Rejected{"-inf", ErrorKind::NotANumber}, Rejected{"nan", ErrorKind::NotANumber},
        Rejected{"0x1A", ErrorKind::NotANumber}, Rejected{"1 000", ErrorKind::NotANumber},
        Rejected{"12abc", ErrorKind::NotANumber}, Rejected{"--5", ErrorKind::NotANumber},
        Rejected{"+-5", ErrorKind::NotANumber}, Rejected{"-", ErrorKind::NotANumber},
        Rejected{".", ErrorKind::NotANumber}, Rejected{"1e", ErrorKind::NotANumber},
        Rejected{"e5", ErrorKind::NotANumber}, Rejected{"1.2.3", ErrorKind::NotANumber},
        // A misplaced comma is most likely a decimal comma.
        Rejected{"0,9", ErrorKind::NotANumber}, Rejected{"1,00", ErrorKind::NotANumber},
        Rejected{"10000,0", ErrorKind::NotANumber}, Rejected{"0,900", ErrorKind::NotANumber},
        Rejected{",500", ErrorKind::NotANumber}, Rejected{"1,", ErrorKind::NotANumber},
        Rejected{"1,234,56", ErrorKind::NotANumber}, Rejected{"1.234,5", ErrorKind::NotANumber},
        Rejected{"1e1,000", ErrorKind::NotANumber},
        // Beyond the double range.
        Rejected{"1e400", ErrorKind::Overflow}, Rejected{"-1e400", ErrorKind::Overflow},
        Rejected{"1.8e309", ErrorKind::Overflow}, Rejected{"0.001e312", ErrorKind::Overflow},
        Rejected{"1e99999999999999999999", ErrorKind::Overflow}),
    [](const auto& row) { return testing::LiteralRowName(row.param.text); });

TEST(ParseNumber, a_number_too_small_for_a_double_keeps_its_sign)
{
    const auto value = ParseNumber("-1e-400");
    ASSERT_TRUE(value.has_value());
    // This holds for 0.0 and -0.0 alike; the sign bit below tells them apart.
    EXPECT_EQ(*value, 0.0);
    EXPECT_TRUE(std::signbit(*value));
}

} // namespace
} // namespace pelorin
