#include "cli/options.h"
#include "analysis/match.h"
#include "cli/version.h"
#include "drawing/shop_drawing.h"
#include "fullwave/job.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

namespace pelorin::cli {
namespace {

constexpr const char* kDescription =
    R"(Designs a resonant array of longitudinal slots in the broad wall of a rectangular
waveguide. From the number of slots, the waveguide's inside dimensions and the
operating frequency it prints the cutoff wavelength and frequency, the free-space
and guide wavelengths, the slot offset, length, spacing and width and the
end-plate distance, every length in millimetres and inches; on request the
cutting list and a true-scale printable template.)";

// Blank lines between the examples keep them apart in the manual page too.
constexpr const char* kFooter = R"(Examples:
  pelorin-cli --slots 8 --waveguide WR-90 --freq 10368

  pelorin-cli --slots 8 --waveguide WR-187 --freq 5800 --layout --template array.pdf

  pelorin-cli --slots 30 --waveguide WR-90 --freq 10368 --slot-ends round --template cut.dxf

  pelorin-cli --slots 10 --wide 0.9 --narrow 0.4 --freq 10000 --json

  pelorin-cli --slots 16 --waveguide WR-90 --freq 10368 --analyse --report array.pdf

  pelorin-cli --list-waveguides

Numbers take a full stop for decimals; a comma may only separate thousands (10,000).

Exit status:
  0  the design was calculated and everything asked for was written
  1  the design cannot be calculated, the full-wave engine or a temporary
     folder is missing, or a file or standard output cannot be written
  2  a usage error: a missing, unknown or malformed option, or work refused as
     unbounded (a drawing of over 1000 pages, slots that overlap or pass a
     wall); nothing was printed, written or simulated)";

// Refuses an empty value, and one that is one of our own options: that is
// an option whose value was forgotten.
CLI::Validator RealValue(std::shared_ptr<const std::vector<std::string>> optionNames)
{
    return CLI::Validator(
        [optionNames](std::string& value) -> std::string {
            if (value.empty()) {
                return "needs a value; it was given an empty one";
            }
            for (const std::string& name : *optionNames) {
                if (value == name || value.starts_with(name + "=")) {
                    return "needs a value, but was followed by the option " + name;
                }
            }
            return "";
        },
        "");
}

// The names of a descriptor table, as an option's allowed values.
template <class Table, class Row>
std::vector<std::string> NamesIn(const Table& table, std::string_view Row::*name)
{
    std::vector<std::string> names;
    for (const Row& row : table) {
        names.emplace_back(row.*name);
    }
    return names;
}

} // namespace

