#include "cli/app.h"

#include "calc/design.h"
#include "calc/error_message.h"
#include "calc/parse_number.h"
#include "calc/run_calculate.h"
#include "cli/analysis_report.h"
#include "cli/design_rules.h"
#include "cli/fullwave_report.h"
#include "cli/json_report.h"
#include "cli/layout_text.h"
#include "cli/option_fields.h"
#include "cli/options.h"
#include "cli/plots.h"
#include "cli/request.h"
#include "cli/shop_files.h"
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
#include "fullwave/engine.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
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

// The drawing's title shows the numbers the design used, never raw text.
std::vector<std::string> TitleLines(const DesignValues& values, const Request& request)
{
    const auto input = [&](InputField field) { return values.Input(field).value_or(0.0); };
    const auto guide = request.WaveguideName();
    std::vector<std::string> lines{
        fmt::format("{} slots in {}{} x {} in waveguide at {} MHz", input(InputField::SlotsTextbox),
                    guide ? *guide + ", " : "", input(InputField::WideTextbox),
                    input(InputField::NarrowTextbox), input(InputField::FreqTextbox))};
    if (request.wallMm) {
        lines.push_back(
            fmt::format("outside edges: {} mm walls", drawing::FormatMm(*request.wallMm)));
    } else if (guide) {
        lines.push_back("outside edges: the standard " + *guide + " tube");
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
        facts.blank[i] = request.texts[i].find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    }
    const ErrorAdvice advice = AdviceFor(error, facts, kCommandLineWording);
    return {std::string(Name(error.kind)), std::string(Name(error.where)),
            OptionOf(advice.fieldToChange), advice.message};
}

void PrintResults(const OptionFields& fields, std::ostream& out)
{
    constexpr int kNameWidth = 36; // the longest name, its colon and a blank
    for (const auto& [field, text] : fields.Written()) {
        out << fmt::format("{:<{}}{}\n", fmt::format("{}:", Describe(field).plainName), kNameWidth,
                           text);
    }
}

// What was calculated, laid out and written, ready to be printed.
struct Outcome {
    OptionFields fields;
    DesignValues values{};
    std::vector<design::DesignWarning> warnings{};
    std::optional<design::Layout> layout{};
    std::optional<ReportedFailure> failure{};
    std::vector<std::string> written{}; // what each file written is, and where
    std::optional<analysis::Analysis> prediction{};
    std::optional<fullwave::Tuning> tuning{};
    std::optional<fullwave::EngineResult> simulated{};
    std::optional<fullwave::Verification> verification{};
    std::vector<std::string> portChecks{}; // what the checks of the port found
    std::string slotLengthReason = "half the free-space wavelength, as computed";
};

