#include "run_cli.h"
#include "stub_engine_folder.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <unistd.h>
#include <vector>

namespace pelorin::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

std::string Shell(const std::string& command)
{
    return pelorin::testing::RunCommand(command).output;
}

int Pages(const std::string& pdf)
{
    std::smatch pages;
    const std::string info = Shell(std::string(PDFINFO) + " " + pdf);
    return std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(pages[1])
                                                                           : -1;
}

// Every run of blanks and line ends one space, as notes wrap.
std::string OneSpaced(const std::string& raw)
{
    std::string text;
    for (const char c : raw) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!blank || (!text.empty() && text.back() != ' ')) {
            text += blank ? ' ' : c;
        }
    }
    return text;
}

// What a reader finds in a file: pdftotext's reading of a PDF, or the texts
// of an SVG's text elements as xmllint parses them.
std::string ReadText(const std::string& path)
{
    return OneSpaced(
        path.ends_with(".pdf")
            ? Shell(fmt::format("{} {} -", PDFTOTEXT, path))
            : Shell(fmt::format("xmllint --xpath \"//*[local-name()='text']/text()\" {}", path)));
}

// One page of a PDF with its layout kept, so a table reads row by row.
std::string PageText(const std::string& pdf, int page)
{
    return OneSpaced(Shell(fmt::format("{} -layout -f {} -l {} {} -", PDFTOTEXT, page, page, pdf)));
}

using Plots = pelorin::testing::ScratchFolder;

const std::vector<std::string> kDesign{"--slots", "8", "--waveguide", "WR-90", "--freq", "10368"};

