// What is cut, and whether it matches: the default length, what every
// output says of it, and the warning wherever the slots as cut are
// mismatched.

#include "run_cli.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pelorin::cli {
namespace {

using testing::RunCli;
using Cut = pelorin::testing::ScratchFolder;

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::vector<std::string> kEight{"--slots", "8", "--waveguide", "WR-90", "--freq", "10368"};

std::string Shell(const std::string& command)
{
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        out += buffer.data();
    }
    return out;
}

bool Warned(const nlohmann::json& json, const std::string& code)
{
    for (const auto& warning : json["warnings"]) {
        if (warning["code"] == code) {
            return true;
        }
    }
    return false;
}

// By default the slots of every band and count are cut to a length the
// prediction finds matched, not to half a wavelength, and nothing warns.
TEST_F(Cut, the_default_slots_match_in_every_band)
{
    const struct {
        const char* slots;
        const char* guide;
        const char* mhz;
    } designs[] = {{"8", "WR-90", "10368"},  {"16", "WR-90", "10368"}, {"30", "WR-90", "10368"},
                   {"6", "WR-650", "1296"},  {"8", "WR-62", "15000"},  {"8", "WR-137", "6500"},
                   {"12", "WR-187", "5800"}, {"8", "WR-42", "24048"}};
    for (const auto& d : designs) {
        const auto run = RunCli(
            {"--slots", d.slots, "--waveguide", d.guide, "--freq", d.mhz, "--layout", "--json"});
        ASSERT_EQ(run.status, kExitSuccess) << d.guide << run.err;
        const auto json = nlohmann::json::parse(run.out);
        const auto& layout = json["layout"];
        const std::string what = fmt::format("{} slots of {}", d.slots, d.guide);
        EXPECT_EQ(layout["slot_length_cut"], "matched") << what;
        EXPECT_FALSE(layout["slot_length_cut_with_coupling"].get<bool>()) << what;
        EXPECT_LT(layout["cut_vswr"].get<double>(), 1.2) << what;
        EXPECT_FALSE(Warned(json, "slots-mismatched")) << what;
        // Shorter than half a wavelength, as a slot through a wall resonates.
        const double cut = layout["slot_length_mm"];
        const double half = layout["half_wavelength_mm"];
        EXPECT_LT(cut, 0.98 * half) << what;
        EXPECT_GT(cut, 0.90 * half) << what;
        EXPECT_EQ(layout["shortest_slot_cut_mm"], cut) << what;
        EXPECT_EQ(layout["longest_slot_cut_mm"], cut) << what;
    }
}

