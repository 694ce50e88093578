#include "run_cli.h"

#include "calc/design.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelorin::cli {
namespace {

using testing::RunCli;

TEST(Json, a_design_gives_every_value_with_its_text)
{
    const auto run =
        RunCli({"--slots", "10", "--wide", "0.9", "--narrow", "0.4", "--freq", "10000", "--json"});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["schema"], 2);
    EXPECT_EQ(json["inputs"]["slots"]["typed"], "10");
    EXPECT_EQ(json["inputs"]["slots"]["value"], 10.0);
    EXPECT_EQ(json["inputs"]["wide"]["value_in"], 0.9);
    EXPECT_EQ(json["inputs"]["frequency"]["value_mhz"], 10000.0);
    EXPECT_TRUE(json["error"].is_null());
    EXPECT_TRUE(json["warnings"].empty());

    const auto& results = json["results"];
    ASSERT_EQ(results.size(), 9u);
    const double wide = *WideMm(0.9);
    const double cutoff = *CutoffWavelength(wide);
    const double free = *FreeSpaceWavelength(10000);
    const double guide = *GuideWavelength(free, cutoff);
    const struct {
        const char* field;
        const char* key;
        double value;
        const char* valueKey;
        const char* text;
    } expected[] = {
        {"Text5", "cutoff_wavelength", cutoff, "value_mm", "45.72mm  1.80in"},
        {"Text6", "cutoff_frequency", *CutoffFrequency(cutoff) * 1000.0, "value_mhz",
         "6,561.68MHz"},
        {"Text7", "free_space_wavelength", free, "value_mm", "30.00mm  1.18in"},
        {"Text8", "guide_wavelength", guide, "value_mm", "39.76mm  1.57in"},
        {"Text9", "slot_offset", 2.5006077, "value_mm", "2.50mm  0.10in"},
        {"Text10", "slot_length", *SlotLength(free), "value_mm", "15.00mm  0.59in"},
        {"Text11", "slot_spacing", *SlotSpacing(guide), "value_mm", "19.88mm  0.78in"},
        {"Text12", "slot_width", *SlotWidth(guide), "value_mm", "1.99mm  0.08in"},
        {"Text13", "end_plate_distance", *EndPlateDistance(*SlotSpacing(guide)), "value_mm",
         "9.94mm  0.39in"},
    };
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i]["field"], expected[i].field);
        EXPECT_EQ(results[i]["key"], expected[i].key);
        EXPECT_NEAR(results[i][expected[i].valueKey].get<double>(), expected[i].value, 5e-7)
            << expected[i].field;
        EXPECT_EQ(results[i]["text"], expected[i].text);
        EXPECT_FALSE(results[i]["name"].get<std::string>().empty());
    }
}

TEST(Json, a_failure_gives_its_kind_place_and_message_after_the_results_reached)
{
    const auto run =
        RunCli({"--slots", "10", "--wide", "0.9", "--narrow", "0.4", "--freq", "6000", "--json"});
    EXPECT_EQ(run.status, kExitCalculationFailed);
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["results"].size(), 3u);
    EXPECT_EQ(json["error"]["kind"], "InvalidArgument");
    EXPECT_EQ(json["error"]["where"], "GuideWavelength");
    EXPECT_EQ(json["error"]["field"], "--freq");
    EXPECT_NE(json["error"]["message"].get<std::string>().find("below the cutoff frequency"),
              std::string::npos);
}

TEST(Json, warnings_are_part_of_the_object)
{
    const auto run = RunCli({"--slots", "40", "--waveguide", "WR-90", "--freq", "7000", "--json"});
    EXPECT_EQ(run.status, kExitSuccess);
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["warnings"].size(), 2u);
    EXPECT_EQ(json["warnings"][0]["code"], "near-cutoff");
    EXPECT_EQ(json["warnings"][1]["code"], "grating-lobes");
    EXPECT_NE(json["warnings"][0]["message"].get<std::string>().find("1.25 times"),
              std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(Json, holds_the_cutting_list_when_asked_for)
{
    const auto run =
        RunCli({"--slots", "8", "--waveguide", "WR-187", "--freq", "5800", "--layout", "--json"});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    const auto& slots = json["layout"]["slots"];
    ASSERT_EQ(slots.size(), 8u);
    const double spacing = json["results"][6]["value_mm"];
    const double endPlate = json["results"][8]["value_mm"];
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i]["number"], i + 1);
        EXPECT_NEAR(slots[i]["end_plate_to_center_mm"].get<double>(),
                    endPlate + static_cast<double>(i) * spacing, 1e-9);
        EXPECT_EQ(slots[i]["side"], i % 2 == 0 ? "left" : "right");
    }
    EXPECT_EQ(json["layout"]["slot_offset_mm"], json["results"][4]["value_mm"]);
    EXPECT_FALSE(RunCli({"--slots", "8", "--waveguide", "WR-187", "--freq", "5800", "--json"})
                     .out.contains("layout"));
}

} // namespace
} // namespace pelorin::cli

namespace pelorin::cli {
namespace {

// The cutting list's JSON gives every length in inches beside millimetres,
// and what is known of the tube: its wall and outside width, and the ends.
TEST(Json, the_cutting_list_gives_inches_the_wall_the_outside_and_the_ends)
{
    const struct {
        std::vector<std::string> args;
        std::optional<double> wallMm;
        std::optional<double> outsideMm;
        const char* ends;
    } cases[] = {
        {{"--waveguide", "WR-90"}, 1.27, 25.4, "square"},
        {{"--waveguide", "WR-90", "--wall", "2mm", "--slot-ends", "round"}, 2.0, 26.86, "round"},
        {{"--wide", "0.9", "--narrow", "0.4"}, std::nullopt, std::nullopt, "square"},
        {{"--wide", "0.9", "--narrow", "0.4", "--wall", "0.05"}, 1.27, 25.4, "square"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--slots", "4", "--freq", "10368", "--layout", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunCli(args);
        ASSERT_EQ(run.status, kExitSuccess) << run.err;
        const auto layout = nlohmann::json::parse(run.out)["layout"];
        for (const char* figure : {"slot_length", "slot_width", "slot_offset"}) {
            EXPECT_NEAR(layout[std::string(figure) + "_in"].get<double>() * MmPerInch,
                        layout[std::string(figure) + "_mm"].get<double>(), 1e-9)
                << figure;
        }
        for (const auto& slot : layout["slots"]) {
            EXPECT_NEAR(slot["end_plate_to_center_in"].get<double>() * MmPerInch,
                        slot["end_plate_to_center_mm"].get<double>(), 1e-9);
        }
        EXPECT_EQ(layout["slot_ends"], c.ends);
        for (const auto& [key, expected] :
             {std::pair{"wall", c.wallMm}, std::pair{"outside_width", c.outsideMm}}) {
            const auto& mm = layout[std::string(key) + "_mm"];
            const auto& in = layout[std::string(key) + "_in"];
            if (!expected) {
                EXPECT_TRUE(mm.is_null() && in.is_null()) << key;
                continue;
            }
            EXPECT_NEAR(mm.get<double>(), *expected, 1e-9) << key;
            EXPECT_NEAR(in.get<double>() * MmPerInch, *expected, 1e-9) << key;
        }
    }
}

} // namespace
} // namespace pelorin::cli
