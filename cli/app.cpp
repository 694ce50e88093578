#include "cli/app.h"

#include "analysis/match.h"
#include "calc/design.h"
#include "calc/error_message.h"
#include "calc/parse_number.h"
#include "calc/run_calculate.h"
#include "cli/analysis_report.h"
#include "cli/design_rules.h"
#include "cli/fullwave_report.h"
#include "cli/json_report.h"
#include "cli/layout_text.h"
#include "cli/measurement_text.h"
#include "cli/options.h"
#include "cli/plots.h"
#include "cli/request.h"
#include "cli/shop_files.h"
#include "cli/taper_text.h"
#include "cli/text_safety.h"
#include "cli/version.h"
#include "cli/waveguide_list.h"
#include "cli/wording.h"
#include "design/design_warnings.h"
#include "design/layout.h"
#include "design/wall.h"
#include "design/waveguides.h"
#include "drawing/figures.h"
#include "files/whole_file.h"
#include "files/work_folder.h"
#include "fullwave/engine.h"
#include "run/design_run.h"
#include "run/shapes.h"
#include "taper/taper.h"
#include "touchstone/touchstone.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ranges>
#include <string>
#include <thread>
#include <utility>

namespace pelorin::cli {
namespace {

constexpr const char* kProgram = "pelorin-cli: ";

// Today, or the day SOURCE_DATE_EPOCH names, so that a build can reproduce
// a drawing byte for byte.
std::string Today()
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr) {
        if (const auto seconds = ParseNumber(epoch); seconds && *seconds >= 0 && *seconds < 4e9) {
            now = static_cast<std::time_t>(*seconds);
        }
    }
    return fmt::format("{:%Y-%m-%d}", fmt::gmtime(now));
}

// A designed array's taper and coupling, as its title names it: without
// them a Taylor array's title would read as the uniform one's.
std::optional<std::string> DesignedArrayName(const Request& request)
{
    if (request.run.taper.kind == taper::Kind::Uniform && !request.run.coupling) {
        return std::nullopt;
    }
    // "Taylor, 25 dB sidelobes, n-bar 4" read short: "Taylor 25 dB, n-bar 4".
    std::string taper = taper::Describe(request.run.taper);
    if (const std::size_t comma = taper.find(", "); comma != std::string::npos) {
        taper.erase(comma, 1);
    }
    if (const std::size_t sidelobes = taper.find(" sidelobes"); sidelobes != std::string::npos) {
        taper.erase(sidelobes, std::string_view(" sidelobes").size());
    }
    return taper + (request.run.coupling ? ", coupled" : "");
}

// The design in few enough words for a running head on A5: "16 slots,
// WR-90, 10368 MHz; Taylor 25 dB, n-bar 4, coupled".
std::string ShortDesignName(const DesignValues& values, const Request& request)
{
    const auto input = [&](InputField field) { return values.Input(field).value_or(0.0); };
    const auto guide = request.run.WaveguideName();
    const auto designed = DesignedArrayName(request);
    return fmt::format("{} slot{}, {}, {} MHz{}", input(InputField::SlotsTextbox),
                       input(InputField::SlotsTextbox) == 1.0 ? "" : "s",
                       guide ? *guide
                             : fmt::format("{} x {} in guide", input(InputField::WideTextbox),
                                           input(InputField::NarrowTextbox)),
                       input(InputField::FreqTextbox), designed ? "; " + *designed : std::string());
}

// The drawing's title shows the numbers the design used, never raw text.
std::vector<std::string> TitleLines(const DesignValues& values, const Request& request)
{
    const auto input = [&](InputField field) { return values.Input(field).value_or(0.0); };
    const auto guide = request.run.WaveguideName();
    const auto designed = DesignedArrayName(request);
    std::vector<std::string> lines{fmt::format(
        "{} slot{} in {}{} x {} in waveguide at {} MHz{}", input(InputField::SlotsTextbox),
        input(InputField::SlotsTextbox) == 1.0 ? "" : "s", guide ? *guide + ", " : "",
        input(InputField::WideTextbox), input(InputField::NarrowTextbox),
        input(InputField::FreqTextbox), designed ? "; " + *designed : std::string())};
    if (request.run.wallMm) {
        lines.push_back(
            fmt::format("outside edges: {} mm walls", drawing::FormatMm(*request.run.wallMm)));
    } else if (guide) {
        lines.push_back("outside edges: the standard " + *guide + " tube");
    }
    if (request.run.analysis) {
        lines.push_back(
            fmt::format("machining tolerance the prediction assumed: +-{} mm",
                        drawing::FormatMm(request.run.analysis->tolerance.toleranceMm)));
    }
    lines.push_back(fmt::format("{} {}, {}", kProgramName, kProgramVersion, Today()));
    return lines;
}

std::string OptionOf(InputField field)
{
    return std::string(kCommandLineWording.fields.at(static_cast<std::size_t>(field)));
}

ReportedFailure CalculationFailure(const CalculationError& error, const Request& request,
                                   const DesignValues& values)
{
    FailureFacts facts{values};
    for (std::size_t i = 0; i < facts.blank.size(); ++i) {
        facts.blank[i] = request.run.texts[i].find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    }
    const ErrorAdvice advice = AdviceFor(error, facts, kCommandLineWording);
    return {std::string(Name(error.kind)), std::string(Name(error.where)),
            OptionOf(advice.fieldToChange), advice.message};
}

// What the run gave, what was written, and what failed in the command
// line's words, ready to be printed.
struct Outcome : run::Outcome {
    std::vector<std::string> written{}; // what each file written is, and where
    std::optional<ReportedFailure> reported{};
};

// The length every slot is cut to, or the range a designed array's span.
std::string CutLengths(const design::Layout& layout)
{
    const auto [shortest, longest] = design::SlotLengthRange(layout);
    if (shortest == longest) {
        return drawing::FormatMm(longest) + " mm";
    }
    return drawing::FormatMm(shortest) + " to " + drawing::FormatMm(longest) + " mm";
}

// How the default length was found, in a few words.
std::string MatchedReason(double f0)
{
    return fmt::format("matched: the common length at which the prediction, each slot's "
                       "admittance as cut, finds the array best matched at {} MHz; the slots' "
                       "coupling outside the guide is left out, as full-wave runs match the "
                       "array nearer this length than with it",
                       Fixed(f0, 2));
}

