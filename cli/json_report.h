#pragma once

#include "analysis/analysis.h"
#include "calc/calculation_error.h"
#include "calc/design_values.h"
#include "calc/text_fields.h"
#include "cli/request.h"
#include "design/design_warnings.h"
#include "design/layout.h"
#include "fullwave/tuning.h"
#include "run/design_tune.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::cli {

// The version of the JSON's shape; it changes whenever a key does.
inline constexpr int kJsonSchema = 2;

// A failure the report carries: the calculation's, or a file's.
struct ReportedFailure {
    std::string kind;  // a stable code: the calculation's error kind, or "FileNotWritten"
    std::string where; // the quantity or input it arose at, or the option naming the file
    std::string field; // the option to change
    std::string message;
};

// The slots' length as cut, beside the lengths it could have been, and what
// the tube they are cut in is known to be.
struct SlotLengths {
    double halfWavelengthMm = 0.0;
    std::optional<double> resonantMm{};
    std::string_view cut; // "matched", "half_wavelength", "given", "resonant", "tuned", "designed"
    std::string cutReason{};         // the same in words
    bool cutWithCoupling = false;    // the length was chosen with the slots' coupling
    std::optional<double> cutVswr{}; // the prediction's at the design frequency, as cut
    std::optional<double> wallMm{};
    std::optional<double> outsideWidthMm{};
    std::string_view ends;              // "square" or "round"
    std::optional<double> endPlateMm{}; // the tube's end is this far out from x = 0
};

// What the JSON's "fullwave" object gives: the run's figures, the tune (a
// designed array's run by run), the port checks and the slot length used,
// with its reason.
struct FullWaveReport {
    const fullwave::Verification* verification = nullptr;
    const fullwave::EngineResult* result = nullptr;
    const fullwave::Tuning* tuning = nullptr;
    const run::DesignTuning* designTuning = nullptr;
    std::vector<std::string> portChecks{};
    double slotLengthMm = 0.0;
    std::string slotLengthReason{};
};

struct Report {
    InputTexts typed; // as given, in the order of InputField
    const DesignValues& values;
    std::optional<std::string> waveguide;
    const TextFields& fields;
    std::vector<design::DesignWarning> warnings;
    std::optional<ReportedFailure> failure;
    const design::Layout* layout;                 // when the cutting list was asked for
    const analysis::Analysis* analysis = nullptr; // when a prediction was asked for
    std::optional<FullWaveReport> fullwave;       // when a full-wave run was asked for
    std::vector<OptionWarning> optionWarnings{};
    SlotLengths slotLengths{};
    std::optional<run::LengthComparison> lengthComparison{};
    const run::Measurement* measurement = nullptr; // when --measured was given
    const run::Outcome* designed = nullptr;        // when the slots were designed for a taper
    taper::Taper taper{};
};

// One JSON object, always valid UTF-8 whatever the arguments held. Every
// number's key ends in its unit (_mm, _mhz, _in); a count has none.
std::string JsonReport(const Report& report);

// The standard waveguides as JSON, with the cutoff each one's dimensions give.
std::string JsonWaveguideList();

} // namespace pelorin::cli
