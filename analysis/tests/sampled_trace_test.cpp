#include "analysis/sampled_trace.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelorin::analysis {
namespace {

std::vector<TraceSample> At(std::vector<double> mhz)
{
    std::vector<TraceSample> samples;
    for (const double f : mhz) {
        samples.push_back({f, {0.2, 0.1}});
    }
    return samples;
}

// A figure at a frequency is read only where samples stand either side of
// it, a few of the trace's steps apart at most; one sample on it will do.
TEST(SampledTrace, covers_a_frequency_only_between_close_samples)
{
    const struct {
        std::vector<double> mhz;
        bool covers;
    } cases[] = {
        {{10300, 10310, 10320, 10330, 10340, 10350, 10360, 10370, 10380}, true},
        {{10368}, true},
        {{10000, 10010, 10020, 10030, 11000}, false}, // a gap of 97 steps across it
        {{10300, 10330, 10340, 10350, 10380}, true},  // a gap of three steps
        {{1000, 1001, 1002}, false},                  // wholly below
        {{10400, 10401, 10402}, false},               // wholly above
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Covers(At(c.mhz), 10368.0), c.covers) << c.mhz.front() << " to " << c.mhz.back();
        EXPECT_EQ(TraceOf(At(c.mhz), 10368.0).coversDesign, c.covers);
    }
}

} // namespace
} // namespace pelorin::analysis