std::string SlotLengthReason(const run::Outcome& outcome, const Request& request)
{
    switch (outcome.slotLength) {
    case run::SlotLength::HalfWavelength:
        return "half the free-space wavelength, as computed";
    case run::SlotLength::Given:
        return "as given with --slot-length";
    case run::SlotLength::Resonant:
        return fmt::format("resonant by the slot model through a {} mm wall; half the "
                           "free-space wavelength is {} mm",
                           drawing::FormatMm(request.run.wallMm.value_or(0.0)),
                           drawing::FormatMm(outcome.halfWavelengthMm));
    case run::SlotLength::Tuned:
        if (outcome.designTuning) {
            return fmt::format("each slot's own, by Elliott's design corrected from full-wave "
                               "run {} of {}, brought to the converged mesh",
                               outcome.designTuning->best + 1, outcome.designTuning->runs.size());
        }
        return "tuned by full-wave simulation";
    case run::SlotLength::Designed:
        return "each slot's own, by Elliott's design";
    case run::SlotLength::Matched:
        return MatchedReason(outcome.values.Input(InputField::FreqTextbox).value_or(0.0));
    case run::SlotLength::Count:
        break;
    }
    std::unreachable(); // the switch covers every source
}

// The machine name of where the slots' length came from.
struct SlotLengthName {
    run::SlotLength source;
    std::string_view name;
};
constexpr std::array<SlotLengthName, kCountOf<run::SlotLength>> kSlotLengthNames{{
    {run::SlotLength::HalfWavelength, "half_wavelength"},
    {run::SlotLength::Given, "given"},
    {run::SlotLength::Resonant, "resonant"},
    {run::SlotLength::Tuned, "tuned"},
    {run::SlotLength::Designed, "designed"},
    {run::SlotLength::Matched, "matched"},
}};
static_assert(CoversEveryValueInOrder(kSlotLengthNames, &SlotLengthName::source));

std::string_view SlotLengthSource(run::SlotLength source)
{
    return RowFor(kSlotLengthNames, source).name;
}

// The slots as cut mismatched, in words: what the prediction gives them,
// and what would match.
std::optional<std::string> MismatchText(const run::Outcome& outcome, const Request& request)
{
    if (!outcome.mismatch) {
        return std::nullopt;
    }
    const run::Mismatch& m = *outcome.mismatch;
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    const std::string cut = fmt::format("the slots as cut, {} mm long ({}),",
                                        drawing::FormatMm(outcome.layout->slotLengthMm),
                                        SlotLengthReason(outcome, request));
    if (!m.vswr) {
        return cut + " are likely mismatched: slots half a free-space wavelength long resonate "
                     "low, and every full-wave run of them made finds VSWR 2 to 4; the wall is "
                     "not known, so the slot model cannot find the length that matches: give "
                     "--wall";
    }
    std::string text = fmt::format("{} are mismatched: the prediction gives VSWR {} at {} MHz", cut,
                                   VswrText(*m.vswr), Fixed(f0, 2));
    if (m.matched) {
        text += fmt::format("; cut {} mm long they would match (VSWR {}): leave out "
                            "--slot-length, or give --slot-length matched",
                            drawing::FormatMm(m.matched->lengthMm), VswrText(m.matched->vswr));
    }
    return text;
}

// The warnings of the slots as cut, beside those of the options.
std::vector<OptionWarning> CutWarnings(const run::Outcome& outcome, const Request& request)
{
    std::vector<OptionWarning> warnings = request.warnings;
    // Only where something is cut: the summary alone names the half-wave
    // figure as such and gives the length that would be cut.
    if (auto text = request.layoutAsked ? MismatchText(outcome, request) : std::nullopt) {
        warnings.push_back({"slots-mismatched", *std::move(text)});
    }
    return warnings;
}

// What is cut, under the nine figures: the length (or a designed array's
// range of lengths and offsets), how it was chosen, and its VSWR.
std::vector<std::pair<std::string, std::string>> CutFigures(const run::Outcome& outcome,
                                                            const Request& request)
{
    if (!outcome.layout) {
        return {};
    }
    const design::Layout& layout = *outcome.layout;
    const auto [shortest, longest] = design::SlotLengthRange(layout);
    if (!design::EverySlotAlike(layout)) {
        const auto [least, greatest] = design::SlotOffsetRange(layout);
        return {{"Slot lengths cut",
                 fmt::format("{} to {} mm, {}", drawing::FormatMm(shortest),
                             drawing::FormatMm(longest), SlotLengthReason(outcome, request))},
                {"Slot offsets cut", fmt::format("{} to {} mm", drawing::FormatMm(least),
                                                 drawing::FormatMm(greatest))}};
    }
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    std::string text = fmt::format("{} mm  {} in, {}", drawing::FormatMm(longest),
                                   drawing::FormatIn(longest), SlotLengthReason(outcome, request));
    if (outcome.cutVswr) {
        text +=
            fmt::format("; predicted VSWR {} at {} MHz", VswrText(*outcome.cutVswr), Fixed(f0, 2));
    }
    return {{"Slot length cut", text}};
}

// The nine figures, and under the slot length what is cut.
void PrintResults(const run::Outcome& outcome, const Request& request, std::ostream& out)
{
    constexpr int kNameWidth = 36; // the longest name, its colon and a blank
    for (const auto& [field, text] : outcome.fields.Written()) {
        out << fmt::format("{:<{}}{}\n", SummaryName(field, outcome.synthesis.has_value()) + ":",
                           kNameWidth, text);
        if (field == ResultField::SlotLength) {
            for (const auto& [name, cut] : CutFigures(outcome, request)) {
                out << fmt::format("{:<{}}{}\n", name + ":", kNameWidth, cut);
            }
        }
    }
}

// The share of the power the slot radiates (from 1; 0 for the weakest) at
// this sidelobe level, or nothing where the taper has no such level.
std::optional<double> PowerShare(taper::Taper taper, double sidelobeDb, int slots, int slot)
{
    taper.sidelobeDb = sidelobeDb;
    if (!taper::Check(taper, slots)) {
        return std::nullopt;
    }
    const std::vector<double> v = taper::Amplitudes(taper, slots);
    double total = 0.0;
    for (const double a : v) {
        total += a * a;
    }
    const double own = slot >= 1 && slot <= slots ? v[static_cast<std::size_t>(slot - 1)]
                                                  : *std::ranges::min_element(v);
    return own * own / total;
}

