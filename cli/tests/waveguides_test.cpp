#include "run_cli.h"

#include "design/waveguides.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <utility>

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
                      Preset{"WR-62", "0.622", "0.311"}, Preset{"WR-51", "0.510", "0.255"},
                      Preset{"WR-42", "0.420", "0.170"}, Preset{"WR-34", "0.340", "0.170"},
                      Preset{"WR-28", "0.280", "0.140"}, Preset{"WR-22", "0.224", "0.112"},
                      Preset{"WR-19", "0.188", "0.094"}, Preset{"WR-15", "0.148", "0.074"},
                      Preset{"WR-12", "0.122", "0.061"}, Preset{"WR-10", "0.100", "0.050"}),
    [](const auto& row) {
        std::string name = row.param.name;
        std::erase(name, '-'); // WR-90 is WR90 to people too
        return name;
    });

// The British and IEC names of a size are the same entry, in any case.
TEST(Waveguides, wg_and_r_names_are_the_same_guides)
{
    const struct {
        const char* alias;
        const char* name;
    } cases[] = {
        {"WG16", "WR-90"}, {"r100", "WR-90"}, {"WG12", "WR-187"},  {"R48", "WR-187"},
        {"wg20", "WR-42"}, {"R220", "WR-42"}, {"WG-9A", "WR-340"}, {"R900", "WR-10"},
    };
    for (const auto& c : cases) {
        const auto guide = design::FindWaveguide(c.alias);
        ASSERT_TRUE(guide.has_value()) << c.alias;
        EXPECT_EQ(guide->name, c.name) << c.alias;
        const auto run =
            RunCli({"--waveguide", c.alias, "--slots", "10", "--freq", "1e6", "--json"});
        EXPECT_EQ(nlohmann::json::parse(run.out)["inputs"]["waveguide"], c.name) << c.alias;
    }
    for (const char* unknown : {"WG", "R", "WG100", "R16", ""}) {
        EXPECT_FALSE(design::FindWaveguide(unknown).has_value()) << unknown;
    }
}

TEST(Waveguides, the_list_in_json_gives_every_name_and_the_cutoff)
{
    const auto run = RunCli({"--list-waveguides", "--json"});
    ASSERT_EQ(run.status, kExitSuccess);
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["schema"], 2);
    ASSERT_EQ(json["waveguides"].size(), 22u);
    for (const auto& guide : json["waveguides"]) {
        // TE10 cuts off where the wide dimension is half a wavelength.
        const double wideMm = guide["wide_in"].get<double>() * 25.4;
        EXPECT_NEAR(guide["cutoff_mhz"].get<double>(), 3e5 / (2.0 * wideMm), 1e-6) << guide["name"];
        EXPECT_GT(guide["outside_wide_in"].get<double>(), guide["wide_in"].get<double>());
        EXPECT_GT(guide["outside_narrow_in"].get<double>(), guide["narrow_in"].get<double>());
        EXPECT_EQ(guide["aliases"].size(), 2u);
    }
    EXPECT_EQ(json["waveguides"][10]["name"], "WR-90");
    EXPECT_EQ(json["waveguides"][10]["aliases"], nlohmann::json({"WG16", "R100"}));
    EXPECT_EQ(json["waveguides"][10]["outside_wide_in"], 1.0);
}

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
    // The same nine figures; only the standard tube's wall lets the slot
    // model choose the length that is cut.
    const auto cutLine = [](const std::string& out) {
        const auto start = out.find("Slot length cut:");
        return std::pair{start, out.find('\n', start)};
    };
    const auto [p0, p1] = cutLine(preset.out);
    const auto [t0, t1] = cutLine(typed.out);
    ASSERT_NE(p0, std::string::npos);
    ASSERT_NE(t0, std::string::npos);
    EXPECT_EQ(preset.out.substr(0, p0) + preset.out.substr(p1),
              typed.out.substr(0, t0) + typed.out.substr(t1));
    EXPECT_NE(preset.out.substr(p0, p1 - p0).find("matched"), std::string::npos) << preset.out;
    EXPECT_NE(typed.out.substr(t0, t1 - t0).find("half the free-space wavelength"),
              std::string::npos)
        << typed.out;
}

} // namespace
} // namespace pelorin::cli
