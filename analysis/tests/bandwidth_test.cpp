#include "analysis/bandwidth.h"
#include "designs.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace pelorin::analysis {
namespace {

using testing::kDesigns;
using testing::Laid;
using testing::NamedDesign;

double VswrAt(const GuideLine& line, double mhz)
{
    return MatchAt(line, mhz).value().vswr;
}

class BandOfDesign : public ::testing::TestWithParam<NamedDesign> {};

// Each edge is a crossing bracketed to 0.01 MHz, and nothing between the
// edges reaches the threshold.
TEST_P(BandOfDesign, is_the_contiguous_range_below_the_threshold_around_the_design_frequency)
{
    const ArrayModel model = Laid(GetParam().texts);
    const GuideLine line = LineOf(model);
    const double f0 = model.designFrequencyMHz;
    for (double threshold : {2.0, 1.5}) {
        const std::optional<Band> band = FindBand(line, f0, threshold);
        ASSERT_TRUE(band.has_value()) << threshold;
        EXPECT_FALSE(band->low.atSearchLimit || band->high.atSearchLimit);
        EXPECT_LT(band->low.mhz, f0);
        EXPECT_GT(band->high.mhz, f0);
        const double half = kBandEdgeToleranceMHz / 2.0;
        EXPECT_LT(VswrAt(line, band->low.mhz + half), threshold);
        EXPECT_GE(VswrAt(line, band->low.mhz - half), threshold);
        EXPECT_LT(VswrAt(line, band->high.mhz - half), threshold);
        EXPECT_GE(VswrAt(line, band->high.mhz + half), threshold);
        for (int i = 1; i < 400; ++i) {
            const double f = band->low.mhz + half + (band->WidthMHz() - 2 * half) * i / 400.0;
            ASSERT_LT(VswrAt(line, f), threshold) << f << " MHz, VSWR " << threshold;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, BandOfDesign, ::testing::ValuesIn(kDesigns),
                         pelorin::testing::ByDescription{});

TEST(Band, is_absent_when_the_design_frequency_itself_is_not_below_the_threshold)
{
    ArrayModel model = testing::Wr90(8);
    for (SlotSite& slot : model.slots) {
        slot.offsetMm *= 2.0; // about four times the conductance: VSWR near 4
    }
    const GuideLine line = LineOf(model);
    ASSERT_GT(VswrAt(line, model.designFrequencyMHz), 2.0);
    EXPECT_FALSE(FindBand(line, model.designFrequencyMHz, 2.0).has_value());
    EXPECT_FALSE(FindBand(line, model.designFrequencyMHz, 1.5).has_value());
}

// A threshold no frequency above the design reaches runs the band to the end
// of the search, which the edge says rather than pass for a crossing.
TEST(Band, says_when_it_reaches_the_end_of_the_search)
{
    const ArrayModel model = testing::Wr90(8);
    const double f0 = model.designFrequencyMHz;
    const std::optional<Band> band = FindBand(LineOf(model), f0, 1000.0);
    ASSERT_TRUE(band.has_value());
    EXPECT_TRUE(band->high.atSearchLimit);
    EXPECT_DOUBLE_EQ(band->high.mhz, f0 * (1.0 + kBandSearchFraction));
    EXPECT_GT(band->low.mhz, 300.0 / (2.0 * 22.86) * 1000.0); // above cutoff
}

} // namespace
} // namespace pelorin::analysis