// Which way the sidelobe level gives the slot that is cut too shallow more
// of the power: higher sidelobes bring Taylor's taper towards uniform, but
// a Dolph-Chebyshev taper of high sidelobes (a small SLL) raises its end
// slots far above the rest, and is evened by a larger SLL.
std::string ShallowSlotAdvice(const taper::Taper& taper, int slots, int slot)
{
    if (taper.kind == taper::Kind::Uniform) {
        return "use fewer slots, each then radiating more,";
    }
    const auto here = PowerShare(taper, taper.sidelobeDb, slots, slot);
    const auto higher = PowerShare(taper, taper.sidelobeDb - 1.0, slots, slot);
    const auto lower = PowerShare(taper, taper.sidelobeDb + 1.0, slots, slot);
    if (here && higher && *higher > *here && !(lower && *lower > *higher)) {
        return "ask for higher sidelobes (a smaller SLL); or use fewer slots,";
    }
    if (here && lower && *lower > *here) {
        return "ask for lower sidelobes (a larger SLL), which evens this taper's voltages; or use "
               "fewer slots,";
    }
    return "use fewer slots, or a taper whose voltages differ less from slot to slot,";
}

// Why no tapered design, and what to change.
std::string TaperRefusalText(const run::Failure& failure, const taper::Taper& taper, int slots)
{
    using Kind = synthesis::Refusal::Kind;
    std::string text = "--taper: " + failure.message;
    switch (failure.refusal ? failure.refusal->kind : Kind::Input) {
    case Kind::OffsetTooSmall:
        text += "; " + ShallowSlotAdvice(taper, slots, failure.refusal->slot) +
                " or give a smaller --min-offset if your tools hold it";
        break;
    case Kind::ConductanceTooLarge:
        text += "; use more slots, or a gentler taper";
        break;
    case Kind::NoConvergence:
        text += "; try a gentler taper or fewer slots";
        break;
    case Kind::Input:
        break;
    }
    return text;
}

// Why the run stopped short, in the command line's words.
ReportedFailure Reported(const run::Failure& failure, const Request& request,
                         const DesignValues& values)
{
    using Stage = run::Failure::Stage;
    const std::string fullWave = request.run.fullWave.verify ? "--verify" : "--tune";
    switch (failure.stage) {
    case Stage::Calculation:
        return CalculationFailure(*failure.calculation, request, values);
    case Stage::Layout:
        return {"LayoutFailed", "--layout", "--slots", failure.message};
    case Stage::ResonantLength:
        return {"NoResonantLength", "--slot-length", "--slot-length", failure.message};
    case Stage::Synthesis:
        return {"DesignRefused", "--taper", "--taper",
                TaperRefusalText(
                    failure, request.run.taper,
                    static_cast<int>(values.Input(InputField::SlotsTextbox).value_or(0.0)))};
    case Stage::Analysis:
        return {"AnalysisFailed", "--analyse", "--analyse", AnalysisErrorText(*failure.analysis)};
    case Stage::PortCheck:
        return {"FullWaveFailed", fullWave, fullWave, failure.message};
    case Stage::Tune:
        return {"FullWaveFailed", "--tune", "--tune", failure.message};
    case Stage::Verify:
        return {"FullWaveFailed", "--verify", "--verify", failure.message};
    }
    std::unreachable(); // the switch covers every stage
}

// Writes one file, or records why it could not be written.
bool Write(Outcome& outcome, const std::string& path, const std::string& option,
           const std::expected<std::string, std::string>& bytes, bool force, std::string_view what)
{
    auto written = bytes ? files::WriteWholeFile(path, *bytes, force)
                         : std::expected<void, std::string>(
                               std::unexpected("cannot write " + path + ": " + bytes.error()));
    if (!written) {
        outcome.reported = ReportedFailure{"FileNotWritten", option, option, written.error()};
        return false;
    }
    outcome.written.push_back(fmt::format("{} written to {}", what, path));
    return true;
}

// The slots as cut beside slots cut to resonate, where they differ.
std::string LengthsText(const Outcome& outcome, double f0)
{
    if (!outcome.lengths) {
        return {};
    }
    const run::LengthComparison& l = *outcome.lengths;
    return fmt::format("\nSlot length, and the predicted VSWR at {} MHz:\n"
                       "  as cut                        {} mm   VSWR {}\n"
                       "  resonant by the slot model    {} mm   VSWR {}\n",
                       Fixed(f0, 2), drawing::FormatMm(l.cutMm), VswrText(l.cutVswr),
                       drawing::FormatMm(l.resonantMm), VswrText(l.resonantVswr));
}

// What the tune found, and how far its mesh stands from converged.
std::string TuneText(const Outcome& outcome, const Request& request)
{
    const bool nearTe20 = std::ranges::any_of(outcome.warnings, [](const design::DesignWarning& w) {
        return w.kind == design::WarningKind::NearTe20;
    });
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    const std::string_view mesh = fullwave::Name(request.run.fullWave.mesh);
    if (outcome.designTuning) {
        return DesignTuningText(*outcome.designTuning, f0, mesh);
    }
    return TuningText(*outcome.tuning, f0, nearTe20, mesh);
}