// Writes one file, or records why it could not be written.
bool Write(Outcome& outcome, const std::string& path, const std::string& option,
           const std::expected<std::string, std::string>& bytes, bool force, std::string_view what)
{
    auto written = bytes ? files::WriteWholeFile(path, *bytes, force)
                         : std::expected<void, std::string>(
                               std::unexpected("cannot write " + path + ": " + bytes.error()));
    if (!written) {
        outcome.failure = ReportedFailure{"FileNotWritten", option, option, written.error()};
        return false;
    }
    outcome.written.push_back(fmt::format("{} written to {}", what, path));
    return true;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The report's first page: what was designed, and the nine figures.
std::vector<std::string> DesignLines(const Outcome& outcome, const Request& request)
{
    std::vector<std::string> lines = TitleLines(outcome.values, request);
    for (const auto& [field, text] : outcome.fields.Written()) {
        lines.push_back(fmt::format("{}: {}", Describe(field).plainName, text));
    }
    lines.push_back(fmt::format("Slot length cut: {} mm, {}",
                                drawing::FormatMm(outcome.layout->slotLengthMm),
                                outcome.slotLengthReason));
    for (const design::DesignWarning& warning : outcome.warnings) {
        lines.push_back("Warning: " + WarningText(warning));
    }
    return lines;
}

std::vector<std::string> PredictionLines(const Outcome& outcome)
{
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    std::vector<std::string> lines = Lines(AnalysisText(*outcome.prediction, f0));
    if (outcome.verification) {
        const auto more = Lines(VerificationText(
            *outcome.verification, *outcome.simulated, f0, outcome.layout->slotLengthMm,
            outcome.values.Get(Quantity::FreeSpaceWavelength).value_or(1.0)));
        lines.insert(lines.end(), more.begin(), more.end());
        const auto side = Lines(ComparisonText(*outcome.prediction, *outcome.verification, f0));
        lines.insert(lines.end(), side.begin(), side.end());
    }
    return lines;
}

void WriteFiles(const Options& options, const Request& request, Outcome& outcome)
{
    const auto outside =
        design::OutsideWidthMm(outcome.layout->wideMm, request.wallMm, request.waveguide);
    const drawing::ShopDrawingInput input =
        ShopInput(*outcome.layout, outside, request.ends, TitleLines(outcome.values, request));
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
    const std::vector<drawing::ChartSpec> charts{
        MatchChart(*outcome.prediction, f0,
                   outcome.verification ? &*outcome.verification : nullptr),
        PatternChart(*outcome.prediction,
                     outcome.verification ? &outcome.verification->pattern : nullptr)};
    if (!options.plotsPath.empty() &&
        !Write(outcome, options.plotsPath, "--plots",
               PlotsFile(charts, FormatOfPath(options.plotsPath) == TemplateFormat::Pdf),
               options.force, "Plots")) {
        return;
    }
    if (!options.reportPath.empty()) {
        Write(outcome, options.reportPath, "--report",
              ReportPdf({DesignLines(outcome, request), PredictionLines(outcome), charts, input,
                         request.paper}),
              options.force, "Report");
    }
}

bool FullWaveFailed(Outcome& outcome, const std::string& option, const std::string& why)
{
    EndProgress();
    outcome.failure = ReportedFailure{"FullWaveFailed", option, option, why};
    return false;
}

// Tunes, chooses the slots' length and verifies, as asked; false when a run failed.
bool RunFullWave(const Request& request, Outcome& outcome)
{
    design::Layout& layout = *outcome.layout;
    const double lambda0 = outcome.values.Get(Quantity::FreeSpaceWavelength).value_or(0.0);
    const fullwave::EngineSetup engine = EngineHere();
    if (request.tune || request.verify) {
        const fullwave::Job job = JobFromLayout(outcome.values, layout, layout.slotLengthMm,
                                                *request.wallMm, request.mesh, request.threads);
        auto checked = fullwave::CheckPort(
            job, engine, [](const std::string& kind, const fullwave::Progress& progress) {
                ShowProgress("port check (" + kind + ")", progress);
            });
        EndProgress();
        if (!checked) {
            return FullWaveFailed(outcome, request.verify ? "--verify" : "--tune", checked.error());
        }
        outcome.portChecks = *std::move(checked);
    }
    if (request.tune) {
        const fullwave::Job job = JobFromLayout(outcome.values, layout, layout.slotLengthMm,
                                                *request.wallMm, request.mesh, request.threads);
        auto tuned = fullwave::TuneSlotLength(
            job, lambda0, engine, [](int run, double mm, const fullwave::Progress& progress) {
                ShowProgress(fmt::format("tune, run {} ({} mm)", run, Fixed(mm, 2)), progress);
            });
        EndProgress();
        if (!tuned) {
            return FullWaveFailed(outcome, "--tune", tuned.error());
        }
        outcome.tuning = *std::move(tuned);
    }
    if (request.tunedLength) {
        layout.slotLengthMm = outcome.tuning->lengthMm;
        outcome.slotLengthReason = "tuned by full-wave simulation";
    } else if (request.slotLengthMm) {
        layout.slotLengthMm = *request.slotLengthMm;
        outcome.slotLengthReason = "as given with --slot-length";
    }
    if (request.verify) {
        const fullwave::Job job = JobFromLayout(outcome.values, layout, layout.slotLengthMm,
                                                *request.wallMm, request.mesh, request.threads);
        auto result = fullwave::Simulate(job, engine, [](const fullwave::Progress& progress) {
            ShowProgress("verify", progress);
        });
        EndProgress();
        if (!result) {
            return FullWaveFailed(outcome, "--verify", result.error());
        }
        outcome.verification = fullwave::Verify(*result, job.designMHz);
        outcome.simulated = *std::move(result);
    }
    return true;
}

// The nine figures, the warnings and the layout: quick, and all that the
// rules which need the design look at.
Outcome Calculate(const Options& options, const Request& request)
{
    Outcome outcome{.fields = OptionFields(request.texts)};
    if (const auto done = RunCalculate(outcome.fields, outcome.values); !done) {
        outcome.failure = CalculationFailure(done.error(), request, outcome.values);
        return outcome;
    }
    outcome.warnings = design::DesignWarnings(outcome.values);
    if (!WantsLayout(options)) {
        return outcome;
    }
    auto laidOut = design::LayOut(outcome.values);
    if (!laidOut) {
        outcome.failure = ReportedFailure{"LayoutFailed", "--layout", "--slots", laidOut.error()};
        return outcome;
    }
    outcome.layout = std::move(*laidOut);
    return outcome;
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
    if (request.verify || request.tune) {
        if (auto engine = fullwave::CheckEngine(EngineHere()); !engine) {
            const std::string option = request.verify ? "--verify" : "--tune";
            return ReportedFailure{"FullWaveUnavailable", option, option, engine.error().message};
        }
    }
    return std::nullopt;
}

// The prediction, the full-wave runs and the files, once every rule held.
void Work(const Options& options, const Request& request, Outcome& outcome)
{
    if (request.analysis) {
        auto predicted =
            analysis::Analyse(ModelFromLayout(outcome.values, *outcome.layout), *request.analysis);
        if (!predicted) {
            outcome.failure = ReportedFailure{"AnalysisFailed", "--analyse", "--analyse",
                                              AnalysisErrorText(predicted.error())};
            return;
        }
        outcome.prediction = *std::move(predicted);
    }
    if (!RunFullWave(request, outcome)) {
        return;
    }
    WriteFiles(options, request, outcome);
}

void PrintText(const Options& options, const Outcome& outcome, std::ostream& out, std::ostream& err)
{
    PrintResults(outcome.fields, out);
    for (const design::DesignWarning& warning : outcome.warnings) {
        err << kProgram << "warning: " << WarningText(warning) << "\n";
    }
    if (options.layout && outcome.layout) {
        out << "\n" << LayoutText(*outcome.layout, outcome.slotLengthReason);
    }
    const double f0 = outcome.values.Input(InputField::FreqTextbox).value_or(0.0);
    if (outcome.prediction) {
        out << "\n" << AnalysisText(*outcome.prediction, f0);
    }
    const bool nearTe20 = std::ranges::any_of(outcome.warnings, [](const design::DesignWarning& w) {
        return w.kind == design::WarningKind::NearTe20;
    });
    if (!outcome.portChecks.empty()) {
        out << "\nPort and mesh checked: " << outcome.portChecks[0] << "; " << outcome.portChecks[1]
            << ".\n";
    }
    if (outcome.tuning) {
        out << "\n" << TuningText(*outcome.tuning, f0, nearTe20);
    }
    if (outcome.verification) {
        out << "\n"
            << VerificationText(*outcome.verification, *outcome.simulated, f0,
                                outcome.layout->slotLengthMm,
                                outcome.values.Get(Quantity::FreeSpaceWavelength).value_or(1.0));
        if (outcome.prediction) {
            out << "\n" << ComparisonText(*outcome.prediction, *outcome.verification, f0);
        }
    }
    for (const std::string& written : outcome.written) {
        out << "\n" << Printable(written) << "\n";
    }
    if (outcome.failure) {
        err << kProgram << "error: " << Printable(outcome.failure->message) << "\n";
    }
}

// The full-wave part of the JSON, or nothing when none was asked for.
std::optional<std::string> FullWaveJson(const Outcome& outcome)
{
    if (!outcome.verification && !outcome.tuning) {
        return std::nullopt;
    }
    return FullWaveReportJson(outcome.verification ? &*outcome.verification : nullptr,
                              outcome.simulated ? &*outcome.simulated : nullptr,
                              outcome.tuning ? &*outcome.tuning : nullptr, outcome.portChecks,
                              outcome.layout->slotLengthMm, outcome.slotLengthReason);
}

void PrintJson(const Options& options, const Request& request, const Outcome& outcome,
               std::ostream& out)
{
    out << JsonReport({request.texts, outcome.values, request.WaveguideName(), outcome.fields,
                       outcome.warnings, outcome.failure,
                       options.layout && outcome.layout ? &*outcome.layout : nullptr,
                       outcome.prediction ? &*outcome.prediction : nullptr, FullWaveJson(outcome)});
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
    const auto request = RequestFrom(options);
    if (!request) {
        return UsageError(err, request.error());
    }
    Outcome outcome = Calculate(options, *request);
    if (!outcome.failure && outcome.layout) {
        if (auto why = WhyNotBuildable(options, *request, outcome.values, *outcome.layout)) {
            return UsageError(err, *why);
        }
    }
    if (!outcome.failure && outcome.layout) {
        outcome.failure = Preflight(options, *request);
        if (!outcome.failure) {
            Work(options, *request, outcome);
        }
    }
    if (options.json) {
        PrintJson(options, *request, outcome, out);
    } else {
        PrintText(options, outcome, out, err);
    }
    return Finished(out, err, outcome.failure ? kExitCalculationFailed : kExitSuccess);
}

} // namespace pelorin::cli
