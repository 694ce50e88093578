/*
 * Checks the design formulas against reference figures, against each other and at the edges of
 * their ranges. Quantities runs the whole chain for one design, feeding each result to the
 * formulas that need it, and the tests of whole designs read from the map it returns. OffsetAngle
 * is also called alone, with sine-squared values where it must succeed and others where it must
 * fail.
 */
#include "calc/design.h"

#include "printing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace pelorin {
namespace {

// Every quantity of one design, chained as a calculation chains them.
std::map<Quantity, double> Quantities(const DesignInputs& in)
{
    std::map<Quantity, double> q;
    // A failed step is recorded as a test failure but does not stop the chain: NaN takes the place
    // of its value, so the later formulas still have a number to work on.
    auto keep = [&q](Quantity name, const Expected<double>& value) {
        EXPECT_TRUE(value.has_value()) << Name(name);
        q[name] = value.value_or(NAN);
        return q[name];
    };
    const double wide = keep(Quantity::WideMm, WideMm(in.WideInches));
    const double narrow = keep(Quantity::NarrowMm, NarrowMm(in.NarrowInches));
    const double cutoff = keep(Quantity::CutoffWavelength, CutoffWavelength(wide));
    keep(Quantity::CutoffFrequency, CutoffFrequency(cutoff));
    const double free = keep(Quantity::FreeSpaceWavelength, FreeSpaceWavelength(in.FrequencyMHz));
    const double guide = keep(Quantity::GuideWavelength, GuideWavelength(free, cutoff));
    const double share = keep(Quantity::SlotConductance, SlotConductance(in.SlotCount));
    const double cosine = keep(Quantity::CosineFactor, CosineFactor(free, guide));
    const double factor =
        keep(Quantity::ConductanceFactor, ConductanceFactor(guide, free, wide, narrow, cosine));
    const double sine = keep(Quantity::SineSquared, SineSquared(share, factor));
    const double angle = keep(Quantity::OffsetAngle, OffsetAngle(sine));
    keep(Quantity::SlotOffset, SlotOffset(wide, angle));
    keep(Quantity::SlotLength, SlotLength(free));
    const double spacing = keep(Quantity::SlotSpacing, SlotSpacing(guide));
    keep(Quantity::SlotWidth, SlotWidth(guide));
    keep(Quantity::EndPlateDistance, EndPlateDistance(spacing));
    return q;
}

// A reference figure is right to every digit it shows.
double HalfLastDigit(const std::string& figure)
{
    // The digits after the point set the tolerance: "39.755379" has six, which gives 0.5e-6, and a
    // figure without a point gives 0.5.
    const auto point = figure.find('.');
    const auto decimals = point == std::string::npos ? 0 : figure.size() - point - 1;
    return 0.5 * std::pow(10.0, -static_cast<double>(decimals));
}

constexpr DesignInputs kXBand{10.0, 0.9, 0.4, 10000.0};

TEST(Design, x_band_design_matches_the_reference_figures)
{
    const auto q = Quantities(kXBand);
    // Kept as text, because a double would lose the trailing zeros from which HalfLastDigit takes
    // the tolerance: "30.000000" is checked to 0.5e-6.
    const std::map<Quantity, std::string> reference{
        {Quantity::WideMm, "22.860000"},
        {Quantity::NarrowMm, "10.160000"},
        {Quantity::CutoffWavelength, "45.720000"},
        {Quantity::CutoffFrequency, "6.5616798"},
        {Quantity::FreeSpaceWavelength, "30.000000"},
        {Quantity::GuideWavelength, "39.755379"},
        {Quantity::SlotConductance, "0.10000000"},
        {Quantity::CosineFactor, "0.1413588"},
        {Quantity::ConductanceFactor, "0.8808995"},
        {Quantity::SineSquared, "0.1135203"},
        {Quantity::OffsetAngle, "0.34365197"},
        {Quantity::SlotOffset, "2.5006077"},
        {Quantity::SlotLength, "15.000000"},
        {Quantity::SlotSpacing, "19.877690"},
        {Quantity::SlotWidth, "1.9877690"},
        {Quantity::EndPlateDistance, "9.9388449"},
    };
    for (const auto& [name, figure] : reference) {
        EXPECT_NEAR(q.at(name), std::stod(figure), HalfLastDigit(figure)) << Name(name);
    }
}

TEST(Design, offset_angle_is_the_arcsine_of_the_root_of_sine_squared)
{
    // The values run from 0 to just under 1, because at 1 itself OffsetAngle reports a division by
    // zero.
    for (const double s : {0.0, 1e-300, 0.1135203, 0.37, 0.5, 0.999999}) {
        const auto angle = OffsetAngle(s);
        ASSERT_TRUE(angle.has_value()) << s;
        EXPECT_NEAR(*angle, std::asin(std::sqrt(s)), 1e-12) << s;
    }
}

TEST(Design, c_band_design_matches_the_reference_figures)
{
    const auto q = Quantities({8.0, 1.872, 0.872, 5800.0});
    EXPECT_NEAR(q.at(Quantity::CutoffWavelength), 95.0976, 1e-9);
    EXPECT_NEAR(q.at(Quantity::GuideWavelength), 61.639001, 1e-6);
}

TEST(Design, a_fractional_slot_count_is_used_unrounded)
{
    // 1 / 2.5 is 0.4, while a count rounded to 2 or 3 would give 0.5 or 0.333.
    EXPECT_EQ(Quantities({2.5, 0.9, 0.4, 10000.0}).at(Quantity::SlotConductance), 0.4);
}

TEST(Design, two_negative_inputs_give_the_offset_of_the_positive_design)
{
    const auto positive = Quantities(kXBand);
    // The slot count makes the share negative and the frequency makes the free-space wavelength
    // negative, so the conductance factor changes sign too. Their quotient, the sine squared, is
    // then positive again, and since a change of sign costs no rounding the offsets can be
    // compared exactly.
    const auto negative = Quantities({-10.0, 0.9, 0.4, -10000.0});
    EXPECT_EQ(negative.at(Quantity::FreeSpaceWavelength), -30.0);
    EXPECT_EQ(negative.at(Quantity::SlotOffset), positive.at(Quantity::SlotOffset));
}

// The offset exists to give each slot its share 1/N of the conductance
// (Stevenson): check that the computed offset really does, with true pi.
TEST(Design, every_slot_takes_its_share_of_the_conductance)
{
    for (const DesignInputs& design :
         {kXBand, DesignInputs{8.0, 1.872, 0.872, 5800.0}, DesignInputs{2.5, 0.9, 0.4, 10000.0},
          DesignInputs{16.0, 2.84, 1.34, 3000.0}, DesignInputs{40.0, 0.622, 0.311, 15000.0}}) {
        const auto q = Quantities(design);
        // Works back from millimetres to the angle, pi * 2.5006077 / 22.86 = 0.34365 for the X
        // band. Its sine squared is 0.11352, and times the factor 0.8808995 that is 0.1, the share
        // of one slot in ten.
        const double sine =
            std::sin(std::numbers::pi * q.at(Quantity::SlotOffset) / q.at(Quantity::WideMm));
        EXPECT_NEAR(q.at(Quantity::ConductanceFactor) * sine * sine, 1.0 / design.SlotCount, 1e-5)
            << design.SlotCount << " slots at " << design.FrequencyMHz << " MHz";
    }
}

TEST(Design, offset_angle_fails_where_no_offset_can_give_the_share)
{
    // Some values lie just outside the range 0 to 1, others well outside it: 1.0000000000000002 is
    // the next double above 1, and 1.1352032 is what a single slot needs in the X-band design, 1 /
    // 0.8808995.
    const std::pair<double, ErrorKind> cases[] = {
        {-1e-300, ErrorKind::InvalidArgument}, // odd number of negative inputs
        {-0.11, ErrorKind::InvalidArgument},
        {1.0000000000000002, ErrorKind::InvalidArgument}, // too few slots
        {1.1352032, ErrorKind::InvalidArgument},
        {1.0, ErrorKind::DivisionByZero},
    };
    for (const auto& [sine, kind] : cases) {
        const auto angle = OffsetAngle(sine);
        ASSERT_FALSE(angle.has_value()) << sine;
        EXPECT_EQ(angle.error(), (CalculationError{kind, Quantity::OffsetAngle})) << sine;
    }
}

} // namespace
} // namespace pelorin