// The prediction and what ran beside it, as the text output gives them,
// each part under a heading of its own for the report.
std::vector<drawing::TextLine> PredictionSection(const Outcome& outcome, const Request& request)
{
    using Kind = drawing::TextLine::Kind;
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    // The analysis's own first line is the section's heading.
    std::string analysis = AnalysisText(*outcome.prediction, f0);
    const std::size_t firstEnd = analysis.find('\n');
    std::vector<drawing::TextLine> lines{
        {Kind::Heading, analysis.substr(0, firstEnd)},
        {Kind::Body, fmt::format("{} plots the match against frequency, {} the pattern and {} "
                                 "S11 on a Smith chart; they follow the text.",
                                 FigureName(ReportFigure::Match), FigureName(ReportFigure::Pattern),
                                 FigureName(ReportFigure::Smith))}};
    const auto append = [&](const std::string& text) {
        const auto more = ReportLinesOf(text);
        lines.insert(lines.end(), more.begin(), more.end());
    };
    append(analysis.substr(firstEnd + 1) + LengthsText(outcome, f0) + MeasurementText(outcome, f0));
    if (outcome.tuning) {
        lines.push_back({Kind::Heading, "Full-wave tune"});
        append(TuneText(outcome, request));
    }
    if (outcome.verification) {
        const std::string check =
            VerificationText(*outcome.verification, *outcome.simulated, f0, *outcome.layout,
                             outcome.values.Get(Quantity::FreeSpaceWavelength).value_or(1.0),
                             outcome.designTuning ? &*outcome.designTuning : nullptr);
        const std::size_t end = check.find('\n');
        lines.push_back({Kind::Heading, check.substr(0, end)});
        append(check.substr(end + 1));
        lines.push_back({Kind::Subheading, "The prediction beside full wave"});
        append(ComparisonText(*outcome.prediction, *outcome.verification, f0));
    }
    return lines;
}

// S11 over the sweep as a Touchstone file: the full-wave run's when there is
// one, the prediction's otherwise, saying which, of what and at which plane.
std::string TouchstoneText(const Outcome& outcome, const Request& request)
{
    const bool simulated = outcome.verification.has_value();
    const std::vector<analysis::MatchPoint>& points =
        simulated ? outcome.verification->match : outcome.prediction->sweep.points;
    std::vector<touchstone::Sample> samples;
    for (const analysis::MatchPoint& p : points) {
        samples.push_back({p.mhz, p.s11});
    }
    const std::vector<std::string> comments{
        fmt::format("{} {}: S11 of {}", kProgramName, kProgramVersion,
                    TitleLines(outcome.values, request).front()),
        simulated
            ? fmt::format("source: the full-wave run ({}) of {}", outcome.simulated->engine,
                          outcome.designTuning ? "the tune's best run as run" : "the array as cut")
            : std::string("source: the prediction, a transmission-line model with each "
                          "slot's admittance as cut"),
        fmt::format("slot length {}, {}", CutLengths(*outcome.layout),
                    SlotLengthReason(outcome, request)),
        "reference plane: the centre of the slot nearest the feed; S11 is the TE10 wave's "
        "reflection there, normalised to the guide, whatever the R of the option line",
        "written " + Today()};
    return touchstone::OnePortFile(comments, samples);
}

// The pattern as numbers, one sample a row: the prediction on its fine
// grid, then the full-wave cut on its own angles when there is one.
std::string PatternCsv(const Outcome& outcome)
{
    std::string csv = "source,angle_deg,relative_db\n";
    const analysis::PatternFigures& p = outcome.prediction->pattern;
    for (std::size_t i = 0; i < p.plotAnglesDeg.size(); ++i) {
        csv += fmt::format("predicted,{:.6f},{:.4f}\n", p.plotAnglesDeg[i], p.plotRelativeDb[i]);
    }
    if (outcome.verification) {
        const analysis::PatternFigures& f = outcome.verification->pattern;
        const double peak = f.relativeDb.empty() ? 0.0 : *std::ranges::max_element(f.relativeDb);
        for (std::size_t i = 0; i < f.anglesDeg.size(); ++i) {
            csv += fmt::format("fullwave,{:.6f},{:.4f}\n", f.anglesDeg[i], f.relativeDb[i] - peak);
        }
    }
    return csv;
}

// What is cut and why, short enough to read at the drawing's size, and a
// warning where the cut is mismatched.
std::vector<std::string> CutLines(const Outcome& outcome, const Request& request)
{
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    std::vector<std::string> cut;
    if (outcome.matched) {
        cut.push_back(
            fmt::format("slots cut {} mm long: the length the prediction (each slot alone) "
                        "finds best matched, VSWR {} at {} MHz",
                        drawing::FormatMm(outcome.matched->lengthMm),
                        VswrText(outcome.matched->vswr), Fixed(f0, 2)));
    } else {
        cut.push_back(fmt::format("slot {} cut: {}, {}",
                                  design::EverySlotAlike(*outcome.layout) ? "length" : "lengths",
                                  CutLengths(*outcome.layout), SlotLengthReason(outcome, request)));
    }
    if (const auto& m = outcome.mismatch) {
        cut.push_back(
            m->vswr ? fmt::format("WARNING: these slots are mismatched, VSWR {} predicted at {} "
                                  "MHz{}",
                                  VswrText(*m->vswr), Fixed(f0, 2),
                                  m->matched ? fmt::format("; {} mm would match (--slot-length "
                                                           "matched)",
                                                           drawing::FormatMm(m->matched->lengthMm))
                                             : std::string())
                    : std::string("WARNING: half-wave slots are likely mismatched; give --wall "
                                  "for slots that match"));
    }
    return cut;
}

// The sheet's title: the design, then what is cut and why.
std::vector<std::string> SheetTitleLines(const Outcome& outcome, const Request& request)
{
    std::vector<std::string> lines = TitleLines(outcome.values, request);
    const std::vector<std::string> cut = CutLines(outcome, request);
    lines.insert(lines.end() - 1, cut.begin(), cut.end());
    return lines;
}

// A figure and its unit apart, and the millimetres from the inches:
// "45.72mm 1.80in" gives "45.72 mm" and "1.80 in".
std::vector<std::string> FigureCells(const std::string& text)
{
    std::string spaced;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool unitStarts = i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                                std::isalpha(static_cast<unsigned char>(text[i]));
        spaced += unitStarts ? std::string(" ") + text[i] : std::string(1, text[i]);
    }
    const std::size_t mm = spaced.find(" mm ");
    if (mm == std::string::npos) {
        return {spaced, ""};
    }
    return {spaced.substr(0, mm + 3), spaced.substr(mm + 4)};
}

