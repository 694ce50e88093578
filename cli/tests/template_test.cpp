#include "run_cli.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace pelorin::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

class Template : public pelorin::testing::ScratchFolder {
protected:
    static std::pair<int, std::string> Shell(const std::string& command)
    {
        const auto run = pelorin::testing::RunCommand(command);
        return {run.status, run.output};
    }

    static testing::CliRun Design(std::vector<std::string> extra)
    {
        std::vector<std::string> args{"--slots", "8", "--waveguide", "WR-187", "--freq", "5800"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }
};

// A choice typed in another case, or a wall with its unit, means the same;
// one slot is one slot.
TEST_F(Template, option_values_take_any_case_and_a_wall_its_unit)
{
    const auto upper =
        Design({"--slot-ends", "ROUND", "--wall", "0.05in", "--template", PathOf("a.dxf")});
    const auto lower =
        Design({"--slot-ends", "round", "--wall", "0.05", "--template", PathOf("b.dxf")});
    ASSERT_EQ(upper.status, kExitSuccess) << upper.err;
    ASSERT_EQ(lower.status, kExitSuccess) << lower.err;
    EXPECT_EQ(Read(PathOf("a.dxf")), Read(PathOf("b.dxf")));
    EXPECT_EQ(Design({"--mesh", "Fine", "--csv", PathOf("c.csv")}).status, kExitSuccess);

    // Every length typed takes a unit after it: the same slots however written.
    for (const char* length : {"13.8", "13.8mm", "13.8 MM", "0.5433070866in"}) {
        const auto cut = Design({"--slot-length", length, "--csv", PathOf("cut.csv"), "--force"});
        ASSERT_EQ(cut.status, kExitSuccess) << length << ": " << cut.err;
        EXPECT_NE(Read(PathOf("cut.csv")).find(",13.80,"), std::string::npos) << length;
    }
    const auto inches = Design({"--analyse", "--json", "--tolerance", "0.002in"});
    ASSERT_EQ(inches.status, kExitSuccess) << inches.err;
    EXPECT_NEAR(nlohmann::json::parse(inches.out)["analysis"]["tolerance"]["mm"].get<double>(),
                0.0508, 1e-12);

    const auto one = RunCli({"--slots", "1", "--waveguide", "WR-90", "--freq", "9300", "--template",
                             PathOf("one.pdf")});
    ASSERT_EQ(one.status, kExitSuccess) << one.err;
    const auto [status, text] = Shell(std::string(PDFTOTEXT) + " " + PathOf("one.pdf") + " -");
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("1 slot in WR-90"), std::string::npos) << text;
    EXPECT_EQ(text.find("1 slots"), std::string::npos) << text;
}

// An option that changes nothing, or a paper setting not understood, is said
// in the text and the JSON; the run goes ahead.
TEST_F(Template, a_paper_that_changes_nothing_or_is_unknown_is_a_warning)
{
    const struct {
        std::vector<std::string> args;
        const char* papersize;
        const char* code; // empty: no warning
    } cases[] = {
        {{"--paper", "a3", "--template", PathOf("a.svg")}, nullptr, "paper-unused"},
        {{"--paper", "a3", "--csv", PathOf("a.csv")}, nullptr, "paper-unused"},
        {{"--paper", "a3", "--template", PathOf("a.pdf")}, nullptr, ""},
        {{"--template", PathOf("a.pdf")}, "no-such-paper", "unknown-system-paper"},
        {{"--template", PathOf("a.pdf")}, "a5", ""},
        {{"--template", PathOf("a.dxf")}, "no-such-paper", ""},
    };
    for (const auto& c : cases) {
        if (c.papersize != nullptr) {
            ::setenv("PAPERSIZE", c.papersize, 1);
        }
        auto args = c.args;
        args.insert(args.end(), {"--force", "--json"});
        const auto wr90 = [](std::vector<std::string> more) {
            more.insert(more.begin(), {"--slots", "8", "--waveguide", "WR-90", "--freq", "10368"});
            return RunCli(more);
        };
        const auto json = wr90(args);
        auto text = c.args;
        text.push_back("--force");
        const auto plain = wr90(text);
        ::unsetenv("PAPERSIZE");
        ASSERT_EQ(json.status, kExitSuccess) << json.err;
        ASSERT_EQ(plain.status, kExitSuccess) << plain.err;
        std::vector<std::string> codes;
        const auto parsed = nlohmann::json::parse(json.out);
        for (const auto& warning : parsed["warnings"]) {
            codes.push_back(warning["code"]);
        }
        const std::string code = c.code;
        EXPECT_EQ(codes, code.empty() ? std::vector<std::string>{} : std::vector{code})
            << c.args[0] << " " << c.args[1];
        EXPECT_EQ(plain.err.find("pelorin-cli: warning: ") != std::string::npos, !code.empty())
            << plain.err;
    }
}

