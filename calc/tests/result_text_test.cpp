/*
 * Checks the texts made from numbers: the grouped two-decimal pattern of FormatNumber, the length
 * and frequency texts with their units, and ResultText, which picks the form for a field and adds
 * the quantity to an error. Huge values are also read back through ParseNumber, so the two must
 * agree on commas and lose no precision. One test swaps the global locale to show that it has no
 * influence.
 */
#include "calc/result_text.h"

#include "calc/parse_number.h"

#include "printing.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <locale>
#include <regex>
#include <string>

namespace pelorin {
namespace {

struct NumberCase {
    double value;
    const char* text;

    friend void PrintTo(const NumberCase& row, std::ostream* out)
    {
        *out << row.value << " as " << row.text;
    }
};

class FormatNumberCase : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumberCase, writes_the_pattern_with_two_decimals)
{
    EXPECT_EQ(FormatNumber(GetParam().value), GetParam().text) << GetParam().value;
}

// 0.125 is exact in binary and so a true tie, while 2.675 is stored a little below its decimal
// form and 0.005 a little above. 0x1p49 + 0.125 still fits a double exactly, but times 100 it
// would not, so rounding by scaling would miss the tie. 999.995 checks a carry that adds a digit
// and a comma.
INSTANTIATE_TEST_SUITE_P(
    Figures, FormatNumberCase,
    ::testing::Values(
        // The reference figures.
        NumberCase{45.72, "45.72"}, NumberCase{6561.6798, "6,561.68"}, NumberCase{30.0, "30.00"},
        NumberCase{1.9877690, "1.99"}, NumberCase{2.5968718, "2.60"}, NumberCase{-45.72, "-45.72"},
        // Exact ties round away from zero, as by hand.
        NumberCase{0.125, "0.13"}, NumberCase{-0.125, "-0.13"}, NumberCase{0.375, "0.38"},
        NumberCase{2.625, "2.63"}, NumberCase{-1234.875, "-1,234.88"},
        NumberCase{0x1p49 + 0.125, "562,949,953,421,312.13"},
        // Values that only look like ties lie a little below or above one.
        NumberCase{1.005, "1.00"}, NumberCase{2.675, "2.67"}, NumberCase{0.015, "0.01"},
        NumberCase{-0.005, "-0.01"},
        // Nothing that rounds to zero is shown with a sign.
        NumberCase{0.0, "0.00"}, NumberCase{-0.0, "0.00"}, NumberCase{-0.004, "0.00"},
        NumberCase{-1e-300, "0.00"}, NumberCase{5e-324, "0.00"},
        // Grouping at every size, never an exponent.
        NumberCase{999.995, "1,000.00"}, NumberCase{100000.0, "100,000.00"},
        NumberCase{1e20, "100,000,000,000,000,000,000.00"},
        NumberCase{-1234567.0, "-1,234,567.00"}),
    [](const auto& row) { return testing::RowName(row.param.value); });

TEST(FormatNumber, huge_values_are_written_out_in_full_and_read_back_exactly)
{
    // Doubles of this size are whole numbers, so the decimals must be .00; the first group may not
    // begin with 0.
    const std::regex pattern(R"(-?[1-9]\d{0,2}(,\d{3})*\.00)");
    for (const double value : {1e300, -1e300, DBL_MAX, 123456789012345678.0, 0x1p100}) {
        const std::string text = FormatNumber(value);
        EXPECT_TRUE(std::regex_match(text, pattern)) << text;
        const auto back = ParseNumber(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, value) << text;
    }
}

TEST(FormatLength, shows_millimetres_then_inches_from_the_unrounded_millimetres)
{
    EXPECT_EQ(FormatLength(45.72), "45.72mm  1.80in");
    EXPECT_EQ(FormatLength(30.0), "30.00mm  1.18in");
    EXPECT_EQ(FormatLength(1.9877690), "1.99mm  0.08in");
    EXPECT_EQ(FormatLength(-45.72), "-45.72mm  -1.80in");
    // 0.13 mm would be 0.0051 in, but 0.126 mm is 0.0049 in.
    EXPECT_EQ(FormatLength(0.126), "0.13mm  0.00in");
}

TEST(FormatFrequency, shows_gigahertz_as_grouped_megahertz)
{
    EXPECT_EQ(FormatFrequency(6.5616798), "6,561.68MHz");
    EXPECT_EQ(FormatFrequency(-6.5616798), "-6,561.68MHz");
    // DBL_MAX / 1000 GHz comes back to about 1.797e308 MHz, whose 309 digits make full groups
    // beginning with 179. DBL_MAX / 100 would give ten times the largest double.
    EXPECT_EQ(FormatFrequency(DBL_MAX / 1000.0)->substr(0, 4), "179,");
    EXPECT_EQ(FormatFrequency(DBL_MAX / 100.0), std::unexpected(ErrorKind::Overflow));
}

// A numpunct that writes as much of Europe does.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3, not the digit: groups of three, repeated to the left.
    std::string do_grouping() const override { return "\3"; }
};

TEST(ResultTexts, are_the_same_whatever_the_global_locale)
{
    // The locale takes ownership of the facet, so it needs no delete. The former locale is put
    // back at the end, and the checks between are EXPECTs because a failing ASSERT would return
    // before that.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_EQ(FormatFrequency(6.5616798), "6,561.68MHz");
    EXPECT_EQ(FormatLength(1234.56), "1,234.56mm  48.60in");
    EXPECT_EQ(ParseNumber("1,234.5"), 1234.5);
    EXPECT_EQ(ParseNumber("0,9"), std::unexpected(ErrorKind::NotANumber));
    std::locale::global(previous);
}

TEST(ResultText, names_the_quantity_of_its_field_when_formatting_fails)
{
    const auto text = ResultText(ResultField::CutoffFrequency, DBL_MAX);
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error(), (CalculationError{ErrorKind::Overflow, Quantity::CutoffFrequency}));
    EXPECT_EQ(ResultText(ResultField::SlotOffset, 2.5006077), "2.50mm  0.10in");
    EXPECT_EQ(ResultText(ResultField::CutoffFrequency, 3.1546), "3,154.60MHz");
}

} // namespace
} // namespace pelorin