// The design as the report's second section: what was asked, in a table,
// then the nine figures and what is cut in another, each figure named.
std::vector<drawing::TextLine> DesignSection(const Outcome& outcome, const Request& request)
{
    using Kind = drawing::TextLine::Kind;
    std::vector<drawing::TextLine> lines{{Kind::Heading, "Design"}};
    const std::vector<std::string> title = TitleLines(outcome.values, request);
    lines.push_back({Kind::TableRow, {}, {"array", title.front()}});
    for (std::size_t i = 1; i + 1 < title.size(); ++i) {
        const std::size_t colon = title[i].find(": ");
        lines.push_back({Kind::TableRow,
                         {},
                         {title[i].substr(0, colon),
                          colon == std::string::npos ? "" : title[i].substr(colon + 2)}});
    }
    lines.push_back({Kind::TableRow, {}, {"made by", title.back()}});
    lines.push_back({Kind::Subheading, "Figures"});
    lines.push_back({Kind::TableHead, {}, {"figure", "value", "in inches"}});
    std::vector<std::string> reasons;
    for (const auto& [field, text] : outcome.fields.Written()) {
        std::vector<std::string> cells = FigureCells(text);
        cells.insert(cells.begin(), SummaryName(field, outcome.synthesis.has_value()));
        lines.push_back({Kind::TableRow, {}, std::move(cells)});
        if (field != ResultField::SlotLength) {
            continue;
        }
        for (const auto& [name, cut] : CutFigures(outcome, request)) {
            // The figures in the table, how they were chosen under it.
            const std::size_t comma = cut.find(", ");
            std::vector<std::string> cutCells = FigureCells(cut.substr(0, comma));
            cutCells.insert(cutCells.begin(), name);
            lines.push_back({Kind::TableRow, {}, std::move(cutCells)});
            if (comma != std::string::npos) {
                reasons.push_back(fmt::format("{}: {}.", name, cut.substr(comma + 2)));
            }
        }
    }
    for (std::string& reason : reasons) {
        lines.push_back({Kind::Body, std::move(reason)});
    }
    if (auto mismatch = MismatchText(outcome, request)) {
        lines.push_back({Kind::Body, "Warning: " + *mismatch});
    }
    for (const design::DesignWarning& warning : outcome.warnings) {
        lines.push_back({Kind::Body, "Warning: " + WarningText(warning)});
    }
    if (outcome.synthesis) {
        lines.push_back({Kind::Subheading, "Taper"});
        const auto taper = ReportLinesOf(TaperSummary(outcome, request.run.taper));
        lines.insert(lines.end(), taper.begin(), taper.end());
    }
    return lines;
}

std::string BandWords(const std::optional<analysis::Band>& band, double f0)
{
    return band ? fmt::format("from {} to {} MHz ({} %)", Fixed(band->low.mhz, 2),
                              Fixed(band->high.mhz, 2), Fixed(band->WidthPercent(f0), 2))
                : std::string("nowhere");
}

// What the builder should do next, from what the run knows: a measurement's
// fit first, as it is of the tube itself, then a full-wave check, then the
// prediction's warning of a mismatched cut, else the cut as drawn.
std::string Recommendation(const Outcome& outcome)
{
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    const design::Layout& layout = *outcome.layout;
    if (const auto& m = outcome.measurement; m && m->fit) {
        if (!m->fit->Trusted()) {
            const MeasuredFigures figures = MeasuredFiguresOf(outcome, f0);
            std::string why = figures.advice.back();
            if (why.ends_with('.')) {
                why.pop_back(); // the summary ends the line itself
            }
            return "measure again before changing the slots: " + why;
        }
        if (m->actingFactor) {
            const double percent = 100.0 * (*m->actingFactor - 1.0);
            if (std::fabs(percent) < 0.05) {
                return fmt::format("keep the slots as cut: the tube as measured matches at {} MHz",
                                   Fixed(f0, 2));
            }
            return fmt::format("cut every slot {} % {}, the longest to {} mm, as the fit to the "
                               "measurement advises",
                               Fixed(std::fabs(percent), 2), percent > 0 ? "shorter" : "longer",
                               Fixed(m->longestCutMm / *m->actingFactor, 2));
        }
        if (m->adviseCutMm) {
            const double change = *m->adviseCutMm - layout.slotLengthMm;
            if (std::fabs(change) < 0.005) {
                return fmt::format("keep the slots as cut: the tube as measured matches at {} MHz",
                                   Fixed(f0, 2));
            }
            if (change > 0.0) {
                // The half to a micrometre, so that twice it rounds to the
                // trim as printed.
                return fmt::format("trim {} mm, {} mm from each end of every slot, to {} mm, as "
                                   "the fit to the measurement advises",
                                   Fixed(change, 2), Fixed(change / 2.0, 3),
                                   Fixed(*m->adviseCutMm, 2));
            }
            return fmt::format("cut to {} mm: these slots act {} mm too long, and a slot once cut "
                               "cannot be made shorter, so a new tube",
                               Fixed(*m->adviseCutMm, 2), Fixed(-change, 2));
        }
    }
    if (const auto& v = outcome.verification; v && !outcome.tuning && v->atDesign.vswr > 2.0) {
        return fmt::format("tune the length in full wave before cutting (--tune --verify "
                           "--slot-length tuned): full wave finds VSWR {} at {} MHz",
                           VswrText(v->atDesign.vswr), Fixed(f0, 2));
    }
    if (const auto& m = outcome.mismatch) {
        if (m->matched) {
            return fmt::format("cut to {} mm (--slot-length matched), not {} mm, predicted at "
                               "VSWR {}",
                               drawing::FormatMm(m->matched->lengthMm),
                               drawing::FormatMm(layout.slotLengthMm), VswrText(m->vswr.value()));
        }
        return "give the wall (--wall), so that the slot model finds the length that matches, "
               "before cutting: half-wave slots are likely mismatched";
    }
    if (!design::EverySlotAlike(layout)) {
        return fmt::format("cut each slot to its own offset and length, {}, as the cutting list "
                           "gives them",
                           CutLengths(layout));
    }
    return fmt::format("cut to {}, as the template shows, and measure the tube (--measured) "
                       "before the end plate is fixed",
                       CutLengths(layout));
}

