#include "analysis/matched_length.h"

#include "design_chain.h"
#include "slot/admittance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pelorin::analysis {
namespace {

// The design chain's array of `slots` WR-90 slots at 10368 MHz, cut
// through the standard 1.27 mm wall, coupled outside the guide or not.
ArrayModel WrNinety(const char* slots, bool coupled)
{
    auto model = testing::ModelFor({slots, "0.9", "0.4", "10368"});
    EXPECT_TRUE(model.has_value());
    model->cut = SlotShape{14.4676, 1.8686, 1.27};
    model->coupling = coupled;
    return *model;
}

double VswrCut(ArrayModel model, double lengthMm)
{
    model.cut->lengthMm = lengthMm;
    return VswrAtDesign(model).value_or(INFINITY);
}

// The length found is the least VSWR at the design frequency: no length on
// a fine grid around it does better, coupled or not.
TEST(MatchedLength, no_common_length_matches_better)
{
    for (const auto& [slots, coupled] : {std::pair{"8", false}, std::pair{"8", true},
                                         std::pair{"16", true}, std::pair{"3", true}}) {
        const ArrayModel model = WrNinety(slots, coupled);
        const auto found = BestMatchedLength(model, 13.65);
        ASSERT_TRUE(found.has_value()) << slots << " coupled " << coupled;
        EXPECT_NEAR(found->vswr, VswrCut(model, found->lengthMm), 1e-9);
        for (double mm = 13.0; mm <= 14.5; mm += 0.01) {
            EXPECT_GE(VswrCut(model, mm), found->vswr - 1e-6)
                << slots << " slots, coupled " << coupled << ": " << mm << " mm";
        }
    }
}

// Alone, slots spaced half a guide wavelength match where each one's
// susceptance vanishes: at the slot model's own resonant length. Coupled,
// their neighbours' fields make them resonate longer.
TEST(MatchedLength, uncoupled_is_the_resonant_length_and_coupling_lengthens_it)
{
    const auto resonant = slot::ResonantLengthMm({22.86, 10.16}, 1.8686, 3.0993, 1.27, 10368.0);
    ASSERT_TRUE(resonant.has_value());
    const auto alone = BestMatchedLength(WrNinety("8", false), 13.0);
    const auto coupled = BestMatchedLength(WrNinety("8", true), 13.0);
    ASSERT_TRUE(alone && coupled);
    EXPECT_NEAR(alone->lengthMm, *resonant, 0.01);
    EXPECT_LT(alone->vswr, 1.02);
    EXPECT_GT(coupled->lengthMm, alone->lengthMm + 0.1);
    EXPECT_LT(coupled->vswr, 1.1);
}

// Without a cut there is no length to choose; a start so far off that no
// length within the search's reach comes near a match finds none.
TEST(MatchedLength, none_without_a_cut_or_a_match_within_reach)
{
    ArrayModel uncut = WrNinety("8", false);
    uncut.cut.reset();
    EXPECT_FALSE(BestMatchedLength(uncut, 13.65).has_value());
    EXPECT_FALSE(BestMatchedLength(WrNinety("8", false), 9.0).has_value());
}

} // namespace
} // namespace pelorin::analysis
