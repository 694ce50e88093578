#include "touchstone/touchstone.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace pelorin::touchstone {
namespace {

using TouchstoneFile = pelorin::testing::ScratchFolder;

// A short a quarter wavelength down a line at 10 GHz, S11 = -exp(-2 j beta d):
// every phase round the circle, and magnitudes from near 0 to 1, across a
// sweep whose frequencies need all their digits.
std::vector<Sample> ShortedLine()
{
    std::vector<Sample> samples;
    for (int i = 0; i <= 40; ++i) {
        const double mhz = 9000.0 + 50.0 * i + 0.123456;
        const double turns = 2.0 * std::numbers::pi * mhz / 10000.0 * 0.5;
        const double loss = 0.02 + 0.97 * i / 40.0;
        samples.push_back({mhz, -loss * std::polar(1.0, -2.0 * turns)});
    }
    return samples;
}

TEST_F(TouchstoneFile, scikit_rf_reads_back_every_sample_and_comment)
{
    const std::vector<Sample> samples = ShortedLine();
    const std::vector<std::string> comments{
        "Pelorin 0.1.0: S11 of 8 slots in WR-90 at 10368 MHz",
        "source: the prediction\nreference plane: the centre of the slot nearest the feed"};
    {
        std::ofstream(PathOf("trace.s1p")) << OnePortFile(comments, samples);
        std::ofstream expected(PathOf("expected.txt"));
        expected << "! Pelorin 0.1.0: S11 of 8 slots in WR-90 at 10368 MHz\n"
                 << "! source: the prediction\n"
                 << "! reference plane: the centre of the slot nearest the feed\n";
        for (const Sample& s : samples) {
            expected << fmt::format("{:.17g} {:.17g} {:.17g}\n", s.mhz, s.s11.real(),
                                    s.s11.imag());
        }
    }
    const auto check = pelorin::testing::RunCommand(
        fmt::format("{} {}/check_touchstone.py {} {}", DEBIAN_PYTHON, TEST_SCRIPTS,
                    PathOf("trace.s1p"), PathOf("expected.txt")));
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST(Touchstone, opens_with_its_comments_and_the_option_line)
{
    const std::vector<std::string> comments{"one", "two\nthree"};
    const std::vector<Sample> samples{{10368.0, {0.5, -0.25}}};
    EXPECT_EQ(OnePortFile(comments, samples),
              "! one\n! two\n! three\n# MHz S RI R 50\n10368 0.5 -0.25\n");
}

} // namespace
} // namespace pelorin::touchstone
