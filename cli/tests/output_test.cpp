#include "run_cli.h"

#include "calc/run_calculate.h"
#include "calc/text_fields.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pelorin::cli {
namespace {

using testing::RunCli;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What the window would show: the texts RunCalculate writes, in order.
std::vector<std::string> WindowTexts(const std::vector<std::string>& design)
{
    TextFields fields({design[0], design[1], design[2], design[3]});
    (void)RunCalculate(fields);
    std::vector<std::string> texts;
    for (const auto& written : fields.Written()) {
        texts.push_back(written.second);
    }
    return texts;
}

class SameTextsAsTheWindow : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(SameTextsAsTheWindow, one_named_line_per_result_in_the_window_order)
{
    const auto& design = GetParam();
    const auto run = RunCli(
        {"--slots", design[0], "--wide", design[1], "--narrow", design[2], "--freq", design[3]});
    const auto expected = WindowTexts(design);
    // The window's lines, without the one under the slot length that says
    // what would be cut.
    std::vector<std::string> lines;
    for (const std::string& line : Lines(run.out)) {
        if (!line.starts_with("Slot length cut:")) {
            lines.push_back(line);
        }
    }
    ASSERT_EQ(lines.size(), expected.size()) << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        ASSERT_NE(colon, std::string::npos) << lines[i];
        EXPECT_GT(colon, 0u) << "each line is named: " << lines[i];
        const std::string text = lines[i].substr(lines[i].find_first_not_of(' ', colon + 1));
        EXPECT_EQ(text, expected[i]) << lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, SameTextsAsTheWindow,
                         ::testing::Values(std::vector<std::string>{"10", "0.9", "0.4", "10000"},
                                           std::vector<std::string>{"8", "1.872", "0.872", "5800"},
                                           std::vector<std::string>{"2.5", "0.9", "0.4", "10000"},
                                           std::vector<std::string>{"-10", "0.9", "0.4", "-10000"},
                                           std::vector<std::string>{"16", "2.84", "1.34", "3,000"}),
                         [](const auto& row) {
                             const auto& d = row.param;
                             return pelorin::testing::RowName(d[0] + " slots " + d[1] + " x " +
                                                              d[2] + " in at " + d[3] + " MHz");
                         });

TEST(CommandLine, prints_a_complete_design_and_succeeds)
{
    const auto run =
        RunCli({"--slots", "10", "--wide", "0.9", "--narrow", "0.4", "--freq", "10000"});
    EXPECT_EQ(run.status, kExitSuccess);
    EXPECT_EQ(Lines(run.out).front().substr(0, 18), "Cutoff wavelength:");
    EXPECT_NE(run.out.find("6,561.68MHz"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(CommandLine, a_failing_design_prints_what_it_reached_then_the_window_message)
{
    const auto run =
        RunCli({"--slots", "1", "--wide", "0.9", "--narrow", "0.4", "--freq", "10000"});
    EXPECT_EQ(run.status, kExitCalculationFailed);
    EXPECT_EQ(Lines(run.out).size(), 4u) << run.out;
    EXPECT_NE(run.err.find("too few slots"), std::string::npos) << run.err;
}

TEST(CommandLine, bad_usage_exits_with_status_2_and_says_why)
{
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--slots", "10", "--freq", "10000"}, "--wide and --narrow"},
        {{"--wide", "0.9", "--narrow", "0.4", "--freq", "10000"}, "--slots"},
        {{"--slots", "10", "--waveguide", "WR-90", "--wide", "0.9", "--freq", "1e4"}, "excludes"},
        {{"--slots"}, "--slots"},
        {{"--colour", "blue"}, "--colour"},
        {{"--slots", "8.5", "--waveguide", "WR-90", "--freq", "10000", "--layout"},
         "whole number of slots"},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.status, kExitUsage) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(CommandLine, help_and_version_succeed)
{
    const auto help = RunCli({"--help"});
    EXPECT_EQ(help.status, kExitSuccess);
    EXPECT_NE(help.out.find("--waveguide"), std::string::npos);
    const auto version = RunCli({"--version"});
    EXPECT_EQ(version.status, kExitSuccess);
    EXPECT_NE(version.out.find('.'), std::string::npos) << version.out;
}

TEST(CommandLine, warns_of_designs_that_compute_but_work_badly)
{
    const struct {
        const char* freq;
        const char* narrow;
        const char* warns; // nullptr: no warning
    } cases[] = {
        {"10000", "0.4", nullptr},
        {"7000", "0.4", "1.25 times the cutoff"},
        {"14000", "0.4", "TE20"},
        {"12000", "0.5", "TE01"},
        // Full-wave runs show the slots coupling through TE20 this near its cutoff.
        {"12500", "0.4", "less than 10 % below the cutoff of the TE20 mode (13,123.36MHz)"},
    };
    for (const auto& c : cases) {
        const auto run =
            RunCli({"--slots", "40", "--wide", "0.9", "--narrow", c.narrow, "--freq", c.freq});
        EXPECT_EQ(run.status, kExitSuccess) << c.freq << run.err;
        if (c.warns == nullptr) {
            EXPECT_EQ(run.err, "") << c.freq;
        } else {
            EXPECT_NE(run.err.find(c.warns), std::string::npos) << c.freq << ": " << run.err;
            EXPECT_EQ(run.err.rfind("pelorin-cli: warning: ", 0), 0u) << run.err;
        }
    }
}

} // namespace
} // namespace pelorin::cli