std::vector<std::string> DesignWith(std::vector<std::string> extra)
{
    std::vector<std::string> args = kDesign;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The measurement the tests read: the program's own prediction of these
// slots cut to 14 mm, written as a Touchstone file, as a builder's analyser
// would write the tube as cut.
void WriteMeasurement(const std::string& path)
{
    const auto written = RunCli(DesignWith({"--slot-length", "14", "--touchstone", path}));
    ASSERT_EQ(written.status, kExitSuccess) << written.err;
}

// What a reader sees on the pages: labelled axes with units, the VSWR 2 and
// 1.5 lines, the bands with the figures the JSON gives, the beamwidth.
TEST_F(Plots, the_plots_show_labelled_curves_and_the_bands_the_analysis_found)
{
    const auto run = RunCli({"--slots", "8", "--waveguide", "WR-90", "--freq", "10368", "--plots",
                             PathOf("p.pdf"), "--json", "--slot-length", "resonant"});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(Pages(PathOf("p.pdf")), 2);
    const auto a = nlohmann::json::parse(run.out)["analysis"];
    const std::string text = Shell(std::string(PDFTOTEXT) + " " + PathOf("p.pdf") + " -");
    const auto band = [&](const char* key) {
        const auto& b = a["bandwidth"][key];
        return fmt::format("{:.2f} to {:.2f} MHz", b["low_mhz"].get<double>(),
                           b["high_mhz"].get<double>());
    };
    for (const std::string& part :
         {std::string("frequency (MHz)"), std::string("VSWR"), std::string("return loss (dB)"),
          std::string("VSWR 2"), std::string("VSWR 1.5"), "VSWR < 2: " + band("vswr_below_2"),
          "VSWR < 1.5: " + band("vswr_below_1_5"), std::string("relative power (dB)"),
          std::string("angle from the wall's normal"),
          fmt::format("beamwidth {:.2f} deg", a["pattern"]["beamwidth_deg"].get<double>())}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
    }
}

// Both half-power points, each with its own sign, and the beamwidth, however
// narrow the beam; the design and the plane named; grating lobes named as
// such at the angles the JSON gives.
struct PlottedDesign {
    const char* slots;
    const char* mhz;
    bool gratingLobes;
};

class PlotsOfDesign : public pelorin::testing::ScratchFolder,
                      public ::testing::WithParamInterface<PlottedDesign> {};

TEST_P(PlotsOfDesign, mark_the_beam_and_name_the_design_and_plane)
{
    const PlottedDesign& d = GetParam();
    const auto run = RunCli({"--slots", d.slots, "--waveguide", "WR-90", "--freq", d.mhz, "--plots",
                             PathOf("p.pdf"), "--json"});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const auto p = nlohmann::json::parse(run.out)["analysis"]["pattern"];
    const std::string text = Shell(std::string(PDFTOTEXT) + " " + PathOf("p.pdf") + " -");
    std::vector<std::string> parts{
        fmt::format("half power {:.2f} deg", p["half_power_low_deg"].get<double>()),
        fmt::format("half power +{:.2f} deg, beamwidth {:.2f} deg",
                    p["half_power_high_deg"].get<double>(), p["beamwidth_deg"].get<double>()),
        fmt::format("{} slots in WR-90", d.slots), "H-plane"};
    for (const auto& lobe : p["grating_lobes"]) {
        parts.push_back(fmt::format("grating lobe {:.1f} deg", lobe["deg"].get<double>()));
    }
    EXPECT_EQ(p["grating_lobes"].empty(), !d.gratingLobes);
    for (const std::string& part : parts) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, PlotsOfDesign,
    ::testing::Values(PlottedDesign{"8", "10368", false}, PlottedDesign{"11", "10368", false},
                      PlottedDesign{"100", "10368", false}, PlottedDesign{"8", "6693", true}),
    [](const auto& row) {
        return fmt::format("{}_slots_at_{}_MHz", row.param.slots, row.param.mhz);
    });

// A measurement goes on the match chart beside the prediction, in a line of
// its own kind, named in the legend.
TEST_F(Plots, a_measured_trace_is_drawn_beside_the_prediction)
{
    const auto written = RunCli({"--slots", "8", "--waveguide", "WR-90", "--freq", "10368",
                                 "--slot-length", "14", "--touchstone", PathOf("m.s1p")});
    ASSERT_EQ(written.status, kExitSuccess) << written.err;
    const auto run = RunCli({"--slots", "8", "--waveguide", "WR-90", "--freq", "10368",
                             "--measured", PathOf("m.s1p"), "--plots", PathOf("p.pdf")});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const std::string text = Shell(std::string(PDFTOTEXT) + " " + PathOf("p.pdf") + " -");
    EXPECT_NE(text.find("VSWR, measured (left axis)"), std::string::npos) << text;
    EXPECT_NE(text.find("VSWR, transmission-line model (left axis)"), std::string::npos) << text;
}

// Every page of a report, charts too, on the paper asked for.
TEST_F(Plots, a_report_is_on_its_paper_throughout)
{
    const auto run = RunCli({"--slots", "8", "--waveguide", "WR-90", "--freq", "10368", "--report",
                             PathOf("r.pdf"), "--paper", "letter"});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const int pages = Pages(PathOf("r.pdf"));
    ASSERT_GT(pages, 3);
    const std::string info =
        Shell(fmt::format("{} -f 1 -l {} {}", PDFINFO, pages, PathOf("r.pdf")));
    const std::regex size(R"(Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)");
    int seen = 0;
    for (auto it = std::sregex_iterator(info.begin(), info.end(), size);
         it != std::sregex_iterator(); ++it, ++seen) {
        const double w = std::stod((*it)[2]);
        const double h = std::stod((*it)[3]);
        EXPECT_NEAR(std::min(w, h), 612.0, 1.0) << "page " << (*it)[1];
        EXPECT_NEAR(std::max(w, h), 792.0, 1.0) << "page " << (*it)[1];
    }
    EXPECT_EQ(seen, pages);
}

TEST_F(Plots, an_svg_holds_both_plots_on_one_sheet)
{
    const auto run = RunCli(
        {"--slots", "8", "--waveguide", "WR-90", "--freq", "10368", "--plots", PathOf("p.svg")});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(std::system(("xmllint --noout " + PathOf("p.svg")).c_str()), 0);
    const std::string head = Shell("head -c 400 " + PathOf("p.svg"));
    EXPECT_NE(head.find("width=\"210mm\""), std::string::npos) << head;
    EXPECT_NE(head.find("height=\"297mm\""), std::string::npos) << head;
}

TEST_F(Plots, the_report_keeps_design_prediction_plots_template_and_cutting_list)
{
    const auto run = RunCli({"--slots", "16", "--waveguide", "WR-90", "--freq", "10368", "--report",
                             PathOf("r.pdf"), "--paper", "letter"});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const std::string text = Shell(std::string(PDFTOTEXT) + " " + PathOf("r.pdf") + " -");
    for (const char* part :
         {"16 slots in WR-90", "Cutoff frequency: 6,561.68MHz", "Prediction", "the slots as cut",
          "Directivity", "VSWR 1.5", "relative power (dB)", "Print at 100 % (actual size)",
          "Cutting list", "16", "Match: S11 on a Smith chart (predicted)"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    EXPECT_GE(Pages(PathOf("r.pdf")), 5);
    // A PDF reader lists it by the design.
    const std::string info = Shell(std::string(PDFINFO) + " " + PathOf("r.pdf"));
    EXPECT_NE(info.find("Title:           Pelorin report: 16 slots in WR-90"), std::string::npos)
        << info;
    EXPECT_NE(info.find("Subject:         The design, its cutting list"), std::string::npos)
        << info;
}

TEST_F(Plots, a_file_name_the_plots_cannot_take_is_a_usage_error)
{
    for (const auto& [option, file] :
         {std::pair{"--plots", "p.png"}, std::pair{"--report", "r.svg"}}) {
        const auto run = RunCli(
            {"--slots", "8", "--waveguide", "WR-90", "--freq", "10368", option, PathOf(file)});
        EXPECT_EQ(run.status, kExitUsage) << option;
        EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_empty(folder_));
}

// The Smith chart goes to a file of its own beside the plots, named after
// them, in their format: the design, the grid, the VSWR circles, each trace
// in the legend, and with a measurement the warning that only its |S11|
// compares.
struct SmithCase {
    const char* name;
    const char* plots;
    const char* smith;
    bool measured;
    friend void PrintTo(const SmithCase& row, std::ostream* out) { *out << row.name; }
};

class SmithPlots : public pelorin::testing::ScratchFolder,
                   public ::testing::WithParamInterface<SmithCase> {};

TEST_P(SmithPlots, go_beside_the_plots_with_every_trace_in_the_legend)
{
    const SmithCase& row = GetParam();
    std::vector<std::string> extra{"--plots", PathOf(row.plots)};
    if (row.measured) {
        WriteMeasurement(PathOf("m.s1p"));
        extra.insert(extra.end(), {"--measured", PathOf("m.s1p")});
    }
    const auto run = RunCli(DesignWith(extra));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const std::string smith = PathOf(row.smith);
    EXPECT_TRUE(fs::exists(PathOf(row.plots)));
    ASSERT_TRUE(fs::exists(smith));
    EXPECT_NE(run.out.find(fmt::format("Smith chart written to {}", smith)), std::string::npos)
        << run.out;
    if (smith.ends_with(".pdf")) {
        EXPECT_EQ(Pages(smith), 1);
    }
    const std::string text = ReadText(smith);
    for (const char* part : {"Match: S11 on a Smith chart", "8 slots in WR-90",
                             "S11, transmission-line model", "VSWR 2", "VSWR 1.5", "+j1", "-j0.5",
                             "The mark on each trace: the design frequency, "
                             "10368.00 MHz"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
    }
    for (const char* part : {"S11, measured", "The measured trace's angle is at an unknown "
                                              "reference plane"}) {
        EXPECT_EQ(text.find(part) != std::string::npos, row.measured) << part << " in:\n" << text;
    }
    EXPECT_EQ(text.find("(predicted)") != std::string::npos, !row.measured) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SmithPlots,
    ::testing::Values(SmithCase{"pdf_of_the_prediction", "p.pdf", "p-smith.pdf", false},
                      SmithCase{"pdf_with_a_measurement", "p.pdf", "p-smith.pdf", true},
                      SmithCase{"svg_with_a_measurement", "plots.svg", "plots-smith.svg", true}),
    [](const auto& row) { return std::string(row.param.name); });

// The Smith chart's file is checked before any work as the plots' own is: one
// already there stops the run with nothing written, unless --force; one that
// another option names is a usage error.
TEST_F(Plots, the_smith_chart_file_is_checked_before_any_work_as_the_plots_are)
{
    std::ofstream(PathOf("p-smith.pdf")) << "kept";
    const auto refused = RunCli(DesignWith({"--plots", PathOf("p.pdf")}));
    EXPECT_EQ(refused.status, kExitCalculationFailed);
    EXPECT_NE(refused.err.find(fmt::format("cannot write {}", PathOf("p-smith.pdf"))),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(PathOf("p.pdf")));
    EXPECT_EQ(Shell(fmt::format("cat {}", PathOf("p-smith.pdf"))), "kept");

    const auto forced = RunCli(DesignWith({"--plots", PathOf("p.pdf"), "--force"}));
    EXPECT_EQ(forced.status, kExitSuccess) << forced.err;
    EXPECT_EQ(Pages(PathOf("p-smith.pdf")), 1);

    const auto clash =
        RunCli(DesignWith({"--plots", PathOf("q.pdf"), "--report", PathOf("q-smith.pdf")}));
    EXPECT_EQ(clash.status, kExitUsage);
    EXPECT_NE(clash.err.find(fmt::format("both name {}", PathOf("q-smith.pdf"))), std::string::npos)
        << clash.err;
}

// A report with a measurement has the Smith chart, and a page of the
// measured figures beside the predicted ones, as the JSON gives them, with
// the fit's advice; without one, the Smith chart and no such page.
TEST_F(Plots, a_report_of_a_measurement_tabulates_it_beside_the_prediction)
{
    WriteMeasurement(PathOf("m.s1p"));
    for (const bool measured : {true, false}) {
        std::vector<std::string> extra{"--report", PathOf("r.pdf"), "--json",
                                       "--force",  "--slot-length", "14"};
        if (measured) {
            extra.insert(extra.end(), {"--measured", PathOf("m.s1p")});
        }
        const auto run = RunCli(DesignWith(extra));
        ASSERT_EQ(run.status, kExitSuccess) << run.err;
        std::string smith;
        std::string table;
        for (int page = 1; page <= Pages(PathOf("r.pdf")); ++page) {
            const std::string text = PageText(PathOf("r.pdf"), page);
            if (text.find("Match: S11 on a Smith chart") != std::string::npos) {
                smith = text;
            }
            if (text.find("Measured (--measured), beside the prediction") != std::string::npos) {
                table = text;
            }
        }
        ASSERT_FALSE(smith.empty()) << "measured " << measured;
        EXPECT_EQ(smith.find("S11, measured") != std::string::npos, measured) << smith;
        EXPECT_EQ(table.empty(), !measured) << table;
        if (!measured) {
            continue;
        }
        const auto json = nlohmann::json::parse(run.out);
        const auto& m = json["measured"];
        const auto& a = json["analysis"];
        const auto band = [](const nlohmann::json& b) {
            return fmt::format("{:.2f} to {:.2f} MHz", b["low_mhz"].get<double>(),
                               b["high_mhz"].get<double>());
        };
        const double cut = a["slot_lengths"]["cut_mm"];
        const double advised = m["fit"]["advised_cut_mm"];
        for (const std::string& part :
             {std::string("figure measured predicted"),
              fmt::format("VSWR at 10368.00 MHz {:.3f} {:.3f}", m["design"]["vswr"].get<double>(),
                          a["design"]["vswr"].get<double>()),
              fmt::format("best match VSWR {:.3f} at {:.2f} MHz", m["best"]["vswr"].get<double>(),
                          m["best"]["mhz"].get<double>()),
              fmt::format("VSWR below 2 {}", band(m["bandwidth"]["vswr_below_2"])),
              fmt::format("The slots act as if {:.2f} mm long (cut {:.2f} mm)",
                          m["fit"]["acts_as_length_mm"].get<double>(), cut),
              fmt::format("The slots act {:.2f} mm too long: slots cut {:.2f} mm shorter, to "
                          "{:.2f} mm, would match at 10368.00 MHz.",
                          cut - advised, cut - advised, advised)}) {
            EXPECT_NE(table.find(part), std::string::npos) << part << " in:\n" << table;
        }
    }
}

// Against the stand-in engine fullwave_test.cpp runs: with a full-wave run
// the Smith chart draws its S11 too, and the report's measurement table has
// a column of full wave's figures, as the JSON gives them.
class PlotsWithFullWave : public testing::StubEngineFolder {};

TEST_F(PlotsWithFullWave, the_smith_chart_and_the_measurement_table_take_full_wave_too)
{
    WriteMeasurement(PathOf("m.s1p"));
    const auto run = RunCli(DesignWith({"--slot-length", "14", "--mesh", "coarse", "--verify",
                                        "--measured", PathOf("m.s1p"), "--plots", PathOf("p.svg"),
                                        "--report", PathOf("r.pdf"), "--json"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const std::string smith = ReadText(PathOf("p-smith.svg"));
    for (const char* part : {"Match: S11 on a Smith chart", "S11, transmission-line model",
                             "S11, full-wave (stand-in engine)", "S11, measured",
                             "The prediction, like full wave, gives S11 at the centre of the slot "
                             "nearest the feed"}) {
        EXPECT_NE(smith.find(part), std::string::npos) << part << " in:\n" << smith;
    }
    std::string table;
    for (int page = 1; page <= Pages(PathOf("r.pdf")); ++page) {
        const std::string text = PageText(PathOf("r.pdf"), page);
        if (text.find("Measured (--measured), beside the prediction and full wave") !=
            std::string::npos) {
            table = text;
        }
    }
    const auto json = nlohmann::json::parse(run.out);
    const auto vswr = [&](const nlohmann::json& figures) {
        return fmt::format("{:.3f}", figures["design"]["vswr"].get<double>());
    };
    const auto& wave = json["fullwave"]["verify"];
    const auto& waveBand = wave["bandwidth"]["vswr_below_2"];
    for (const std::string& part :
         {std::string("figure measured predicted full wave"),
          fmt::format("VSWR at 10368.00 MHz {} {} {}", vswr(json["measured"]),
                      vswr(json["analysis"]), vswr(wave)),
          fmt::format("{:.2f} to {:.2f} MHz", waveBand["low_mhz"].get<double>(),
                      waveBand["high_mhz"].get<double>())}) {
        EXPECT_NE(table.find(part), std::string::npos) << part << " in:\n" << table;
    }
}

} // namespace
} // namespace pelorin::cli
