#include "analysis/analysis.h"
#include "analysis/gain.h"
#include "designs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pelorin::analysis {
namespace {

// The textbook figure: WR-90 in copper at 10 GHz loses 0.108 dB a metre
// (0.0125 Np/m); the loss falls with the square root of the conductivity.
TEST(Gain, the_te10_attenuation_is_the_textbook_figure)
{
    const auto copper = Te10AttenuationNpPerM(22.86, 10.16, 10000.0, kCopperSPerM);
    ASSERT_TRUE(copper.has_value());
    EXPECT_NEAR(*copper, 0.0125, 0.0002);
    const auto brass = Te10AttenuationNpPerM(22.86, 10.16, 10000.0, kCopperSPerM / 4.0);
    EXPECT_NEAR(*brass / *copper, 2.0, 1e-12);
    EXPECT_FALSE(Te10AttenuationNpPerM(22.86, 10.16, 6000.0, kCopperSPerM).has_value());
}

// Gain is the directivity less the mismatch loss, -10 log10(1 - |G|^2), and
// the walls' loss, which for equal shares comes to about the attenuation over
// half the array's length.
TEST(Gain, is_directivity_less_mismatch_and_wall_loss)
{
    ArrayModel model = testing::Wr90(100);
    model.cut = SlotShape{14.4676, 1.8686, 1.27};
    const auto a = Analyse(model, {{}, {0.0, 1, 1}});
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(a->gain && a->directivityDbi);
    const double r = a->design.reflection;
    EXPECT_NEAR(a->gain->mismatchLossDb, -10.0 * std::log10(1.0 - r * r), 1e-9);
    const double length = (model.slots.back().centreMm - model.slots.front().centreMm) * 1e-3;
    const double perMetre = a->gain->attenuationDbPerM;
    EXPECT_NEAR(a->gain->wallLossDb, perMetre * length / 2.0, 0.3 * perMetre * length / 2.0);
    EXPECT_NEAR(a->gain->gainDbi,
                *a->directivityDbi - a->gain->mismatchLossDb - a->gain->wallLossDb, 1e-12);
}

} // namespace
} // namespace pelorin::analysis