// Slots cut to the slot model's resonant length are that long in the
// cutting list, the CSV and the JSON, which keeps half a wavelength beside
// it; a thicker wall asks for a longer slot.
TEST_F(Template, resonant_slots_are_cut_to_the_models_length_everywhere)
{
    const auto lengthsFor = [&](const std::string& wall) {
        const auto run = RunCli({"--slots", "8", "--waveguide", "WR-90", "--freq", "10368",
                                 "--slot-length", "resonant", "--wall", wall, "--layout", "--json",
                                 "--csv", PathOf(wall + ".csv")});
        EXPECT_EQ(run.status, kExitSuccess) << run.err;
        return nlohmann::json::parse(run.out)["layout"];
    };
    const auto thin = lengthsFor("0.25mm");
    const auto standard = lengthsFor("1.27mm");
    const auto thick = lengthsFor("2.5mm");
    EXPECT_EQ(standard["slot_length_cut"], "resonant");
    const double lambda0 = 2.0 * standard["half_wavelength_mm"].get<double>();
    const double resonant = standard["resonant_length_mm"].get<double>();
    EXPECT_EQ(standard["slot_length_mm"].get<double>(), resonant);
    EXPECT_GT(resonant / lambda0, 0.46);
    EXPECT_LT(resonant / lambda0, 0.49);
    EXPECT_LT(thin["slot_length_mm"].get<double>(), resonant);
    EXPECT_GT(thick["slot_length_mm"].get<double>(), resonant);
    // The CSV's length column, to 0.01 mm.
    const std::string csv = Read(PathOf("1.27mm.csv"));
    const std::string header = "slot,centre_mm";
    const std::string firstRow = csv.substr(csv.find('\n', csv.find(header)) + 1);
    EXPECT_NE(firstRow.find(fmt::format(",{:.2f},", resonant)), std::string::npos) << firstRow;

    const auto custom = RunCli({"--slots", "8", "--wide", "0.9", "--narrow", "0.4", "--freq",
                                "10368", "--slot-length", "resonant", "--layout"});
    EXPECT_EQ(custom.status, kExitUsage);
    EXPECT_NE(custom.err.find("--slot-length resonant models the wall"), std::string::npos);
    const auto default_ =
        RunCli({"--slots", "8", "--waveguide", "WR-90", "--freq", "10368", "--layout", "--json"});
    const auto layout = nlohmann::json::parse(default_.out)["layout"];
    EXPECT_EQ(layout["slot_length_cut"], "matched");
    EXPECT_TRUE(layout["resonant_length_mm"].is_null());
}

TEST_F(Template, the_format_follows_the_file_name)
{
    const struct {
        std::vector<std::string> options;
        const char* file;
        const char* startsWith;
    } cases[] = {
        {{"--template"}, "a.pdf", "%PDF-"}, {{"--template"}, "b.PDF", "%PDF-"},
        {{"--template"}, "c.svg", "<?xml"}, {{"--template"}, "d.dxf", "999\ndxflib"},
        {{"--svg"}, "e.txt", "<?xml"}, // the old option always writes SVG
    };
    for (const auto& c : cases) {
        const auto run = Design({c.options[0], PathOf(c.file)});
        ASSERT_EQ(run.status, kExitSuccess) << c.file << run.err;
        EXPECT_EQ(Read(PathOf(c.file)).rfind(c.startsWith, 0), 0u) << c.file;
        EXPECT_NE(run.out.find("Template written to " + PathOf(c.file)), std::string::npos);
    }
}

