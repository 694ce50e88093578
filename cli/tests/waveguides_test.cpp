#include "run_cli.h"

#include "design/waveguides.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pelorin::cli {
namespace {

using testing::RunCli;

struct Preset {
    const char* name;
    const char* wide;
    const char* narrow;

    friend void PrintTo(const Preset& row, std::ostream* out) { *out << row.name; }
};

class StandardWaveguide : public ::testing::TestWithParam<Preset> {};

TEST_P(StandardWaveguide, resolves_to_its_inside_dimensions_under_any_spelling)
{
    const Preset& preset = GetParam();
    std::string bare = preset.name;
    bare.erase(bare.find('-'), 1);
    std::string lower = preset.name;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const std::string& spelling : {std::string(preset.name), bare, lower}) {
        const auto guide = design::FindWaveguide(spelling);
        ASSERT_TRUE(guide.has_value()) << spelling;
        EXPECT_EQ(guide->name, preset.name);
        EXPECT_EQ(guide->wideInches, preset.wide) << spelling;
        EXPECT_EQ(guide->narrowInches, preset.narrow) << spelling;
    }
    const auto run = RunCli({"--waveguide", bare, "--slots", "10", "--freq", "1", "--json"});
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["inputs"]["waveguide"], preset.name);
    EXPECT_EQ(json["inputs"]["wide"]["typed"], preset.wide);
    EXPECT_EQ(json["inputs"]["narrow"]["typed"], preset.narrow);
}

INSTANTIATE_TEST_SUITE_P(
    Eia, StandardWaveguide,
    ::testing::Values(Preset{"WR-650", "6.500", "3.250"}, Preset{"WR-510", "5.100", "2.550"},
                      Preset{"WR-430", "4.300", "2.150"}, Preset{"WR-340", "3.400", "1.700"},
                      Preset{"WR-284", "2.840", "1.340"}, Preset{"WR-229", "2.290", "1.145"},
                      Preset{"WR-187", "1.872", "0.872"}, Preset{"WR-159", "1.590", "0.795"},
                      Preset{"WR-137", "1.372", "0.622"}, Preset{"WR-112", "1.122", "0.497"},
                      Preset{"WR-90", "0.900", "0.400"}, Preset{"WR-75", "0.750", "0.375"},
                      Preset{"WR-62", "0.622", "0.311"}),
    [](const auto& row) {
        std::string name = row.param.name;
        std::erase(name, '-'); // WR-90 is WR90 to people too
        return name;
    });

TEST(Waveguides, an_unknown_name_is_a_usage_error_that_lists_the_known_ones)
{
    const auto run = RunCli({"--waveguide", "WR-91", "--slots", "10", "--freq", "10000"});
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_NE(run.err.find("WR-91"), std::string::npos);
    EXPECT_NE(run.err.find("WR-650"), std::string::npos);
    EXPECT_NE(run.err.find("WR-62"), std::string::npos);
    EXPECT_EQ(run.out, "");
}

TEST(Waveguides, the_list_gives_each_guide_with_the_cutoff_the_window_would_show)
{
    const auto run = RunCli({"--list-waveguides"});
    EXPECT_EQ(run.status, kExitSuccess);
    EXPECT_NE(run.out.find("WR-90   0.900 x 0.400 in  cutoff 6,561.68MHz"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("WR-187  1.872 x 0.872 in  cutoff 3,154.65MHz"), std::string::npos)
        << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 22);
}

TEST(Waveguides, a_preset_calculates_like_its_dimensions_typed_in)
{
    const auto preset = RunCli({"--waveguide", "wr90", "--slots", "10", "--freq", "10000"});
    const auto typed =
        RunCli({"--wide", "0.9", "--narrow", "0.4", "--slots", "10", "--freq", "10000"});
    EXPECT_EQ(preset.status, kExitSuccess);
    EXPECT_EQ(preset.out, typed.out);
}

} // namespace
} // namespace pelorin::cli