// Slots cut otherwise than to match carry the warning in the text, the
// JSON, the sheet, the CSV and the report's first page, with the VSWR and
// the length that would match.
TEST_F(Cut, mismatched_slots_are_warned_of_in_every_output)
{
    const struct {
        std::vector<std::string> length;
        const char* says;
    } cases[] = {
        {{"--slot-length", "half-wave"},
         "the slots as cut, 14.47 mm long (half the free-space wavelength, as computed), are "
         "mismatched: the prediction gives VSWR 2.43"},
        {{"--slot-length", "14.3"},
         "the slots as cut, 14.30 mm long (as given with --slot-length), are mismatched"},
    };
    for (const auto& c : cases) {
        const auto run =
            RunCli(With(With(kEight, c.length), {"--svg", PathOf("t.svg"), "--csv", PathOf("t.csv"),
                                                 "--report", PathOf("r.pdf"), "--force"}));
        ASSERT_EQ(run.status, kExitSuccess) << run.err;
        EXPECT_NE(run.err.find("pelorin-cli: warning: " + std::string(c.says)), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("cut 13.65 mm long they would match (VSWR 1.00"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("give --slot-length matched"), std::string::npos) << run.err;
        const auto json =
            nlohmann::json::parse(RunCli(With(With(kEight, c.length), {"--json"})).out);
        EXPECT_TRUE(Warned(json, "slots-mismatched")) << json["warnings"].dump();
        const std::string svg =
            Shell("xmllint --xpath \"//*[local-name()='text']/text()\" " + PathOf("t.svg"));
        EXPECT_NE(svg.find("WARNING: these slots are mismatched"), std::string::npos) << svg;
        EXPECT_NE(Read(PathOf("t.csv")).find("# WARNING: these slots are mismatched"),
                  std::string::npos);
        const std::string first =
            Shell(fmt::format("{} -f 1 -l 1 {} -", PDFTOTEXT, PathOf("r.pdf")));
        EXPECT_NE(first.find("Warning: the slots as cut"), std::string::npos) << first;
    }
    // The default, and the slot model's resonant length, are not warned of.
    for (const std::vector<std::string>& quiet :
         {std::vector<std::string>{}, std::vector<std::string>{"--slot-length", "matched"}}) {
        EXPECT_EQ(RunCli(With(With(kEight, quiet), {"--layout"})).err, "");
    }
    // Without the wall no cut can be modelled: half-wave slots, the only
    // length then, are warned of without a figure.
    const auto custom =
        RunCli({"--slots", "8", "--wide", "0.9", "--narrow", "0.4", "--freq", "10368", "--layout"});
    ASSERT_EQ(custom.status, kExitSuccess) << custom.err;
    EXPECT_NE(custom.err.find("are likely mismatched"), std::string::npos) << custom.err;
    EXPECT_NE(custom.err.find("give --wall"), std::string::npos) << custom.err;
}

// The half-wave figure is named as such wherever it appears; what is cut is
// given under it, with the model that chose it and its predicted VSWR.
TEST_F(Cut, the_half_wave_length_is_never_passed_off_as_cut)
{
    const auto text = RunCli(
        With(kEight, {"--layout", "--svg", PathOf("t.svg"), "--csv", PathOf("t.csv"), "--force"}));
    ASSERT_EQ(text.status, kExitSuccess) << text.err;
    std::istringstream lines(text.out);
    std::string line;
    std::vector<std::string> halfWave;
    while (std::getline(lines, line)) {
        if (line.find("14.47") != std::string::npos) {
            halfWave.push_back(line);
        }
    }
    ASSERT_EQ(halfWave.size(), 1u) << text.out;
    EXPECT_TRUE(halfWave[0].starts_with("Slot length (half wave):")) << halfWave[0];
    EXPECT_NE(text.out.find("Slot length (half wave):            14.47mm  0.57in\n"
                            "Slot length cut:                    13.65 mm  0.537 in, matched"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("finds the array best matched at 10368.00 MHz; the slots' coupling "
                            "outside the guide is left out, as full-wave runs match the array "
                            "nearer this length than with it; predicted VSWR 1.00"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(Read(PathOf("t.csv")).find("14.47"), std::string::npos);
    EXPECT_EQ(Read(PathOf("t.svg")).find("14.47"), std::string::npos);
    const auto json = nlohmann::json::parse(RunCli(With(kEight, {"--layout", "--json"})).out);
    for (const auto& result : json["results"]) {
        if (result["key"] == "slot_length") {
            EXPECT_EQ(result["name"], "Slot length (half wave)");
        }
    }
}

// A designed array's summary gives its slots' ranges, never the uniform
// array's single offset and length as if cut.
TEST_F(Cut, a_designed_arrays_summary_gives_the_ranges_cut)
{
    const auto args = With(kEight, {"--taper", "taylor:25", "--coupling", "--layout"});
    const auto text = RunCli(args);
    ASSERT_EQ(text.status, kExitSuccess) << text.err;
    const auto json = nlohmann::json::parse(RunCli(With(args, {"--json"})).out)["layout"];
    const double shortest = json["shortest_slot_cut_mm"];
    const double longest = json["longest_slot_cut_mm"];
    const double least = json["least_offset_cut_mm"];
    const double greatest = json["greatest_offset_cut_mm"];
    EXPECT_LT(shortest, longest);
    EXPECT_LT(least, greatest);
    EXPECT_EQ(json["slot_length_cut"], "designed");
    for (const auto& slot : json["slots"]) {
        EXPECT_GE(slot["length_mm"].get<double>(), shortest);
        EXPECT_LE(slot["offset_mm"].get<double>(), greatest);
    }
    EXPECT_NE(text.out.find(fmt::format("Slot lengths cut:                   {:.2f} to {:.2f} mm, "
                                        "each slot's own, by Elliott's design",
                                        shortest, longest)),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(fmt::format("Slot offsets cut:                   {:.2f} to {:.2f} mm",
                                        least, greatest)),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Slot offset (uniform array):"), std::string::npos) << text.out;
}

// A trace far from the design frequency gives no figure there, and says
// where it lies; a sample above |S11| 1 is warned of, naming its line.
TEST_F(Cut, a_measurement_gives_only_what_it_measured)
{
    std::string low = "# MHz S RI R 50\n";
    for (int mhz = 1000; mhz < 1200; ++mhz) {
        low += fmt::format("{} 0.5 0.1\n", mhz);
    }
    Save("low.s1p", low);
    const auto json = nlohmann::json::parse(
        RunCli(With(kEight, {"--measured", PathOf("low.s1p"), "--json"})).out);
    EXPECT_TRUE(json["measured"]["design"].is_null()) << json["measured"].dump();
    const auto text = RunCli(With(kEight, {"--measured", PathOf("low.s1p")}));
    ASSERT_EQ(text.status, kExitSuccess) << text.err;
    EXPECT_EQ(text.out.find("measured 3.08"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("VSWR at 10368.00 MHz     measured outside the trace"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("lies wholly below the guide's cutoff"), std::string::npos);
    EXPECT_EQ(text.out.find("give --wall"), std::string::npos) << text.out;

    Save("gain.s1p", "! a calibration fault\n# MHz S RI R 50\n10300 0.2 0\n10350 1.02 0\n"
                     "10400 0.1 0\n10450 1.01 0.1\n");
    const auto gain = RunCli(With(kEight, {"--measured", PathOf("gain.s1p")}));
    ASSERT_EQ(gain.status, kExitSuccess) << gain.err;
    EXPECT_NE(gain.err.find(PathOf("gain.s1p") + ", line 4: |S11| is 1.0200 at 10350.00 MHz, "
                                                 "above 1, which a passive antenna cannot "
                                                 "return, and so is it at 1 more samples"),
              std::string::npos)
        << gain.err;
}

} // namespace
} // namespace pelorin::cli
