#include "cli/app.h"

#include "calc/error_message.h"
#include "calc/parse_number.h"
#include "calc/run_calculate.h"
#include "cli/json_report.h"
#include "cli/layout_text.h"
#include "cli/option_fields.h"
#include "cli/options.h"
#include "cli/svg_template.h"
#include "cli/text_safety.h"
#include "cli/waveguide_list.h"
#include "cli/wording.h"
#include "design/design_warnings.h"
#include "design/layout.h"
#include "design/waveguides.h"
#include "files/whole_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace pelorin::cli {
namespace {

constexpr const char* kProgram = "pelorin-cli: ";

// The four input texts to calculate with, and the guide they came from.
struct Request {
    std::array<std::string, 4> texts; // in the order of InputField
    std::optional<std::string> waveguide;
};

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

// Every usage rule, checked before anything is calculated or printed, so the
// same mistake always gets the same answer. A text that is not a number is
// left to the calculation, which says so in its own words.
std::expected<Request, std::string> RequestFrom(const Options& options)
{
    Request request{{options.slots, options.wide, options.narrow, options.freq}, std::nullopt};
    if (!options.waveguide.empty()) {
        const auto guide = design::FindWaveguide(options.waveguide);
        if (!guide) {
            return std::unexpected("unknown waveguide " + options.waveguide +
                                   "; known: " + KnownWaveguides() +
                                   " (and their WG and R names, see --list-waveguides)");
        }
        request.texts[1] = guide->wideInches;
        request.texts[2] = guide->narrowInches;
        request.waveguide = std::string(guide->name);
    } else if (options.wide.empty() || options.narrow.empty()) {
        return std::unexpected(std::string("give --wide and --narrow, or --waveguide"));
    }
    if (options.slots.empty() || options.freq.empty()) {
        return std::unexpected(std::string("give --slots and --freq"));
    }
    if (options.layout || !options.templatePath.empty()) {
        const auto& t = request.texts;
        if (auto why = design::WhyNoLayout(NumberIn(t[0]), NumberIn(t[1]), NumberIn(t[2]),
                                           NumberIn(t[3]))) {
            return std::unexpected("--layout and --svg: " + *why);
        }
    }
    return request;
}

// The template's title shows the numbers the design used, never raw text.
std::string Title(const DesignValues& values, const std::optional<std::string>& waveguide)
{
    const auto input = [&](InputField field) { return values.Input(field).value_or(0.0); };
    return fmt::format("{} slots in {}{} x {} in waveguide at {} MHz",
                       input(InputField::SlotsTextbox), waveguide ? *waveguide + ", " : "",
                       input(InputField::WideTextbox), input(InputField::NarrowTextbox),
                       input(InputField::FreqTextbox));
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
    DesignValues values;
    std::vector<design::DesignWarning> warnings;
    std::optional<design::Layout> layout;
    std::optional<ReportedFailure> failure;
    bool templateWritten = false;
};

Outcome Calculate(const Options& options, const Request& request)
{
    Outcome outcome{OptionFields(request.texts), {}, {}, std::nullopt, std::nullopt};
    if (const auto done = RunCalculate(outcome.fields, outcome.values); !done) {
        outcome.failure = CalculationFailure(done.error(), request, outcome.values);
        return outcome;
    }
    outcome.warnings = design::DesignWarnings(outcome.values);
    if (!options.layout && options.templatePath.empty()) {
        return outcome;
    }
    auto laidOut = design::LayOut(outcome.values);
    if (!laidOut) {
        outcome.failure = ReportedFailure{"LayoutFailed", "--layout", "--slots", laidOut.error()};
        return outcome;
    }
    outcome.layout = std::move(*laidOut);
    if (!options.templatePath.empty()) {
        const auto written = files::WriteWholeFile(
            options.templatePath,
            TemplateSvg(*outcome.layout, Title(outcome.values, request.waveguide)), options.force);
        if (!written) {
            outcome.failure = ReportedFailure{"FileNotWritten", "--svg", "--svg", written.error()};
        }
        outcome.templateWritten = written.has_value();
    }
    return outcome;
}

void PrintText(const Options& options, const Outcome& outcome, std::ostream& out, std::ostream& err)
{
    PrintResults(outcome.fields, out);
    for (const design::DesignWarning& warning : outcome.warnings) {
        err << kProgram << "warning: " << warning.text << "\n";
    }
    if (options.layout && outcome.layout) {
        out << "\n" << LayoutText(*outcome.layout);
    }
    if (outcome.templateWritten) {
        out << "\nTemplate written to " << Printable(options.templatePath) << "\n";
    }
    if (outcome.failure) {
        err << kProgram << "error: " << Printable(outcome.failure->message) << "\n";
    }
}

void PrintJson(const Options& options, const Request& request, const Outcome& outcome,
               std::ostream& out)
{
    out << JsonReport({request.texts, outcome.values, request.waveguide, outcome.fields,
                       outcome.warnings, outcome.failure,
                       options.layout && outcome.layout ? &*outcome.layout : nullptr});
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
    const Outcome outcome = Calculate(options, *request);
    if (options.json) {
        PrintJson(options, *request, outcome, out);
    } else {
        PrintText(options, outcome, out, err);
    }
    return Finished(out, err, outcome.failure ? kExitCalculationFailed : kExitSuccess);
}

} // namespace pelorin::cli
