#include "cli/request.h"

#include "analysis/coupled_line.h"
#include "calc/design.h"
#include "calc/parse_number.h"
#include "calc/words.h"
#include "cli/analysis_report.h"
#include "cli/fullwave_report.h"
#include "cli/length_text.h"
#include "cli/plots.h"
#include "design/layout.h"
#include "design/wall.h"
#include "files/whole_file.h"
#include "taper/taper.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>

namespace pelorin::cli {
namespace {

std::string KnownWaveguides()
{
    std::string names;
    for (const design::Waveguide& guide : design::StandardWaveguides()) {
        names += (names.empty() ? "" : ", ") + std::string(guide.name);
    }
    return names;
}

std::optional<double> NumberIn(const std::string& text)
{
    const auto number = ParseNumber(text);
    return number ? std::optional(*number) : std::nullopt;
}

// Which template to write, if any, and in which format.
std::expected<std::optional<TemplateRequest>, std::string> TemplateFrom(const Options& options)
{
    if (!options.svgPath.empty()) {
        return TemplateRequest{options.svgPath, "--svg", TemplateFormat::Svg};
    }
    if (options.templatePath.empty()) {
        return std::nullopt;
    }
    const auto format = FormatOfPath(options.templatePath);
    if (!format) {
        return std::unexpected("--template: give a file name ending in .pdf, .svg or .dxf, not " +
                               options.templatePath);
    }
    return TemplateRequest{options.templatePath, "--template", *format};
}

// The options that shape the drawing, checked before anything is done.
std::expected<void, std::string> AddDrawingOptions(const Options& options, Request& request)
{
    auto shopDrawing = TemplateFrom(options);
    if (!shopDrawing) {
        return std::unexpected(shopDrawing.error());
    }
    request.shopDrawing = *shopDrawing;
    if (!options.paper.empty()) {
        auto paper = drawing::ParsePaper(options.paper);
        if (!paper) {
            return std::unexpected("--paper: " + paper.error());
        }
        request.paper = *paper;
    }
    if (!options.wall.empty()) {
        auto wall = WallThicknessMm(options.wall);
        if (!wall) {
            return std::unexpected(wall.error());
        }
        request.run.wallMm = *wall;
    }
    const bool onPaper =
        (request.shopDrawing && request.shopDrawing->format == TemplateFormat::Pdf) ||
        !options.reportPath.empty();
    if (!options.paper.empty() && !onPaper) {
        request.warnings.push_back(
            {"paper-unused", "--paper has no effect: only a PDF template or a report is printed "
                             "on paper"});
    }
    if (options.paper.empty() && onPaper) {
        if (const auto unknown = drawing::UnknownSystemPaper()) {
            request.warnings.push_back(
                {"unknown-system-paper",
                 "the system's paper size, " + *unknown +
                     ", is not one the paper library knows, so A4 is used; give --paper to "
                     "choose another"});
        }
    }
    // The option's check has made sure the name is one of them.
    request.ends = drawing::SlotEndsNamed(options.slotEnds).value_or(drawing::SlotEnds::Square);
    if (!options.plate.empty()) {
        const auto plate = LengthMm(options.plate, LengthUnit::Millimetres);
        if (!plate || !(*plate >= 0.0) || !(*plate < 1000.0)) {
            return std::unexpected(std::string("--plate: give the end plate's thickness in mm, "
                                               "from 0 to under 1000, such as 1.5 or 0.0625in"));
        }
        request.endPlateMm = *plate;
    } else if (const auto wall = design::WallMm(request.run.wallMm, request.run.waveguide)) {
        request.endPlateMm = *wall;
        request.endPlateAssumed = true;
    }
    return {};
}

bool WantsAnalysis(const Options& options)
{
    return options.analyse || !options.plotsPath.empty() || !options.reportPath.empty() ||
           !options.touchstonePath.empty() || !options.measuredPath.empty() ||
           !options.patternCsvPath.empty();
}

std::optional<double> WholeNumberIn(const std::string& text, double most)
{
    const auto number = ParseNumber(text);
    if (!number || !(*number >= 0.0 && *number <= most) || *number != std::floor(*number)) {
        return std::nullopt;
    }
    return *number;
}

bool WantsFullWave(const Options& options)
{
    return options.verify || options.tune || Lowercased(options.slotLength) == "tuned";
}

// A tapered or coupled design: every slot's offset and length by Elliott's
// procedure, from the slot model, which needs the wall.
std::expected<void, std::string> AddTaperOptions(const Options& options, Request& request)
{
    auto taper = taper::ParseTaper(options.taper, "--taper");
    if (!taper) {
        return std::unexpected(taper.error());
    }
    // What the slots cannot take (Villeneuve's n-bar past half of them) is a
    // usage error, refused before anything is printed; a count that is no
    // count is the layout's to refuse.
    const auto count = NumberIn(options.slots);
    if (count && *count >= 1.0 && *count <= design::kMostSlotsLaidOut &&
        std::floor(*count) == *count) {
        if (const auto fits = taper::Check(*taper, static_cast<int>(*count)); !fits) {
            return std::unexpected("--taper: " + fits.error());
        }
    }
    request.run.taper = *taper;
    request.run.coupling = options.coupling;
    if (!options.minOffset.empty()) {
        // An offset reaches half the inside width at most, where the side
        // wall stands; the calculation refuses a width that is no number.
        const auto wideIn = NumberIn(request.run.texts[1]);
        const double most = wideIn && *wideIn > 0.0 ? *wideIn * MmPerInch / 2.0 : INFINITY;
        const auto mm = LengthMm(options.minOffset, LengthUnit::Millimetres);
        if (!mm || !(*mm > 0.0) || !(*mm < most)) {
            return std::unexpected(
                "--min-offset: give the least offset worth machining in mm, above 0" +
                (std::isfinite(most) ? fmt::format(" and below {:.2f} (half the guide's inside "
                                                   "width)",
                                                   most)
                                     : std::string()) +
                ", such as 0.1 or 0.004in");
        }
        request.run.minOffsetMm = *mm;
    }
    if (!Designed(options)) {
        return {};
    }
    const char* what = options.coupling ? "--coupling" : "--taper";
    // Refused before any work: the coupling's cost grows as the square of
    // the slots and faster, and a count far beyond the bound would run for
    // hours with nothing to show.
    if (options.coupling && count && *count > analysis::kMostCoupledSlots) {
        return std::unexpected(fmt::format(
            "--coupling: at most {} slots can be designed and predicted with their coupling, "
            "which grows as the square of the count; give --slots {} or fewer, or leave out "
            "--coupling",
            analysis::kMostCoupledSlots, analysis::kMostCoupledSlots));
    }
    if (const std::string length = Lowercased(options.slotLength);
        !length.empty() && length != "tuned") {
        return std::unexpected(fmt::format("{} gives each slot its own length: leave out "
                                           "--slot-length, or give --slot-length tuned",
                                           what));
    }
    request.run.wallMm = design::WallMm(request.run.wallMm, request.run.waveguide);
    if (!request.run.wallMm) {
        return std::unexpected(fmt::format(
            "{} designs the slots as cut through the wall: give its thickness with --wall", what));
    }
    return {};
}

// The options of the full-wave check, checked before anything is done.
std::expected<void, std::string> AddFullWaveOptions(const Options& options, Request& request)
{
    const std::string length = Lowercased(options.slotLength);
    request.run.resonantLength = length == "resonant";
    request.run.halfWaveLength = length == "half-wave";
    if (!length.empty() && length != "tuned" && length != "matched" &&
        !request.run.resonantLength && !request.run.halfWaveLength) {
        const auto mm = LengthMm(options.slotLength, LengthUnit::Millimetres);
        if (!mm || !(*mm > 0.0)) {
            return std::unexpected(
                std::string("--slot-length: give the slots' length in mm, such as 13.8 or "
                            "0.543in, or matched (the default), half-wave, resonant or tuned"));
        }
        request.run.fullWave.slotLengthMm = *mm;
    }
    request.run.fullWave.tunedLength = length == "tuned";
    request.run.fullWave.verify = options.verify;
    request.run.fullWave.tune = options.tune || request.run.fullWave.tunedLength;
    request.run.fullWave.mesh = fullwave::MeshNamed(options.mesh).value_or(fullwave::Mesh::Normal);
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    request.run.fullWave.threads = static_cast<int>(cores);
    if (!options.jobs.empty()) {
        const auto jobs = WholeNumberIn(options.jobs, 1024);
        if (!jobs || *jobs < 1.0) {
            return std::unexpected(
                std::string("--jobs: give a whole number of threads from 1 to 1024"));
        }
        request.run.fullWave.threads = static_cast<int>(*jobs);
    }
    if (!WantsFullWave(options) && !request.run.resonantLength) {
        return {};
    }
    request.run.wallMm = design::WallMm(request.run.wallMm, request.run.waveguide);
    if (!request.run.wallMm) {
        return std::unexpected(std::string(
            WantsFullWave(options)
                ? "--verify and --tune simulate the walls: give their thickness with --wall"
                : "--slot-length resonant models the wall: give its thickness with --wall"));
    }
    return {};
}

// The options of the prediction, checked before anything is done and
// whether or not a prediction is asked for: a malformed one is a mistake
// either way, and would otherwise surface only once it was used.
std::expected<void, std::string> AddAnalysisOptions(const Options& options, Request& request)
{
    const auto plots = FormatOfPath(options.plotsPath);
    if (!options.plotsPath.empty() && plots != TemplateFormat::Pdf &&
        plots != TemplateFormat::Svg) {
        return std::unexpected("--plots: give a file name ending in .pdf or .svg, not " +
                               options.plotsPath);
    }
    if (!options.touchstonePath.empty() && !Lowercased(options.touchstonePath).ends_with(".s1p")) {
        return std::unexpected("--touchstone: give a file name ending in .s1p, not " +
                               options.touchstonePath);
    }
    if (!options.reportPath.empty() && FormatOfPath(options.reportPath) != TemplateFormat::Pdf) {
        return std::unexpected("--report: give a file name ending in .pdf, not " +
                               options.reportPath);
    }
    analysis::AnalysisOptions chosen;
    if (!options.sweep.empty()) {
        auto sweep = SweepFrom(options.sweep);
        if (!sweep) {
            return std::unexpected(sweep.error());
        }
        chosen.sweepMHz = *std::move(sweep);
    }
    const auto tolerance = LengthMm(options.tolerance, LengthUnit::Millimetres);
    if (!tolerance || !(*tolerance >= 0.0)) {
        return std::unexpected(std::string("--tolerance: give the machining tolerance in mm, 0 "
                                           "or more, such as 0.05 or 0.002in"));
    }
    const auto runs = WholeNumberIn(options.runs, analysis::kMostRuns);
    if (!runs || *runs < 1.0) {
        return std::unexpected(
            fmt::format("--runs: give a whole number of runs from 1 to {}", analysis::kMostRuns));
    }
    std::uint64_t seed = 0;
    const auto [end, error] =
        std::from_chars(options.seed.data(), options.seed.data() + options.seed.size(), seed);
    if (error != std::errc{} || end != options.seed.data() + options.seed.size()) {
        return std::unexpected(std::string("--seed: give a whole number from 0 to 2^64 - 1"));
    }
    chosen.tolerance = {*tolerance, static_cast<int>(*runs), seed};
    request.toleranceMm = *tolerance;
    // Handbook conductivities at room temperature, S/m.
    constexpr std::array<std::pair<std::string_view, double>, 5> kMetals{{{"copper", 5.8e7},
                                                                          {"silver", 6.3e7},
                                                                          {"aluminium", 3.5e7},
                                                                          {"aluminum", 3.5e7},
                                                                          {"brass", 1.5e7}}};
    const std::string metal = options.metal.empty() ? "copper" : Lowercased(options.metal);
    const auto named =
        std::ranges::find(kMetals, metal, &std::pair<std::string_view, double>::first);
    const auto number = ParseNumber(options.metal);
    if (named != kMetals.end()) {
        chosen.conductivitySPerM = named->second;
        request.metal = options.metal.empty() ? "" : metal;
    } else if (number && *number >= 1e5 && *number <= 1e9) {
        chosen.conductivitySPerM = *number;
        request.metal = fmt::format("walls of {} S/m", options.metal);
    } else {
        return std::unexpected(std::string("--metal: give copper, brass, aluminium or silver, or "
                                           "the walls' conductivity in S/m, from 1e5 to 1e9, "
                                           "such as 5.8e7"));
    }
    if (WantsAnalysis(options)) {
        request.run.analysis = std::move(chosen);
    }
    return {};
}

} // namespace

bool Designed(const Options& options)
{
    // As the taper is read, spaces and case aside; one that cannot be read
    // is refused on its own.
    const auto taper = taper::ParseTaper(options.taper, "--taper");
    return options.coupling || !taper || taper->kind != taper::Kind::Uniform;
}

bool WantsLayout(const Options& options)
{
    return options.layout || !options.templatePath.empty() || !options.svgPath.empty() ||
           !options.csvPath.empty() || WantsAnalysis(options) || WantsFullWave(options) ||
           !options.slotLength.empty() || Designed(options);
}

std::vector<OutputFile> OutputFiles(const Options& options, const Request& request)
{
    std::vector<OutputFile> outputs;
    if (request.shopDrawing) {
        outputs.push_back({request.shopDrawing->path, request.shopDrawing->option});
    }
    for (const auto& [path, option] :
         {std::pair{&options.csvPath, "--csv"}, std::pair{&options.plotsPath, "--plots"},
          std::pair{&options.reportPath, "--report"},
          std::pair{&options.touchstonePath, "--touchstone"},
          std::pair{&options.patternCsvPath, "--pattern-csv"}}) {
        if (!path->empty()) {
            outputs.push_back({*path, option});
        }
        // The Smith chart's file beside the plots, checked as they are.
        if (path == &options.plotsPath && !path->empty()) {
            outputs.push_back({SmithPlotPath(*path), option});
        }
    }
    return outputs;
}

// A text that is not a number is left to the calculation, which says so in
// its own words.
std::expected<Request, std::string> RequestFrom(const Options& options)
{
    Request request;
    request.run.texts = {options.slots, options.wide, options.narrow, options.freq};
    request.paper = drawing::SystemPaper();
    if (!options.waveguide.empty()) {
        const auto guide = design::FindWaveguide(options.waveguide);
        if (!guide) {
            return std::unexpected("unknown waveguide " + options.waveguide +
                                   "; known: " + KnownWaveguides() +
                                   " (and their WG and R names, see --list-waveguides)");
        }
        request.run.texts[1] = guide->wideInches;
        request.run.texts[2] = guide->narrowInches;
        request.run.waveguide = *guide;
    } else if (options.wide.empty() || options.narrow.empty()) {
        return std::unexpected(std::string("give --wide and --narrow, or --waveguide"));
    }
    if (options.slots.empty() || options.freq.empty()) {
        return std::unexpected(std::string("give --slots and --freq"));
    }
    if (auto drawingOptions = AddDrawingOptions(options, request); !drawingOptions) {
        return std::unexpected(drawingOptions.error());
    }
    if (auto analysisOptions = AddAnalysisOptions(options, request); !analysisOptions) {
        return std::unexpected(analysisOptions.error());
    }
    if (auto fullWave = AddFullWaveOptions(options, request); !fullWave) {
        return std::unexpected(fullWave.error());
    }
    if (auto tapered = AddTaperOptions(options, request); !tapered) {
        return std::unexpected(tapered.error());
    }
    const auto outputs = OutputFiles(options, request);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (files::NameSameFile(outputs[i].path, outputs[j].path)) {
                return std::unexpected(fmt::format(
                    "{} and {} both name {}: one would replace the other; give each its own file",
                    outputs[i].option, outputs[j].option, outputs[j].path));
            }
        }
    }
    // The builder's measurement is never replaced, whatever --force says.
    for (const OutputFile& output : outputs) {
        if (!options.measuredPath.empty() &&
            files::NameSameFile(output.path, options.measuredPath)) {
            return std::unexpected(fmt::format(
                "--measured and {} both name {}: the measurement would be replaced; give {} a "
                "file of its own",
                output.option, output.path, output.option));
        }
    }
    request.layoutAsked = WantsLayout(options);
    const auto& t = request.run.texts;
    const auto why =
        design::WhyNoLayout(NumberIn(t[0]), NumberIn(t[1]), NumberIn(t[2]), NumberIn(t[3]));
    if (request.layoutAsked && why) {
        return std::unexpected("--layout, --template, --csv and --analyse: " + *why);
    }
    // Laid out even when not asked, where it can be, so that the summary can
    // say what would be cut beside the half-wave figure.
    request.run.layout = !why.has_value();
    return request;
}

} // namespace pelorin::cli
