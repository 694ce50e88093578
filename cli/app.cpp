#include "cli/app.h"

#include "calc/error_message.h"
#include "calc/run_calculate.h"
#include "cli/json_report.h"
#include "cli/layout_text.h"
#include "cli/option_fields.h"
#include "cli/svg_template.h"
#include "design/design_warnings.h"
#include "design/layout.h"
#include "design/waveguides.h"
#include "files/whole_file.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#ifndef PELORIN_VERSION
#define PELORIN_VERSION "unknown"
#endif

namespace pelorin::cli {
namespace {

using design::Layout;
using design::Waveguide;

struct Options {
    std::string slots;
    std::string wide;
    std::string narrow;
    std::string freq;
    std::string waveguide;
    std::string svgPath;
    bool json = false;
    bool layout = false;
    bool force = false;
    bool listWaveguides = false;
};

void Describe(CLI::App& app, Options& options)
{
    app.description("Calculates a resonant slotted-waveguide antenna array, as the Pelorin "
                    "Program window does.");
    app.set_version_flag("--version", PELORIN_VERSION);
    app.add_option("--slots", options.slots, "number of slots in the array");
    auto* wide = app.add_option("--wide", options.wide, "inside wide dimension, inches");
    auto* narrow = app.add_option("--narrow", options.narrow, "inside narrow dimension, inches");
    app.add_option("--freq", options.freq, "operating frequency, MHz");
    auto* guide = app.add_option("--waveguide", options.waveguide,
                                 "a standard waveguide instead of --wide and --narrow, e.g. WR-90");
    guide->excludes(wide)->excludes(narrow);
    app.add_flag("--list-waveguides", options.listWaveguides,
                 "list the standard waveguides and their cutoff frequencies");
    app.add_flag("--json", options.json, "print one JSON object instead of text");
    app.add_flag("--layout", options.layout, "print the cutting list of every slot");
    app.add_option("--svg", options.svgPath, "write a true-scale printable template to FILE")
        ->type_name("FILE");
    app.add_flag("--force", options.force, "let --svg replace an existing file");
}

std::string KnownWaveguides()
{
    std::string names;
    for (const Waveguide& guide : design::StandardWaveguides()) {
        names += (names.empty() ? "" : ", ") + std::string(guide.name);
    }
    return names;
}

// The cutoff frequency as the window shows it once the two dimensions are
// in: the calculation itself, stopped where it needs the frequency.
std::string CutoffText(const Waveguide& guide)
{
    OptionFields fields({"", std::string(guide.wideInches), std::string(guide.narrowInches), ""});
    (void)RunCalculate(fields);
    const auto& written = fields.Written();
    const auto cutoff = std::ranges::find(written, ResultField::Text6,
                                          [](const auto& result) { return result.first; });
    return cutoff == written.end() ? "?" : cutoff->second;
}

void ListWaveguides(std::ostream& out)
{
    for (const Waveguide& guide : design::StandardWaveguides()) {
        out << fmt::format("{:<7} {} x {} in  cutoff {}\n", guide.name, guide.wideInches,
                           guide.narrowInches, CutoffText(guide));
    }
}

// Missing inputs, or a preset nobody has heard of, are usage errors.
std::optional<std::string> CheckInputs(Options& options)
{
    if (!options.waveguide.empty()) {
        const auto guide = design::FindWaveguide(options.waveguide);
        if (!guide) {
            return "unknown waveguide " + options.waveguide + "; known: " + KnownWaveguides();
        }
        options.wide = guide->wideInches;
        options.narrow = guide->narrowInches;
        options.waveguide = guide->name;
    } else if (options.wide.empty() || options.narrow.empty()) {
        return std::string("give --wide and --narrow, or --waveguide");
    }
    if (options.slots.empty() || options.freq.empty()) {
        return std::string("give --slots and --freq");
    }
    return std::nullopt;
}

void PrintResults(const OptionFields& fields, std::ostream& out)
{
    constexpr int kNameWidth = 36; // the longest name, its colon and a blank
    for (const auto& [field, text] : fields.Written()) {
        out << fmt::format("{:<{}}{}\n", fmt::format("{}:", Describe(field).plainName), kNameWidth,
                           text);
    }
}

std::string Title(const Options& options)
{
    return options.slots + " slots in " +
           (options.waveguide.empty() ? "" : options.waveguide + ", ") + options.wide + " x " +
           options.narrow + " in waveguide at " + options.freq + " MHz";
}

// Writes the template; false when it could not be written.
bool WriteTemplate(const Options& options, const Layout& layout, std::ostream& out,
                   std::ostream& err)
{
    const auto written =
        files::WriteWholeFile(options.svgPath, TemplateSvg(layout, Title(options)), options.force);
    if (!written) {
        err << "pelorin-cli: " << written.error() << "\n";
        return false;
    }
    if (!options.json) {
        out << "\nTemplate written to " << options.svgPath << "\n";
    }
    return true;
}

} // namespace

int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err)
{
    CLI::App app("pelorin-cli", "pelorin-cli");
    Options options;
    Describe(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error, out, err) == 0 ? kExitSuccess : kExitUsage;
    }
    if (options.listWaveguides) {
        ListWaveguides(out);
        return kExitSuccess;
    }
    if (const auto problem = CheckInputs(options)) {
        err << "pelorin-cli: " << *problem << "\nRun with --help for more information.\n";
        return kExitUsage;
    }

    OptionFields fields({options.slots, options.wide, options.narrow, options.freq});
    DesignValues values;
    const auto outcome = RunCalculate(fields, values);
    const auto warnings =
        outcome ? design::DesignWarnings(values) : std::vector<design::DesignWarning>{};

    std::optional<Layout> layout;
    if (outcome && (options.layout || !options.svgPath.empty())) {
        auto laidOut = design::LayOut(values);
        if (!laidOut) {
            err << "pelorin-cli: " << laidOut.error() << "\n";
            return kExitUsage;
        }
        layout = std::move(*laidOut);
    }

    if (options.json) {
        out << JsonReport(
            {{options.slots, options.wide, options.narrow, options.freq},
             options.waveguide.empty() ? std::nullopt : std::optional(options.waveguide),
             fields,
             values,
             warnings,
             outcome ? std::nullopt : std::optional(outcome.error()),
             options.layout && layout ? &*layout : nullptr});
    } else {
        PrintResults(fields, out);
        for (const design::DesignWarning& warning : warnings) {
            err << "warning: " << warning.text << "\n";
        }
        if (!outcome) {
            err << AdviceFor(outcome.error()).message << "\n";
        }
        if (options.layout && layout) {
            out << "\n" << LayoutText(*layout);
        }
    }
    if (!outcome) {
        return kExitCalculationFailed;
    }
    if (layout && !options.svgPath.empty() && !WriteTemplate(options, *layout, out, err)) {
        return kExitCalculationFailed;
    }
    return kExitSuccess;
}

} // namespace pelorin::cli