TEST_F(Template, a_format_or_paper_it_cannot_write_is_a_usage_error_before_any_work)
{
    const struct {
        std::vector<std::string> options;
        const char* says;
    } cases[] = {
        {{"--template", PathOf("a.png")}, "ending in .pdf, .svg or .dxf"},
        {{"--template", PathOf(".pdf")}, "ending in .pdf, .svg or .dxf"},
        {{"--template", PathOf("a.pdf"), "--paper", "a5"}, "a4, letter, a3 or tabloid"},
        {{"--template", PathOf("a.pdf"), "--svg", PathOf("b.svg")}, "excludes"},
        {{"--template", PathOf("a.dxf"), "--slot-ends", "oval"}, "--slot-ends"},
        {{"--template", PathOf("a.dxf"), "--wall", "-1mm"}, "--wall"},
        {{"--template", PathOf("a.dxf"), "--wall", "thick"}, "--wall"},
        {{"--csv", PathOf("a.csv"), "--slot-ends", "round", "--wall"}, "--wall"},
    };
    for (const auto& c : cases) {
        const auto run = Design(c.options);
        EXPECT_EQ(run.status, kExitUsage) << c.says;
        EXPECT_EQ(run.out, "") << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_TRUE(FilesInFolder().empty());
}

// pdfinfo's page size in points, for each page.
std::vector<std::string> PageSizes(const std::string& pdfinfo)
{
    std::vector<std::string> sizes;
    const std::regex size(R"(Page +\d+ size: +([\d.]+ x [\d.]+) pts)");
    for (auto it = std::sregex_iterator(pdfinfo.begin(), pdfinfo.end(), size);
         it != std::sregex_iterator(); ++it) {
        sizes.push_back((*it)[1]);
    }
    return sizes;
}

TEST_F(Template, a_pdf_is_on_the_paper_asked_for_or_the_systems)
{
    const auto letter = Design({"--template", PathOf("letter.pdf"), "--paper", "Letter"});
    ASSERT_EQ(letter.status, kExitSuccess) << letter.err;
    const auto [status, info] = Shell(std::string(PDFINFO) + " -l 99 " + PathOf("letter.pdf"));
    ASSERT_EQ(status, 0) << info;
    for (const std::string& size : PageSizes(info)) {
        EXPECT_TRUE(size == "612 x 792" || size == "792 x 612") << size;
    }

    // libpaper reads PAPERSIZE before /etc/papersize.
    ::setenv("PAPERSIZE", "a3", 1);
    const auto system = Design({"--template", PathOf("system.pdf")});
    ::unsetenv("PAPERSIZE");
    ASSERT_EQ(system.status, kExitSuccess) << system.err;
    const auto [_, systemInfo] = Shell(std::string(PDFINFO) + " -l 99 " + PathOf("system.pdf"));
    ASSERT_FALSE(PageSizes(systemInfo).empty()) << systemInfo;
    for (const std::string& size : PageSizes(systemInfo)) {
        EXPECT_TRUE(size == "841.89 x 1190.55" || size == "1190.55 x 841.89") << size;
    }
}

// The slots the cutting list gives, as the DXF checking script expects them:
// each slot's own offset and length where it has them, else the layout's.
nlohmann::json ExpectedDxf(const nlohmann::json& report, const char* ends,
                           std::optional<double> outsideWidthMm)
{
    const auto& layout = report["layout"];
    nlohmann::json slots = nlohmann::json::array();
    nlohmann::json texts = nlohmann::json::array();
    for (const auto& slot : layout["slots"]) {
        const double offset = slot.value("offset_mm", layout["slot_offset_mm"].get<double>());
        slots.push_back(
            {{"x", slot["end_plate_to_center_mm"]},
             {"y", slot["side"] == "left" ? offset : -offset},
             {"length", slot.value("length_mm", layout["slot_length_mm"].get<double>())},
             {"width", layout["slot_width_mm"]},
             {"ends", ends}});
        texts.push_back(std::to_string(slot["number"].get<int>()) + " " +
                        slot["side"].get<std::string>());
    }
    const double inside = report["results"][0]["value_mm"].get<double>() / 4.0; // half of a
    if (!outsideWidthMm) {
        texts.push_back("inside width: the outside edge depends on the wall; give --wall");
    }
    return {{"slots", slots},
            {"inside_half", inside},
            {"outside_half", outsideWidthMm ? nlohmann::json(*outsideWidthMm / 2.0) : nullptr},
            {"texts", texts}};
}

// The whole way from the design to what a CAM program reads: every slot
// where the cutting list puts it, the outside edges where the tube's are.
TEST_F(Template, the_dxf_has_the_cutting_lists_slots_and_the_tubes_outside)
{
    const struct {
        const char* name;
        std::vector<std::string> design;
        const char* ends;
        std::optional<double> outsideWidthMm;
    } cases[] = {
        {"standard tube", {"--waveguide", "WR-90"}, "square", 25.4},
        {"wall in mm", {"--wide", "0.9", "--narrow", "0.4", "--wall", "1.27mm"}, "round", 25.4},
        {"wall in inches", {"--wide", "0.9", "--narrow", "0.4", "--wall", "0.1"}, "square", 27.94},
        {"wall overrides the standard",
         {"--waveguide", "WR-90", "--wall", "2 mm"},
         "square",
         26.86},
        {"no wall known", {"--wide", "0.9", "--narrow", "0.4"}, "round", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string dxf = PathOf("t.dxf");
        std::vector<std::string> args{"--slots",     "12",     "--freq",     "10368",
                                      "--layout",    "--json", "--template", dxf,
                                      "--slot-ends", c.ends,   "--force"};
        args.insert(args.end(), c.design.begin(), c.design.end());
        const auto run = RunCli(args);
        ASSERT_EQ(run.status, kExitSuccess) << c.name << run.err;
        const std::string expected = PathOf("expected.json");
        std::ofstream(expected) << ExpectedDxf(nlohmann::json::parse(run.out), c.ends,
                                               c.outsideWidthMm);
        const auto [status, output] =
            Shell(std::string(DEBIAN_PYTHON) + " " + CHECK_DXF + " " + dxf + " " + expected);
        EXPECT_EQ(status, 0) << c.name << "\n" << output;
        EXPECT_NE(output.find("12 slots checked, 0 problems"), std::string::npos) << output;
    }
}

// The tube's end is the datum a builder can see: each slot's distance from
// it is on the drawing, the cutting list and in the JSON, the plate taken as
// thick as the wall unless given.
TEST_F(Template, slots_are_placed_from_the_tubes_end_too)
{
    const struct {
        std::vector<std::string> plate;
        double plateMm;
        bool assumed;
    } cases[] = {{{}, 1.27, true},
                 {{"--plate", "3"}, 3.0, false},
                 {{"--plate", "0.125in"}, 3.175, false},
                 {{"--plate", "0"}, 0.0, false}};
    for (const auto& c : cases) {
        std::vector<std::string> args{"--template", PathOf("t.pdf"), "--force", "--layout",
                                      "--json"};
        args.insert(args.end(), c.plate.begin(), c.plate.end());
        const auto run = Design(args);
        ASSERT_EQ(run.status, kExitSuccess) << run.err;
        const auto layout = nlohmann::json::parse(run.out)["layout"];
        const double plate = c.assumed ? layout["wall_mm"].get<double>() : c.plateMm;
        EXPECT_NEAR(layout["end_plate_mm"].get<double>(), plate, 1e-9);
        const auto [status, text] = Shell(std::string(PDFTOTEXT) + " " + PathOf("t.pdf") + " -");
        ASSERT_EQ(status, 0) << text;
        EXPECT_NE(text.find("tube's end, the end plate's outside face"), std::string::npos);
        EXPECT_EQ(text.find("plate taken as thick as the wall") != std::string::npos, c.assumed);
        for (const auto& slot : layout["slots"]) {
            const double fromEnd = slot["end_plate_to_center_mm"].get<double>() + plate;
            EXPECT_NEAR(slot["tube_end_to_center_mm"].get<double>(), fromEnd, 1e-9);
            EXPECT_NE(text.find(fmt::format("{:.2f}", fromEnd)), std::string::npos) << fromEnd;
        }
    }
    EXPECT_EQ(Design({"--plate", "-1", "--template", PathOf("u.pdf")}).status, kExitUsage);
    EXPECT_FALSE(fs::exists(PathOf("u.pdf")));
}

TEST_F(Template, the_csv_is_the_cutting_list_to_machinists_precision)
{
    const auto run =
        Design({"--csv", PathOf("list.csv"), "--slot-ends", "round", "--layout", "--json"});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const auto layout = nlohmann::json::parse(run.out)["layout"];
    std::istringstream csv(Read(PathOf("list.csv")));
    std::string line;
    std::vector<std::string> comments;
    while (std::getline(csv, line) && line.starts_with("# ")) {
        comments.push_back(line);
    }
    // The comments say what is cut and why, as the sheet's title does.
    const std::string cut = fmt::format("# slots cut {:.2f} mm long: the length the prediction",
                                        layout["slot_length_mm"].get<double>());
    EXPECT_TRUE(std::ranges::any_of(comments, [&](const std::string& c) {
        return c.starts_with(cut);
    })) << cut;
    EXPECT_EQ(line, "slot,centre_mm,centre_in,side,offset_mm,offset_in,length_mm,length_in,"
                    "width_mm,width_in,ends,from_tube_end_mm,from_tube_end_in");
    const std::regex row(
        R"((\d+),(\d+\.\d\d),(\d+\.\d\d\d),(left|right),(\d+\.\d\d),)"
        R"((\d+\.\d\d\d),(\d+\.\d\d),(\d+\.\d\d\d),(\d+\.\d\d),(\d+\.\d\d\d),round,)"
        R"((\d+\.\d\d),(\d+\.\d\d\d))");
    // The standard tube's end plate is taken as thick as its wall.
    const double plate = layout["wall_mm"].get<double>();
    std::size_t i = 0;
    for (; std::getline(csv, line); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, row)) << line;
        const auto& slot = layout["slots"][i];
        const double centre = slot["end_plate_to_center_mm"];
        EXPECT_EQ(std::stoi(m[1]), slot["number"]);
        EXPECT_NEAR(std::stod(m[2]), centre, 0.005 + 1e-9) << line;
        EXPECT_NEAR(std::stod(m[3]), centre / 25.4, 0.0005 + 1e-9) << line;
        EXPECT_EQ(m[4], slot["side"]);
        EXPECT_NEAR(std::stod(m[5]), layout["slot_offset_mm"].get<double>(), 0.005 + 1e-9);
        EXPECT_NEAR(std::stod(m[7]), layout["slot_length_mm"].get<double>(), 0.005 + 1e-9);
        EXPECT_NEAR(std::stod(m[11]), centre + plate, 0.005 + 1e-9) << line;
        EXPECT_NEAR(std::stod(m[12]), (centre + plate) / 25.4, 0.0005 + 1e-9) << line;
    }
    EXPECT_EQ(i, 8u);
}

