#include "run_cli.h"
#include "stub_engine_folder.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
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
    // With how high it goes where it runs above the axis.
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex(R"(VSWR, measured(, above the top to [\d.]+ at [\d.]+ MHz)? \(left axis\))")))
        << text;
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
         {"16 slots in WR-90", "Cutoff frequency", "6,561.68 MHz", "Prediction", "the slots as cut",
          "Directivity", "VSWR 1.5", "relative power (dB)", "Print at 100 % (actual size)",
          "Cutting list", "16", "Figure 3: Match: S11 on a Smith chart (predicted)"}) {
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

// The report's one line of advice follows what the run knows: the
// measurement's fit first, then full wave, then the predicted cut. The
// measured tubes are the prediction of slots cut longer or shorter than
// the design's 13.65 mm, as an analyser would give them.
struct AdviceCase {
    const char* name;
    std::vector<std::string> args; // after the design; "M/" names a measured file
    bool customGuide = false;
    const char* advises = "";
};

class ReportAdvice : public testing::StubEngineFolder,
                     public ::testing::WithParamInterface<AdviceCase> {};

TEST_P(ReportAdvice, follows_what_the_run_knows)
{
    std::vector<std::string> args =
        GetParam().customGuide ? std::vector<std::string>{"--slots", "8", "--freq", "10368"}
                               : kDesign;
    for (const std::string& arg : GetParam().args) {
        if (!arg.starts_with("M/")) {
            args.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(2);
        const std::string path = PathOf(name + ".s1p");
        if (name == "flat") {
            std::ofstream(path) << "# MHz S RI R 50\n10300 0.9 0.0\n10310 0.9 0.0\n";
        } else {
            const auto written = RunCli(DesignWith(
                name == "same"
                    ? std::vector<std::string>{"--touchstone", path}
                    : std::vector<std::string>{"--slot-length", name == "long" ? "13.9" : "13.4",
                                               "--touchstone", path}));
            ASSERT_EQ(written.status, kExitSuccess) << written.err;
        }
        args.push_back(path);
    }
    args.insert(args.end(), {"--report", PathOf("r.pdf")});
    const auto run = RunCli(args);
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const std::string summary =
        OneSpaced(Shell(fmt::format("{} -f 1 -l 2 {} -", PDFTOTEXT, PathOf("r.pdf"))));
    const std::size_t at = summary.find("Recommendation: ");
    ASSERT_NE(at, std::string::npos) << summary;
    const std::string advice = summary.substr(at, summary.find(". ", at) + 1 - at);
    EXPECT_NE(advice.find(GetParam().advises), std::string::npos) << advice;
    EXPECT_EQ(advice.find(".."), std::string::npos) << advice;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportAdvice,
    ::testing::Values(
        AdviceCase{"the_cut",
                   {},
                   false,
                   "cut to 13.65 mm, as the template shows, and measure the tube (--measured)"},
        AdviceCase{"a_mismatched_length",
                   {"--slot-length", "14"},
                   false,
                   "cut to 13.65 mm (--slot-length matched), not 14.00 mm, predicted at VSWR "
                   "1.514."},
        AdviceCase{"an_unknown_wall",
                   {"--wide", "0.9", "--narrow", "0.4", "--slot-length", "half-wave"},
                   true,
                   "give the wall (--wall), so that the slot model finds the length that matches"},
        AdviceCase{"a_taper",
                   {"--taper", "taylor:25"},
                   false,
                   "cut each slot to its own offset and length, 13."},
        AdviceCase{"a_full_wave_mismatch",
                   {"--verify", "--mesh", "coarse", "--slot-length", "15"},
                   false,
                   "tune the length in full wave before cutting (--tune --verify --slot-length "
                   "tuned): full wave finds VSWR"},
        // Slots that act long cannot be trimmed: a new tube, cut shorter.
        AdviceCase{"slots_measured_long",
                   {"--measured", "M/long"},
                   false,
                   "cut to 13.40 mm: these slots act 0.25 mm too long"},
        AdviceCase{"slots_measured_short",
                   {"--measured", "M/short"},
                   false,
                   "trim 0.25 mm, 0.126 mm from each end of every slot, to 13.90 mm"},
        AdviceCase{"slots_measured_matched",
                   {"--measured", "M/same"},
                   false,
                   "keep the slots as cut: the tube as measured matches at 10368.00 MHz."},
        AdviceCase{"a_taper_measured_long",
                   {"--taper", "taylor:25", "--measured", "M/long"},
                   false,
                   "% shorter, the longest to"},
        AdviceCase{"a_flat_measurement",
                   {"--measured", "M/flat"},
                   false,
                   "measure again before changing the slots: Do not trust this fit: the trace is "
                   "flat"}),
    [](const auto& row) { return std::string(row.param.name); });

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

// Every word pdftotext finds on a page, with its box, in points.
struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
    double pageWidth, pageHeight;
    std::string text;
};

std::vector<Word> WordsOf(const std::string& pdf)
{
    const std::string xml = Shell(fmt::format("{} -bbox {} -", PDFTOTEXT, pdf));
    std::vector<Word> words;
    const std::regex page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    const std::regex word(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    int number = 0;
    double width = 0.0;
    double height = 0.0;
    std::istringstream lines(xml);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, page)) {
            ++number;
            width = std::stod(m[1]);
            height = std::stod(m[2]);
        } else if (std::regex_search(line, m, word)) {
            words.push_back({number, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                             std::stod(m[4]), width, height, m[5]});
        }
    }
    return words;
}

