#include "run_cli.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace pelorin::cli {
namespace {

using testing::RunCli;

std::vector<std::string> Slots(int count, std::vector<std::string> extra)
{
    std::vector<std::string> args{
        "--slots", std::to_string(count), "--waveguide", "WR-90", "--freq", "10368"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

struct Refused {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
};

void PrintTo(const Refused& row, std::ostream* out)
{
    *out << row.name;
}

class TaperRefusals : public ::testing::TestWithParam<Refused> {};

// What cannot be designed is refused in words that name the option and say
// what to change: a usage error (2) before any work, a design the guide
// cannot give (1) once the design has tried.
TEST_P(TaperRefusals, name_the_option_and_what_to_change)
{
    const Refused& row = GetParam();
    const auto run = RunCli(row.args);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    EXPECT_FALSE(
        std::regex_search(run.err, std::regex(R"(\b(nan|inf|infinity)\b)", std::regex::icase)))
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaperRefusals,
    ::testing::Values(
        Refused{"no_level", Slots(16, {"--taper", "taylor"}), 2,
                "--taper: the sidelobe level is missing"},
        Refused{"below_uniform", Slots(16, {"--taper", "taylor:10"}), 2, "--taper"},
        Refused{"unknown_kind", Slots(16, {"--taper", "binomial:20"}), 2, "--taper: write"},
        Refused{"own_length_too", Slots(16, {"--taper", "taylor:25", "--slot-length", "14"}), 2,
                "leave out --slot-length"},
        Refused{
            "no_wall",
            {"--slots", "16", "--wide", "0.9", "--narrow", "0.4", "--freq", "10368", "--coupling"},
            2,
            "--coupling designs the slots as cut through the wall: give its thickness"},
        Refused{"bad_least_offset", Slots(16, {"--taper", "taylor:25", "--min-offset", "-1"}), 2,
                "--min-offset: give"},
        Refused{"edge_slots_too_close",
                Slots(40, {"--taper", "chebyshev:45", "--min-offset", "0.3"}), 1,
                "below the 0.300 mm worth machining; ask for higher sidelobes"},
        Refused{"one_slot_cannot_take_it_all", Slots(1, {"--coupling"}), 1, "Use more slots"}),
    [](const auto& row) { return std::string(row.param.name); });

// A uniform taper however it is written is no design: a common length may
// be given, and every slot is cut to it.
TEST(TaperedCli, uniform_written_with_spaces_or_capitals_is_no_design)
{
    for (const char* uniform : {"uniform ", " Uniform", "UNIFORM"}) {
        const auto run =
            RunCli(Slots(8, {"--taper", uniform, "--slot-length", "14", "--layout", "--json"}));
        ASSERT_EQ(run.status, 0) << uniform << ": " << run.err;
        const auto layout = nlohmann::json::parse(run.out)["layout"];
        EXPECT_EQ(layout["slot_length_cut"], "given") << uniform;
        EXPECT_EQ(layout["slot_length_mm"], 14.0) << uniform;
    }
}

// Tapered, the cutting list gives every slot its own offset and length, as
// the taper's JSON gives its voltages: the middle slots farthest out.
TEST(TaperedCli, every_slot_has_its_own_offset_and_length_and_voltage)
{
    const auto run = RunCli(Slots(10, {"--taper", "chebyshev:30", "--layout", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    const auto& slots = report["layout"]["slots"];
    const auto& taper = report["taper"];
    ASSERT_EQ(slots.size(), 10u);
    EXPECT_EQ(taper["kind"], "chebyshev");
    EXPECT_EQ(taper["coupling"], false);
    EXPECT_EQ(report["layout"]["slot_length_cut"], "designed");
    for (std::size_t n = 0; n < 5; ++n) {
        const auto& low = slots[n];
        const auto& mirror = slots[9 - n];
        EXPECT_NEAR(low["offset_mm"].get<double>(), mirror["offset_mm"].get<double>(), 1e-3);
        EXPECT_NEAR(taper["slots"][n]["voltage_designed"].get<double>(),
                    taper["slots"][n]["voltage_asked"].get<double>(), 1e-4);
        if (n > 0) {
            EXPECT_GT(low["offset_mm"].get<double>(), slots[n - 1]["offset_mm"].get<double>());
        }
    }
    EXPECT_NE(slots[0]["length_mm"].get<double>(), slots[4]["length_mm"].get<double>());
}

} // namespace
} // namespace pelorin::cli