// The report's first section: the design, what is cut, how it is predicted
// (and simulated and measured, where it was) to match, and what to do.
std::vector<drawing::TextLine> SummarySection(const Outcome& outcome, const Request& request)
{
    using Kind = drawing::TextLine::Kind;
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    const analysis::Analysis& a = *outcome.prediction;
    std::vector<drawing::TextLine> lines{
        {Kind::Heading, "Summary"},
        {Kind::Body, "Design: " + TitleLines(outcome.values, request).front() + "."}};
    const std::vector<std::string> cut = CutLines(outcome, request);
    lines.push_back({Kind::Body, "Cut: " + cut.front() + "."});
    for (std::size_t i = 1; i < cut.size(); ++i) {
        lines.push_back({Kind::Body, cut[i] + "."});
    }
    lines.push_back(
        {Kind::Body,
         fmt::format("Predicted (a transmission-line model, not a measurement): VSWR {} at {} "
                     "MHz, VSWR below 2 {}; beam {} deg wide, directivity {} ({} and {}).",
                     VswrText(a.design.vswr), Fixed(f0, 2), BandWords(a.vswrBelow2, f0),
                     a.pattern.beamwidthDeg ? Fixed(*a.pattern.beamwidthDeg, 2) : "180",
                     a.directivityDbi ? Fixed(*a.directivityDbi, 2) + " dBi" : "none",
                     FigureName(ReportFigure::Match), FigureName(ReportFigure::Pattern))});
    if (const auto& v = outcome.verification) {
        lines.push_back(
            {Kind::Body,
             fmt::format("Full wave ({}, {} mesh, {}): VSWR {} at {} MHz, best VSWR "
                         "{} at {} MHz, VSWR below 2 {}.",
                         outcome.simulated->engine, fullwave::Name(request.run.fullWave.mesh),
                         outcome.designTuning ? "the tune's best run as run, each slot cut "
                                                "shorter for the converged mesh"
                                              : "the array as cut",
                         VswrText(v->atDesign.vswr), Fixed(f0, 2), VswrText(v->best.vswr),
                         Fixed(v->best.mhz, 2), BandWords(v->vswrBelow2, f0))});
    }
    if (const auto& m = outcome.measurement) {
        lines.push_back(
            {Kind::Body,
             fmt::format("Measured (--measured): {}best VSWR {} at {} MHz, VSWR below 2 {} ({}).",
                         m->trace.coversDesign
                             ? fmt::format("VSWR {} at {} MHz, ", VswrText(m->trace.atDesign.vswr),
                                           Fixed(f0, 2))
                             : std::string(),
                         VswrText(m->trace.best.vswr), Fixed(m->trace.best.mhz, 2),
                         BandWords(m->trace.vswrBelow2, f0), FigureName(ReportFigure::Match))});
    }
    lines.push_back({Kind::Body, "Recommendation: " + Recommendation(outcome) + "."});
    return lines;
}

// The whole report's text: summary, design, prediction.
std::vector<drawing::TextLine> ReportText(const Outcome& outcome, const Request& request)
{
    std::vector<drawing::TextLine> lines = SummarySection(outcome, request);
    for (auto section : {DesignSection(outcome, request), PredictionSection(outcome, request)}) {
        lines.insert(lines.end(), section.begin(), section.end());
    }
    return lines;
}

void WriteFiles(const Options& options, const Request& request, Outcome& outcome)
{
    const auto outside =
        design::OutsideWidthMm(outcome.layout->wideMm, request.run.wallMm, request.run.waveguide);
    drawing::ShopDrawingInput input = run::ShopDrawingOf(
        outcome.values, *outcome.layout, outside, request.ends, SheetTitleLines(outcome, request));
    input.endPlateMm = request.endPlateMm;
    input.endPlateAssumed = request.endPlateAssumed;
    input.toleranceMm = request.toleranceMm;
    input.material = request.metal;
    if (const auto& shop = request.shopDrawing;
        shop &&
        !Write(outcome, shop->path, shop->option, TemplateBytes(input, shop->format, request.paper),
               options.force, "Template")) {
        return;
    }
    if (!options.csvPath.empty() && !Write(outcome, options.csvPath, "--csv", CuttingListCsv(input),
                                           options.force, "Cutting list")) {
        return;
    }
    if (!outcome.prediction) {
        return;
    }
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    const std::string design = TitleLines(outcome.values, request).front();
    const std::vector<drawing::ChartSpec> charts{
        MatchChart(*outcome.prediction, f0, outcome.verification ? &*outcome.verification : nullptr,
                   design, outcome.measurement ? &outcome.measurement->trace : nullptr),
        PatternChart(*outcome.prediction, outcome.verification ? &*outcome.verification : nullptr,
                     design)};
    const drawing::SmithChartSpec smith =
        SmithChart(*outcome.prediction, f0, outcome.verification ? &*outcome.verification : nullptr,
                   design, outcome.measurement ? &outcome.measurement->trace : nullptr);
    const bool plotsPdf = FormatOfPath(options.plotsPath) == TemplateFormat::Pdf;
    if (!options.plotsPath.empty() &&
        (!Write(outcome, options.plotsPath, "--plots", PlotsFile(charts, plotsPdf), options.force,
                "Plots") ||
         !Write(outcome, SmithPlotPath(options.plotsPath), "--plots",
                SmithPlotFile(smith, plotsPdf), options.force, "Smith chart"))) {
        return;
    }
    if (!options.patternCsvPath.empty() && !Write(outcome, options.patternCsvPath, "--pattern-csv",
                                                  PatternCsv(outcome), options.force, "Pattern")) {
        return;
    }
    if (!options.touchstonePath.empty() &&
        !Write(outcome, options.touchstonePath, "--touchstone", TouchstoneText(outcome, request),
               options.force, "Touchstone file")) {
        return;
    }
    if (!options.reportPath.empty()) {
        Write(outcome, options.reportPath, "--report",
              ReportPdf({TitleLines(outcome.values, request).front(),
                         ShortDesignName(outcome.values, request), ReportText(outcome, request),
                         charts, smith, input, request.paper,
                         outcome.measurement ? std::optional(MeasuredFiguresOf(outcome, f0))
                                             : std::nullopt,
                         outcome.synthesis ? std::optional(TaperTable(outcome, request.run.taper))
                                           : std::nullopt}),
              options.force, "Report");
    }
}