// A designed array's report on every paper, A5 upright too: every word on
// its page, the taper named in the PDF's title, every page's head and every
// chart; only the template's pages say "mm, 1:1"; the summary and the
// numbered figures the text names.
class ReportOnPaper : public pelorin::testing::ScratchFolder,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(ReportOnPaper, keeps_every_word_on_the_page_and_names_the_taper)
{
    const std::string paper = GetParam();
    std::vector<std::string> args{"--slots",    "16",       "--waveguide",  "WR-90",
                                  "--freq",     "10368",    "--taper",      "taylor:25",
                                  "--coupling", "--report", PathOf("r.pdf")};
    if (paper == "a5") {
        ::setenv("PAPERSIZE", "a5", 1); // no --paper names it; the system's may
    } else {
        args.insert(args.end(), {"--paper", paper});
    }
    const auto run = RunCli(args);
    ::unsetenv("PAPERSIZE");
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const std::vector<Word> words = WordsOf(PathOf("r.pdf"));
    ASSERT_FALSE(words.empty());
    if (paper == "a5") {
        EXPECT_NEAR(std::min(words.front().pageWidth, words.front().pageHeight), 419.5, 1.0);
    }
    // The template's tiles cut its drawing at their edges by design.
    std::set<int> tiles;
    for (const Word& w : words) {
        if (w.text == "Print" || w.text == "Cutting") {
            tiles.insert(w.page);
        }
    }
    for (const Word& w : words) {
        if (tiles.contains(w.page)) {
            continue;
        }
        EXPECT_GE(w.xMin, 0.0) << w.text << " on page " << w.page;
        EXPECT_GE(w.yMin, 0.0) << w.text << " on page " << w.page;
        EXPECT_LE(w.xMax, w.pageWidth) << w.text << " on page " << w.page;
        EXPECT_LE(w.yMax, w.pageHeight) << w.text << " on page " << w.page;
    }
    const std::string taper = "Taylor 25 dB, n-bar 4, coupled";
    const std::string info = Shell(std::string(PDFINFO) + " " + PathOf("r.pdf"));
    EXPECT_NE(info.find("Title:           Pelorin report: 16 slots in WR-90, 0.9 x 0.4 in "
                        "waveguide at 10368 MHz; " +
                        taper),
              std::string::npos)
        << info;
    const int pages = Pages(PathOf("r.pdf"));
    int charts = 0;
    for (int page = 1; page <= pages; ++page) {
        const std::string text = OneSpaced(
            Shell(fmt::format("{} -f {} -l {} {} -", PDFTOTEXT, page, page, PathOf("r.pdf"))));
        EXPECT_NE(text.find("Pelorin report: 16 slots, WR-90, 10368 MHz; " + taper),
                  std::string::npos)
            << "page " << page << ": " << text;
        const bool chart = text.find("Figure ") != std::string::npos &&
                           std::regex_search(text, std::regex(R"(Figure \d: (Match|Pattern))"));
        if (chart) {
            ++charts;
            EXPECT_NE(text.find("16 slots in WR-90, 0.9 x 0.4 in waveguide at 10368 MHz; " + taper),
                      std::string::npos)
                << "page " << page << ": " << text;
        }
        const bool tile = text.find("Print at 100 %") != std::string::npos ||
                          text.find("Cutting list") != std::string::npos;
        // On A5 the template's head may lose its last words to fit.
        if (tile) {
            EXPECT_NE(text.find("; template, mm"), std::string::npos) << "page " << page;
        } else {
            EXPECT_EQ(text.find("1:1"), std::string::npos) << "page " << page;
        }
    }
    EXPECT_EQ(charts, 3);
    const std::string all = ReadText(PathOf("r.pdf"));
    for (const char* part :
         {"Summary Design: 16 slots", "Recommendation: cut each slot", "Figure 1 plots the match",
          "Figure 1: Match: VSWR", "Figure 2: Pattern", "Figure 3: Match: S11"}) {
        EXPECT_NE(all.find(part), std::string::npos) << part << " in:\n" << all;
    }
    // One heading each, the prediction's too.
    for (const char* heading : {"Summary", "Design", "Prediction (a model, not a measurement)"}) {
        const std::size_t first = all.find(std::string(heading) + " ");
        EXPECT_NE(first, std::string::npos) << heading;
    }
    EXPECT_EQ(all.find("Prediction Prediction"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Papers, ReportOnPaper,
                         ::testing::Values("a4", "letter", "a3", "tabloid", "a5"),
                         [](const auto& row) { return std::string(row.param); });

// A measurement of 300,000 points: the SVG plots are thinned to what the
// page shows, under 5 MB each, and librsvg opens them.
TEST_F(Plots, a_long_measurement_gives_svg_plots_a_viewer_opens)
{
    {
        std::ofstream out(PathOf("big.s1p"));
        out << "# MHZ S RI R 50\n";
        constexpr int kPoints = 300'000;
        for (int i = 0; i < kPoints; ++i) {
            const double mhz = 9800.0 + 1100.0 * i / (kPoints - 1);
            // A resonance's circle, with noise on it as an analyser gives.
            const double turn = 2.0 * 3.141592653589793 * (mhz - 10368.0) / 300.0;
            const double noise = 0.004 * std::sin(i * 12.9898) * std::cos(i * 78.233);
            out << fmt::format("{:.6f} {:.6f} {:.6f}\n", mhz, 0.3 * std::cos(turn) + noise,
                               -0.3 * std::sin(turn) - noise);
        }
    }
    const auto run =
        RunCli(DesignWith({"--measured", PathOf("big.s1p"), "--plots", PathOf("p.svg")}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    for (const char* file : {"p.svg", "p-smith.svg"}) {
        EXPECT_LT(fs::file_size(PathOf(file)), 5'000'000U) << file;
        const auto opened = pelorin::testing::RunCommand(
            fmt::format("{} -o {} {}", RSVG_CONVERT, PathOf("out.png"), PathOf(file)));
        EXPECT_EQ(opened.status, 0) << file << ": " << opened.output;
        EXPECT_GT(fs::file_size(PathOf("out.png")), 1000U) << file;
    }
}

// A trace above the VSWR axis's top says in the legend how high it goes;
// the Smith chart labels each trace's ends with their frequencies.
TEST_F(Plots, a_vswr_off_the_top_is_noted_and_the_smith_chart_names_its_ends)
{
    const auto run = RunCli(DesignWith({"--slot-length", "16", "--plots", PathOf("p.pdf")}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const std::string text = ReadText(PathOf("p.pdf"));
    EXPECT_TRUE(
        std::regex_search(text, std::regex(R"(above the top to \d+\.\d{3} at \d+\.\d{2} MHz)")))
        << text;
    const std::string smith = ReadText(PathOf("p-smith.pdf"));
    for (const char* part : {"9849.60 MHz", "10886.40 MHz"}) {
        EXPECT_NE(smith.find(part), std::string::npos) << part << " in:\n" << smith;
    }
}

} // namespace
} // namespace pelorin::cli
