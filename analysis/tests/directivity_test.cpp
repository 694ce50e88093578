#include "analysis/analysis.h"
#include "analysis/directivity.h"
#include "analysis/pattern.h"
#include "designs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace pelorin::analysis {
namespace {

// A half-wave dipole's 2.15 dBi, doubled by radiating into half the space:
// 10 log10(2 * 4 / 2.43767) with 2.43767 = gamma + ln(2 pi) - Ci(2 pi).
TEST(Directivity, a_single_half_wave_slot_has_5_16_dbi_wherever_it_is)
{
    const double closedForm = 10.0 * std::log10(8.0 / 2.4376716);
    EXPECT_NEAR(closedForm, 5.16, 0.005);
    for (double centre : {0.0, 14.0, 400.0}) {
        const std::vector<Radiator> one{{centre, {0.0, 2.0}}};
        const ArrayPattern pattern(one, 28.9);
        const auto dbi = DirectivityDbi(pattern, AnalysePattern(pattern).peakPower);
        ASSERT_TRUE(dbi.has_value());
        EXPECT_NEAR(*dbi, closedForm, 0.001) << centre;
    }
}

// Half a wavelength apart, in-phase isotropic radiators do not couple power:
// the pattern's integral is the sum of each one's, so doubling a long array
// doubles its directivity, to within the slot element's small effect.
TEST(Directivity, doubling_a_long_broadside_array_adds_three_db)
{
    const auto uniform = [](int count) {
        std::vector<Radiator> radiators;
        for (int n = 0; n < count; ++n) {
            radiators.push_back({15.0 * n, 1.0});
        }
        return radiators;
    };
    const auto dbi = [](const std::vector<Radiator>& radiators) {
        const ArrayPattern pattern(radiators, 30.0);
        return DirectivityDbi(pattern, AnalysePattern(pattern).peakPower).value_or(NAN);
    };
    EXPECT_NEAR(dbi(uniform(400)) - dbi(uniform(200)), 10.0 * std::log10(2.0), 0.01);
}

// The figure the full-wave comparison quotes for this model.
TEST(Directivity, eight_slots_of_wr90_have_about_13_3_dbi)
{
    const auto analysis = Analyse(testing::Wr90(8), {{}, {0.0, 1, 1}});
    ASSERT_TRUE(analysis.has_value());
    ASSERT_TRUE(analysis->directivityDbi.has_value());
    EXPECT_NEAR(*analysis->directivityDbi, 13.3, 0.05);
}

TEST(Directivity, is_empty_when_nothing_radiates)
{
    const std::vector<Radiator> silent{{10.0, 0.0}};
    const ArrayPattern pattern(silent, 30.0);
    EXPECT_FALSE(DirectivityDbi(pattern, 0.0).has_value());
}

} // namespace
} // namespace pelorin::analysis