void DescribeOptions(CLI::App& app, Options& options)
{
    app.description(kDescription);
    app.footer(kFooter);

    const analysis::ToleranceOptions defaults;
    auto* slots = app.add_option("--slots", options.slots, "number of slots in the array")
                      ->type_name("NUMBER");
    auto* wide =
        app.add_option("--wide", options.wide, "inside wide (broad-wall) dimension, inches")
            ->type_name("NUMBER");
    auto* narrow = app.add_option("--narrow", options.narrow, "inside narrow dimension, inches")
                       ->type_name("NUMBER");
    auto* freq =
        app.add_option("--freq", options.freq, "operating frequency, MHz")->type_name("NUMBER");
    auto* waveguide =
        app.add_option("--waveguide", options.waveguide,
                       "a standard guide instead of --wide and --narrow: WR-90, WG16, R100")
            ->type_name("NAME");
    auto* shopDrawing =
        app.add_option("--template", options.templatePath,
                       "the shop drawing: .pdf tiled on paper, .svg one sheet, .dxf for CAM")
            ->type_name("FILE");
    auto* svg = app.add_option("--svg", options.svgPath, "the same as --template, always as SVG")
                    ->type_name("FILE");
    const std::vector<CLI::Option*> valued{
        slots,
        wide,
        narrow,
        freq,
        waveguide,
        shopDrawing,
        svg,
        app.add_option("--paper", options.paper,
                       "paper for a PDF: a4, letter, a3 or tabloid (default: the system's)")
            ->type_name("SIZE"),
        app.add_option("--wall", options.wall,
                       "wall thickness, inches or mm (1.27mm); default: a standard tube's")
            ->type_name("THICKNESS"),
        app.add_option("--plate", options.plate,
                       "end plate's thickness, mm or in after it, fitted flush inside the "
                       "tube's end (default: the wall's)")
            ->type_name("LENGTH"),
        app.add_option("--slot-ends", options.slotEnds,
                       "square, or round for slots milled with an end mill")
            ->type_name("SHAPE")
            ->check(CLI::IsMember(NamesIn(drawing::kSlotEndsNames, &drawing::SlotEndsName::name),
                                  CLI::ignore_case)),
        app.add_option("--csv", options.csvPath, "write the cutting list to FILE for a spreadsheet")
            ->type_name("FILE"),
        app.add_option("--sweep", options.sweep,
                       fmt::format("the predicted match's frequencies, LOW:HIGH:STEP MHz "
                                   "(default: +-{} %)",
                                   100.0 * analysis::kSweepHalfWidth))
            ->type_name("RANGE"),
        app.add_option("--tolerance", options.tolerance,
                       fmt::format("machining tolerance of the slots, mm, or in after it "
                                   "(default {})",
                                   defaults.toleranceMm))
            ->type_name("LENGTH"),
        app.add_option("--runs", options.runs,
                       fmt::format("Monte Carlo runs of the tolerance (default {})", defaults.runs))
            ->type_name("NUMBER"),
        app.add_option("--seed", options.seed,
                       fmt::format("seed of the Monte Carlo runs (default {})", defaults.seed))
            ->type_name("NUMBER"),
        app.add_option("--plots", options.plotsPath,
                       "draw the predicted match and pattern to FILE (.pdf or .svg)")
            ->type_name("FILE"),
        app.add_option("--touchstone", options.touchstonePath,
                       "write S11 over the sweep to FILE.s1p: the full-wave run's with --verify, "
                       "else the prediction's")
            ->type_name("FILE"),
        app.add_option("--pattern-csv", options.patternCsvPath,
                       "write the pattern to FILE: the prediction on its fine grid, and the "
                       "full-wave cut with --verify")
            ->type_name("FILE"),
        app.add_option("--metal", options.metal,
                       "the walls' metal, for the gain: copper (default), brass, aluminium, "
                       "silver, or a conductivity in S/m")
            ->type_name("METAL"),
        app.add_option("--measured", options.measuredPath,
                       "compare a measurement (a one-port Touchstone file) with the prediction, "
                       "and say how far the slots are off")
            ->type_name("FILE"),
        app.add_option("--mesh", options.mesh,
                       "accuracy of --verify and --tune: coarse, normal (default), fine")
            ->type_name("MESH")
            ->check(CLI::IsMember(NamesIn(fullwave::kMeshNames, &fullwave::MeshName::name),
                                  CLI::ignore_case)),
        app.add_option("--jobs", options.jobs,
                       "threads of the full-wave engine (default: all cores)")
            ->type_name("NUMBER"),
        app.add_option("--slot-length", options.slotLength,
                       "slot length: mm, or in after it; resonant (slot model) or tuned (--tune)")
            ->type_name("LENGTH"),
        app.add_option("--report", options.reportPath,
                       "one PDF: design, cutting list, prediction, plots and template")
            ->type_name("FILE"),
    };
    waveguide->excludes(wide)->excludes(narrow);
    shopDrawing->excludes(svg);
    app.add_flag("--list-waveguides", options.listWaveguides,
                 "list the standard waveguides, their other names and cutoffs");
    app.add_flag("--json", options.json, "print one JSON object instead of text");
    app.add_flag("--layout", options.layout, "print the cutting list of every slot");
    app.add_flag("--verify", options.verify,
                 "simulate the array as cut with openEMS (takes minutes)");
    app.add_flag("--tune", options.tune, "tune the slot length by at most 3 full-wave runs");
    app.add_flag("--analyse,--analyze", options.analyse,
                 "predict match, bandwidth, pattern, directivity and tolerance");
    app.add_flag("--force", options.force, "let a file option replace an existing regular file");
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", fmt::format("{} {}", kProgramName, kProgramVersion),
                         "print the program's name and version and exit");

    auto names = std::make_shared<std::vector<std::string>>();
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            names->push_back("--" + name);
        }
        for (const std::string& name : option->get_snames()) {
            names->push_back("-" + name);
        }
    }
    for (CLI::Option* option : valued) {
        option->check(RealValue(names));
    }
}

} // namespace pelorin::cli