TEST_F(Template, never_replaces_a_file_unless_forced)
{
    for (const char* option : {"--template", "--csv"}) {
        const std::string path = PathOf(std::string("kept") + (option[2] == 't' ? ".pdf" : ".csv"));
        std::ofstream(path) << "mine";
        const auto refused = Design({option, path});
        EXPECT_EQ(refused.status, kExitCalculationFailed);
        EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
        EXPECT_EQ(Read(path), "mine");

        const auto forced = Design({option, path, "--force"});
        EXPECT_EQ(forced.status, kExitSuccess) << forced.err;
        EXPECT_NE(Read(path), "mine");
    }
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"kept.csv", "kept.pdf"}));
}

TEST_F(Template, an_unwritable_path_or_a_failing_design_writes_nothing)
{
    fs::create_directory(PathOf("folder.pdf"));
    for (const std::string& path : {PathOf("missing/folder/t.pdf"), PathOf("folder.pdf")}) {
        const auto run = Design({"--template", path, "--force"});
        EXPECT_EQ(run.status, kExitCalculationFailed) << path;
        EXPECT_NE(run.err.find("cannot write "), std::string::npos) << run.err;
    }
    const auto failing = RunCli({"--slots", "1", "--waveguide", "WR-90", "--freq", "10000",
                                 "--template", PathOf("t.pdf"), "--csv", PathOf("t.csv")});
    EXPECT_EQ(failing.status, kExitCalculationFailed);
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"folder.pdf"});
}

} // namespace
} // namespace pelorin::cli
