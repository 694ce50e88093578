#include "analysis/length_fit.h"
#include "analysis/match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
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

// The model's own clean trace of slots of a known length, over a window of
// 300 MHz near the design frequency, comes back to that length and is
// trusted, whatever the cut the fit is told of: the valley on the far side
// of the resonance, which fits less well, is never taken for it.
TEST(LengthFit, a_clean_window_of_300_mhz_comes_back_to_its_length)
{
    for (const double low : {10150.0, 10300.0, 10218.0}) {
        for (const double actual : {13.8, 14.05}) {
            const auto trace = TraceOfSlots(actual, low, low + 300.0, 301);
            for (const double told : {actual, 13.65}) {
                const auto fit = FitCommonLength(EightCut(told), trace);
                ASSERT_TRUE(fit.has_value());
                EXPECT_NEAR(fit->lengthMm, actual, 0.05) << low << " MHz, " << actual << " mm";
                EXPECT_TRUE(fit->Trusted())
                    << low << " MHz, " << actual << " mm: doubt " << static_cast<int>(fit->doubt);
            }
        }
    }
}

// |S11| with a relative and an absolute error, as a noisy analyser gives it.
std::vector<TraceSample> Noisy(std::vector<TraceSample> trace, double share, unsigned seed)
{
    std::uint64_t state = seed;
    const auto uniform = [&state] { // -1 to 1, a fixed sequence
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    };
    for (TraceSample& s : trace) {
        s.s11 = s.s11 * (1.0 + share * uniform()) +
                std::complex<double>(share * uniform(), share * uniform());
    }
    return trace;
}

// Traces that cannot fix the length say why, and are not trusted.
TEST(LengthFit, a_trace_that_cannot_fix_the_length_says_why)
{
    std::vector<TraceSample> flat;
    for (int i = 0; i < 200; ++i) {
        flat.push_back({10200.0 + 2.0 * i, {0.3 + 0.001 * std::sin(i), 0.0}});
    }
    const struct {
        const char* what;
        std::vector<TraceSample> trace;
        FitDoubt doubt;
    } cases[] = {
        {"16 MHz with 1 % noise", Noisy(TraceOfSlots(14.05, 10360.0, 10376.0, 17), 0.01, 7),
         FitDoubt::Flat},
        {"30 MHz with 1 % noise, which the far side's length fits almost as well",
         Noisy(TraceOfSlots(14.05, 10353.0, 10383.0, 61), 0.01, 1), FitDoubt::Rival},
        {"flat", flat, FitDoubt::Flat},
        {"far above the design frequency", TraceOfSlots(14.05, 11500.0, 11800.0, 101),
         FitDoubt::FarFromDesign},
    };
    for (const auto& c : cases) {
        const auto fit = FitCommonLength(EightCut(13.65), c.trace);
        ASSERT_TRUE(fit.has_value()) << c.what;
        EXPECT_FALSE(fit->Trusted()) << c.what;
        EXPECT_EQ(fit->doubt, c.doubt) << c.what << ": " << static_cast<int>(fit->doubt);
    }
    // Whatever the window and the noise, a fit that is trusted is right:
    // within the machining tolerance of the slots the trace came from.
    for (const double width : {16.0, 60.0, 300.0}) {
        for (const double share : {0.01, 0.03}) {
            for (const unsigned seed : {2U}) {
                const auto trace =
                    Noisy(TraceOfSlots(14.05, 10368.0 - width / 2.0, 10368.0 + width / 2.0, 61),
                          share, seed);
                const auto fit = FitCommonLength(EightCut(13.65), trace);
                ASSERT_TRUE(fit.has_value());
                if (fit->Trusted()) {
                    EXPECT_NEAR(fit->lengthMm, 14.05, 0.05)
                        << width << " MHz, noise " << share << ", seed " << seed;
                }
            }
        }
    }
    // Noise of 1 % over 300 MHz still fixes the length.
    const auto noisy = FitCommonLength(EightCut(14.05),
                                       Noisy(TraceOfSlots(14.05, 10218.0, 10518.0, 301), 0.01, 3));
    ASSERT_TRUE(noisy.has_value());
    EXPECT_NEAR(noisy->lengthMm, 14.05, 0.05);
    EXPECT_TRUE(noisy->Trusted()) << static_cast<int>(noisy->doubt) << " loose " << noisy->looseMm;
}

} // namespace
} // namespace pelorin::analysis
