#include "design/modes.h"

#include "calculated.h"
#include "published_guides.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace pelorin::design {
namespace {

using testing::Calculate;
using testing::PublishedGuide;
using testing::Typed;

// GHz from a wavelength in mm, light speed taken as 3e8 m/s as the design takes it.
double Ghz(double wavelengthMm)
{
    return 300.0 / wavelengthMm;
}

class GuideModes : public ::testing::TestWithParam<PublishedGuide> {};

// TE_mn cuts off where its wavelength is 2 / sqrt((m/a)^2 + (n/b)^2): TE10
// at c/2a, TE20 at c/a and TE01 at c/2b. Designed at 1.5 times TE10's cutoff.
TEST_P(GuideModes, cut_off_at_c_over_2a_c_over_a_and_c_over_2b)
{
    const PublishedGuide& guide = GetParam();
    const double a = guide.wideInches * 25.4;
    const double b = guide.narrowInches * 25.4;
    const double designGHz = 1.5 * Ghz(2.0 * a);
    const auto calculation = Calculate(
        {"10", Typed(guide.wideInches), Typed(guide.narrowInches), Typed(designGHz * 1000.0)});
    const DesignValues& values = calculation.values;
    ASSERT_TRUE(values.Get(Quantity::CutoffFrequency).has_value());
    EXPECT_NEAR(*values.Get(Quantity::CutoffFrequency), Ghz(2.0 * a), 1e-12 * Ghz(2.0 * a));
    const std::optional<double> te20 = Te20CutoffGHz(values);
    const std::optional<double> te01 = Te01CutoffGHz(values);
    const std::optional<double> operating = OperatingGHz(values);
    ASSERT_TRUE(te20 && te01 && operating);
    EXPECT_NEAR(*te20, Ghz(a), 1e-12 * Ghz(a));
    EXPECT_NEAR(*te01, Ghz(2.0 * b), 1e-12 * Ghz(2.0 * b));
    EXPECT_NEAR(*operating, designGHz, 1e-12 * designGHz);
}

// No standard guide is more than half as tall as it is wide, so in each
// the first mode above the dominant one is TE20 (TE01 ties it in the
// half-height guides).
TEST_P(GuideModes, have_te20_as_the_next_mode)
{
    const PublishedGuide& guide = GetParam();
    const auto calculation =
        Calculate({"10", Typed(guide.wideInches), Typed(guide.narrowInches), ""});
    const std::optional<double> te20 = Te20CutoffGHz(calculation.values);
    const std::optional<double> te01 = Te01CutoffGHz(calculation.values);
    ASSERT_TRUE(te20 && te01);
    EXPECT_GE(*te01, *te20 * (1.0 - 1e-12));
}

INSTANTIATE_TEST_SUITE_P(Eia, GuideModes, ::testing::ValuesIn(testing::kPublishedGuides),
                         testing::ByGuideName{});

struct Signs {
    const char* description;
    testing::DesignTexts design;

    friend void PrintTo(const Signs& row, std::ostream* out) { *out << row.description; }
};

class ModesOfNegativeInputs : public ::testing::TestWithParam<Signs> {};

// The window takes negative inputs, and a mode must not vanish behind a sign:
// the cutoffs and the frequency are those of the WR-90 design at 10 GHz.
TEST_P(ModesOfNegativeInputs, are_those_of_the_positive_design)
{
    const auto calculation = Calculate(GetParam().design);
    const DesignValues& values = calculation.values;
    const double a = 0.9 * 25.4;
    const double b = 0.4 * 25.4;
    ASSERT_TRUE(Te20CutoffGHz(values) && Te01CutoffGHz(values) && OperatingGHz(values));
    EXPECT_NEAR(*Te20CutoffGHz(values), Ghz(a), 1e-12);
    EXPECT_NEAR(*Te01CutoffGHz(values), Ghz(2.0 * b), 1e-12);
    EXPECT_NEAR(*OperatingGHz(values), 10.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ModesOfNegativeInputs,
    ::testing::Values(Signs{"negative wide", {"10", "-0.9", "0.4", "10000"}},
                      Signs{"negative narrow", {"10", "0.9", "-0.4", "10000"}},
                      Signs{"negative frequency", {"10", "0.9", "0.4", "-10000"}},
                      Signs{"every input negative", {"-10", "-0.9", "-0.4", "-10000"}}),
    pelorin::testing::ByDescription{});

struct Reached {
    const char* description;
    testing::DesignTexts design;
    bool te20Known;
    bool te01Known;
    bool operatingKnown;

    friend void PrintTo(const Reached& row, std::ostream* out) { *out << row.description; }
};

class ModesOfAnUnfinishedDesign : public ::testing::TestWithParam<Reached> {};

// Each figure needs only the steps before it: TE20 the cutoff, which needs
// both dimensions read, TE01 the narrow dimension, the frequency its input.
TEST_P(ModesOfAnUnfinishedDesign, are_known_only_as_far_as_the_calculation_got)
{
    const Reached& row = GetParam();
    const auto calculation = Calculate(row.design);
    EXPECT_FALSE(calculation.outcome.has_value());
    EXPECT_EQ(Te20CutoffGHz(calculation.values).has_value(), row.te20Known);
    EXPECT_EQ(Te01CutoffGHz(calculation.values).has_value(), row.te01Known);
    EXPECT_EQ(OperatingGHz(calculation.values).has_value(), row.operatingKnown);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ModesOfAnUnfinishedDesign,
    ::testing::Values(Reached{"nothing typed", {"", "", "", ""}, false, false, false},
                      Reached{"narrow empty", {"10", "0.9", "", "10000"}, false, false, false},
                      Reached{"frequency empty", {"10", "0.9", "0.4", ""}, true, true, false},
                      Reached{"slot count empty", {"", "0.9", "0.4", "10000"}, true, true, true}),
    pelorin::testing::ByDescription{});

} // namespace
} // namespace pelorin::design
