#include "drawing/figures.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <string>

namespace pelorin::drawing {
namespace {

struct FigureCase {
    const char* name;
    double mm;
    const char* millimetres;
    const char* inches;
    friend void PrintTo(const FigureCase& row, std::ostream* out) { *out << row.name; }
};

class Figures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(Figures, round_to_machinists_precision)
{
    EXPECT_EQ(FormatMm(GetParam().mm), GetParam().millimetres);
    EXPECT_EQ(FormatIn(GetParam().mm), GetParam().inches);
}

// Ties are values whose exact binary value lies halfway: 0.125 mm, and
// 1/16 in = 25.4 / 16 mm exactly (dividing it by 25.4 gives 0.0625 exactly).
INSTANTIATE_TEST_SUITE_P(
    Table, Figures,
    ::testing::Values(FigureCase{"plain", 12.345678, "12.35", "0.486"},
                      FigureCase{"one_inch", 25.4, "25.40", "1.000"},
                      FigureCase{"exact_tie_rounds_away_from_zero", 0.125, "0.13", "0.005"},
                      FigureCase{"negative_tie_rounds_away_from_zero", -0.375, "-0.38", "-0.015"},
                      FigureCase{"sixteenth_inch_tie", 25.4 / 16.0, "1.59", "0.063"},
                      // 2.675 is stored a hair below the tie, so it rounds down.
                      FigureCase{"just_below_a_tie", 2.675, "2.67", "0.105"},
                      FigureCase{"tiny_negative_has_no_minus", -0.001, "0.00", "0.000"},
                      FigureCase{"negative_zero", -0.0, "0.00", "0.000"},
                      FigureCase{"no_grouping", 1234567.891, "1234567.89", "48605.035"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FiguresAreNeverInfinityOrNan, they_say_not_a_number)
{
    for (const double value :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(FormatMm(value), "(not a number)");
        EXPECT_EQ(FormatIn(value), "(not a number)");
    }
}

// A decimal comma in the global locale must not reach the figures.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(FiguresWhateverTheLocale, keep_a_full_stop_and_no_grouping)
{
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string mm = FormatMm(1234.5);
    const std::string in = FormatIn(1234.5);
    std::locale::global(previous);
    EXPECT_EQ(mm, "1234.50");
    EXPECT_EQ(in, "48.602");
}

} // namespace
} // namespace pelorin::drawing
