#include "run_cli.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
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

using Plots = pelorin::testing::ScratchFolder;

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
    for (const char* part : {"16 slots in WR-90", "Cutoff frequency: 6,561.68MHz", "Prediction",
                             "the slots as cut", "Directivity", "VSWR 1.5", "relative power (dB)",
                             "Print at 100 % (actual size)", "Cutting list", "16"}) {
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

} // namespace
} // namespace pelorin::cli