// The full-wave steps' progress on the terminal.
run::FullWaveObserver TerminalProgress()
{
    const auto name = [](const run::FullWaveStep& step) -> std::string {
        switch (step.kind) {
        case run::FullWaveStep::Kind::PortCheck:
            return "port check (" + step.portCheck + ")";
        case run::FullWaveStep::Kind::Tune:
            return fmt::format("tune, run {} ({} mm)", step.run, Fixed(step.lengthMm, 2));
        case run::FullWaveStep::Kind::Verify:
            return "verify";
        }
        std::unreachable(); // the switch covers every step
    };
    return {[name](const run::FullWaveStep& step, const fullwave::Progress& progress) {
                ShowProgress(name(step), progress);
            },
            [] { EndProgress(); }};
}

// A stop during a full-wave run ends the program as the signal would have,
// now that the engine has ended and the run's files are gone.
[[noreturn]] void EndAsStopped(int signal)
{
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    std::_Exit(128 + signal); // for a signal this program is made to ignore
}

// The report's charts are refused on a paper too small for them before
// the full-wave run, not after it.
std::optional<std::string> ReportChartsNotDrawn(const Options& options, const Request& request,
                                                const DesignValues& values)
{
    if (options.reportPath.empty()) {
        return std::nullopt;
    }
    const double f0 = values.Input(InputField::FreqTextbox).value_or(0.0);
    std::vector<double> sweep = request.run.analysis && !request.run.analysis->sweepMHz.empty()
                                    ? request.run.analysis->sweepMHz
                                    : analysis::DefaultSweep(f0);
    std::ranges::sort(sweep);
    const ReportChartsAsked asked{f0, std::move(sweep), TitleLines(values, request).front(),
                                  request.run.fullWave.verify, !options.measuredPath.empty()};
    if (auto why = WhyReportChartsNotDrawn(asked, request.paper)) {
        return "--report: " + *why;
    }
    return std::nullopt;
}

// What the environment must allow, found before any work: every file can be
// written where it is to go, and the full-wave engine is here.
std::optional<ReportedFailure> Preflight(const Options& options, const Request& request)
{
    for (const OutputFile& file : OutputFiles(options, request)) {
        if (auto why = files::WhyNotWritable(file.path, options.force)) {
            return ReportedFailure{"FileNotWritten", file.option, file.option,
                                   "cannot write " + file.path + ": " + *why};
        }
    }
    if (request.run.fullWave.verify || request.run.fullWave.tune) {
        const std::string option = request.run.fullWave.verify ? "--verify" : "--tune";
        if (auto engine = fullwave::CheckEngine(run::EngineBesideProgram()); !engine) {
            return ReportedFailure{"FullWaveUnavailable", option, option, engine.error().message};
        }
        // The engine's runs are made in a folder of their own; one made and
        // gone again shows there is room for them. Reported as the run's own
        // failure to make one was, under the same kind.
        if (auto folder = files::WorkFolder::Make("pelorin-check"); !folder) {
            return ReportedFailure{"FullWaveFailed", option, option,
                                   "the full-wave run cannot start: " + folder.error()};
        }
    }
    return std::nullopt;
}

// The builder's measurement, read before any work: a file that cannot be
// read or is no one-port Touchstone file stops the run, naming the line.
std::optional<ReportedFailure> ReadMeasured(const Options& options, Request& request)
{
    if (options.measuredPath.empty()) {
        return std::nullopt;
    }
    constexpr std::size_t kLargestMeasurement = 64u << 20; // far past any VNA's points
    const auto bytes = files::ReadRegularFile(options.measuredPath, kLargestMeasurement);
    if (!bytes) {
        return ReportedFailure{"MeasurementUnreadable", "--measured", "--measured", bytes.error()};
    }
    const auto samples = touchstone::ReadOnePort(*bytes, options.measuredPath);
    if (!samples) {
        return ReportedFailure{"MeasurementMalformed", "--measured", "--measured", samples.error()};
    }
    std::vector<const touchstone::Sample*> gains;
    for (const touchstone::Sample& s : *samples) {
        request.run.measured.push_back({s.mhz, s.s11});
        if (std::abs(s.s11) > 1.0) {
            gains.push_back(&s);
        }
    }
    if (!gains.empty()) {
        // A passive antenna returns no more than it is sent: a calibration
        // fault, most likely, which the figures below inherit.
        const touchstone::Sample& first = *gains.front();
        request.warnings.push_back(
            {"measurement-above-unity",
             fmt::format("{}, line {}: |S11| is {} at {} MHz, above 1, which a passive antenna "
                         "cannot return{}; check the analyser's calibration",
                         options.measuredPath, first.line, Fixed(std::abs(first.s11), 4),
                         Fixed(first.mhz, 2),
                         gains.size() > 1
                             ? fmt::format(", and so is it at {} more samples", gains.size() - 1)
                             : std::string())});
    }
    return std::nullopt;
}

// The prediction, the full-wave runs and the files, once every rule held.
void Work(const Options& options, const Request& request, Outcome& outcome)
{
    run::RunFullWave(request.run, run::EngineBesideProgram(), outcome, TerminalProgress());
    if (outcome.stopSignal != 0) {
        EndAsStopped(outcome.stopSignal);
    }
    run::CheckCut(request.run, outcome);
    run::Predict(request.run, outcome);
    if (outcome.failure) {
        outcome.reported = Reported(*outcome.failure, request, outcome.values);
        return;
    }
    WriteFiles(options, request, outcome);
}

