#include "analysis/length_fit.h"
#include "analysis/match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pelorin::analysis {
namespace {

// Eight slots of WR-90 at an eighth of the power's offset, cut to `lengthMm`
// through the standard 1.27 mm wall.
ArrayModel EightCut(double lengthMm)
{
    const double spacing = 18.6859;
    ArrayModel model{22.86, 10.16, 10368.0, {}, SlotShape{lengthMm, 1.8686, 1.27}};
    for (int n = 0; n < 8; ++n) {
        model.slots.push_back({spacing / 2.0 + n * spacing, n % 2 == 0 ? 3.0993 : -3.0993});
    }
    return model;
}

// The model's own trace, as a measurement of slots of a known length.
std::vector<TraceSample> TraceOfSlots(double lengthMm, double fromMHz, double toMHz, int points)
{
    const GuideLine line = LineOf(EightCut(lengthMm));
    std::vector<TraceSample> trace;
    for (int i = 0; i < points; ++i) {
        const double mhz = fromMHz + (toMHz - fromMHz) * i / (points - 1);
        trace.push_back({mhz, SolveLine(line, mhz)->reflection});
    }
    return trace;
}

// A measurement that is the model's own trace of slots of some length: the
// fit, starting from slots cut otherwise, finds that length, with no
// residual to speak of, and says the trace crosses the resonance.
TEST(LengthFit, recovers_the_length_of_slots_the_trace_came_from)
{
    for (const double actual : {14.4676, 13.65, 14.1}) {
        const auto trace = TraceOfSlots(actual, 9850.0, 10890.0, 201);
        const auto fit = FitCommonLength(EightCut(14.0), trace);
        ASSERT_TRUE(fit.has_value());
        EXPECT_NEAR(fit->lengthMm, actual, 0.02) << actual;
        EXPECT_LT(fit->rmsResidual, 1e-3);
        EXPECT_TRUE(fit->Trusted());
        EXPECT_EQ(fit->pointsUsed, 201);
    }
}

// Slots far longer than the search reaches, or a trace that never reaches
// the match, are flagged rather than believed.
TEST(LengthFit, says_when_it_should_not_be_trusted)
{
    const auto far = FitCommonLength(EightCut(12.0), TraceOfSlots(14.4676, 9850.0, 10890.0, 101));
    ASSERT_TRUE(far.has_value());
    EXPECT_FALSE(far->Trusted()) << far->lengthMm << " mm, residual " << far->rmsResidual;

    // Only the band's upper edge, where |S11| falls all the way to the end.
    const auto edge = TraceOfSlots(13.65, 9600.0, 10000.0, 81);
    const auto fit = FitCommonLength(EightCut(13.65), edge);
    ASSERT_TRUE(fit.has_value());
    EXPECT_FALSE(fit->crossesResonance);
    EXPECT_FALSE(fit->Trusted());

    ArrayModel unknown = EightCut(14.0);
    unknown.cut.reset();
    EXPECT_FALSE(FitCommonLength(unknown, edge).has_value());
}

} // namespace
} // namespace pelorin::analysis