void PrintText(const Options& options, const Request& request, const Outcome& outcome,
               std::ostream& out, std::ostream& err)
{
    PrintResults(outcome, request, out);
    for (const OptionWarning& warning : CutWarnings(outcome, request)) {
        err << kProgram << "warning: " << Printable(warning.text) << "\n";
    }
    for (const design::DesignWarning& warning : outcome.warnings) {
        err << kProgram << "warning: " << WarningText(warning) << "\n";
    }
    if (options.layout && outcome.layout) {
        out << "\n"
            << LayoutText(*outcome.layout, SlotLengthReason(outcome, request), request.endPlateMm);
    }
    if (outcome.synthesis) {
        out << "\n" << TaperText(outcome, request.run.taper);
    }
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    if (outcome.prediction) {
        out << "\n"
            << AnalysisText(*outcome.prediction, f0) << LengthsText(outcome, f0)
            << MeasurementText(outcome, f0);
    }
    if (!outcome.portChecks.empty()) {
        out << "\nPort and mesh checked: " << outcome.portChecks[0] << "; " << outcome.portChecks[1]
            << ".\n";
    }
    if (outcome.tuning) {
        out << "\n" << TuneText(outcome, request);
    }
    if (outcome.verification) {
        out << "\n"
            << VerificationText(*outcome.verification, *outcome.simulated, f0, *outcome.layout,
                                outcome.values.Get(Quantity::FreeSpaceWavelength).value_or(1.0),
                                outcome.designTuning ? &*outcome.designTuning : nullptr);
        if (outcome.prediction) {
            out << "\n" << ComparisonText(*outcome.prediction, *outcome.verification, f0);
        }
    }
    for (const std::string& written : outcome.written) {
        out << "\n" << Printable(written) << "\n";
    }
    if (outcome.reported) {
        err << kProgram << "error: " << Printable(outcome.reported->message) << "\n";
    }
}

// The full-wave part of the JSON, or nothing when none was asked for.
std::optional<FullWaveReport> FullWaveOf(const Outcome& outcome, const Request& request)
{
    if (!outcome.verification && !outcome.tuning) {
        return std::nullopt;
    }
    return FullWaveReport{outcome.verification ? &*outcome.verification : nullptr,
                          outcome.simulated ? &*outcome.simulated : nullptr,
                          outcome.tuning ? &*outcome.tuning : nullptr,
                          outcome.designTuning ? &*outcome.designTuning : nullptr,
                          outcome.portChecks,
                          outcome.layout->slotLengthMm,
                          std::string(SlotLengthReason(outcome, request))};
}

void PrintJson(const Options& options, const Request& request, const Outcome& outcome,
               std::ostream& out)
{
    out << JsonReport({request.run.texts, outcome.values, request.run.WaveguideName(),
                       outcome.fields, outcome.warnings, outcome.reported,
                       options.layout && outcome.layout ? &*outcome.layout : nullptr,
                       outcome.prediction ? &*outcome.prediction : nullptr,
                       FullWaveOf(outcome, request), CutWarnings(outcome, request),
                       SlotLengths{outcome.halfWavelengthMm, outcome.resonantMm,
                                   SlotLengthSource(outcome.slotLength),
                                   outcome.layout ? SlotLengthReason(outcome, request) : "",
                                   outcome.synthesis && request.run.coupling, outcome.cutVswr,
                                   design::WallMm(request.run.wallMm, request.run.waveguide),
                                   outcome.layout ? design::OutsideWidthMm(outcome.layout->wideMm,
                                                                           request.run.wallMm,
                                                                           request.run.waveguide)
                                                  : std::nullopt,
                                   drawing::Name(request.ends), request.endPlateMm},
                       outcome.lengths, outcome.measurement ? &*outcome.measurement : nullptr,
                       &outcome, request.run.taper});
}

int UsageError(std::ostream& err, const std::string& problem)
{
    err << kProgram << "error: " << Printable(problem) << "\n"
        << "Run with --help for more information.\n";
    return kExitUsage;
}

// Whatever was printed must have reached standard output: a full disk or a
// closed pipe is a failure, not a success.
int Finished(std::ostream& out, std::ostream& err, int status)
{
    errno = 0;
    out.flush();
    if (!out) {
        const int error = errno;
        err << kProgram << "error: cannot write to standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
        return kExitCalculationFailed;
    }
    return status;
}

} // namespace

int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err)
{
    CLI::App app("", "pelorin-cli");
    Options options;
    DescribeOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return Finished(out, err, kExitSuccess);
    } catch (const CLI::CallForVersion&) {
        out << app.version() << "\n";
        return Finished(out, err, kExitSuccess);
    } catch (const CLI::ParseError& error) {
        return UsageError(err, error.what());
    }
    if (options.listWaveguides) {
        out << (options.json ? JsonWaveguideList() : WaveguideListText());
        return Finished(out, err, kExitSuccess);
    }
    auto request = RequestFrom(options);
    if (!request) {
        return UsageError(err, request.error());
    }
    Outcome outcome{run::CalculateLayout(request->run)};
    if (outcome.failure && outcome.failure->stage == run::Failure::Stage::ResonantLength) {
        return UsageError(err, "--slot-length resonant: " + outcome.failure->message +
                                   "; give the length in mm instead");
    }
    // The report's charts need no slots: a paper too small for them is a
    // usage error, told first.
    if (!outcome.failure && outcome.layout && request->layoutAsked) {
        if (auto why = ReportChartsNotDrawn(options, *request, outcome.values)) {
            return UsageError(err, *why);
        }
    }
    // The files and the measurement before the slots' design, which can
    // take seconds: a missing folder is told at once.
    if (!outcome.failure && outcome.layout) {
        outcome.reported = Preflight(options, *request);
        if (!outcome.reported) {
            outcome.reported = ReadMeasured(options, *request);
        }
        // Refused before anything is printed: the text is the message alone,
        // the JSON its one object with the error.
        if (outcome.reported && !options.json) {
            err << kProgram << "error: " << Printable(outcome.reported->message) << "\n";
            return kExitCalculationFailed;
        }
        if (outcome.reported) {
            outcome.layout.reset(); // its slots were never designed
        }
    }
    if (!outcome.reported) {
        run::DesignSlots(request->run, outcome);
    }
    if (outcome.failure) {
        outcome.reported = Reported(*outcome.failure, *request, outcome.values);
    } else if (outcome.layout && !outcome.reported) {
        auto why = WhyNotBuildable(options, *request, outcome.values, *outcome.layout);
        if (why && request->layoutAsked) {
            return UsageError(err, *why);
        }
        if (why) {
            outcome.layout.reset(); // the summary alone: the nine figures need no cut
        }
    }
    if (!outcome.failure && outcome.layout && !outcome.reported) {
        Work(options, *request, outcome);
    }
    if (options.json) {
        PrintJson(options, *request, outcome, out);
    } else {
        PrintText(options, *request, outcome, out, err);
    }
    return Finished(out, err, outcome.reported ? kExitCalculationFailed : kExitSuccess);
}

} // namespace pelorin::cli
