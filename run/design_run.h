#pragma once

// One design run, as any front end asks for it: the nine figures, the
// warnings and the layout; the prediction; the full-wave tune and check.
// Front ends parse what is asked, and print and write what comes back.

#include "analysis/analysis.h"
#include "analysis/length_fit.h"
#include "analysis/matched_length.h"
#include "analysis/sampled_trace.h"
#include "calc/design_values.h"
#include "calc/text_fields.h"
#include "design/design_warnings.h"
#include "design/layout.h"
#include "design/waveguides.h"
#include "fullwave/engine.h"
#include "fullwave/tuning.h"
#include "run/design_tune.h"
#include "synthesis/elliott.h"
#include "taper/taper.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::run {

struct FullWaveSettings {
    bool verify = false;
    bool tune = false;
    fullwave::Mesh mesh = fullwave::Mesh::Normal;
    int threads = 1;
    std::optional<double> slotLengthMm{}; // cut the slots this long
    bool tunedLength = false;             // cut them as the tune finds
};

// What a run is asked for.
struct Settings {
    InputTexts texts{}; // as typed, or the standard guide's dimensions
    std::optional<design::Waveguide> waveguide{};
    bool layout = false; // lay the slots out, for anything beyond the nine figures
    std::optional<double> wallMm{};
    bool resonantLength = false; // cut the slots to the slot model's resonant length
    bool halfWaveLength = false; // cut them to half the free-space wavelength
    // The voltages asked of the slots; anything but uniform, or coupling,
    // designs each slot's offset and length by Elliott's procedure.
    taper::Taper taper{};
    bool coupling = false; // the slots' coupling outside the guide, in design and prediction
    // Coupled, through the guide's higher modes too, between neighbours and
    // with the end plate, in design and prediction.
    bool guideModes = false;
    double minOffsetMm = synthesis::kLeastOffsetMm;
    std::optional<analysis::AnalysisOptions> analysis{};
    FullWaveSettings fullWave{};
    // The builder's measurement of the array as cut, in rising frequency;
    // empty when there is none. It changes no design figure.
    std::vector<analysis::TraceSample> measured{};

    std::optional<std::string> WaveguideName() const
    {
        return waveguide ? std::optional(std::string(waveguide->name)) : std::nullopt;
    }
};

// Where the slots' length came from.
enum class SlotLength { HalfWavelength, Given, Resonant, Tuned, Designed, Matched, Count };

// The slots as cut mismatched at the design frequency: the VSWR the
// prediction gives them (none when the wall, and so the cut, is not known)
// and the length that would match.
struct Mismatch {
    std::optional<double> vswr{};
    std::optional<analysis::MatchedLength> matched{};
};

// Above this VSWR at the design frequency the slots as cut are warned of.
inline constexpr double kMismatchedVswr = 1.5;

// Why a run stopped short; the front end puts it into its own words.
struct Failure {
    enum class Stage {
        Calculation,
        Layout,
        ResonantLength,
        Synthesis,
        Analysis,
        PortCheck,
        Tune,
        Verify
    };
    Stage stage;
    std::optional<CalculationError> calculation{}; // for Calculation
    std::optional<analysis::AnalysisError> analysis{};
    std::optional<synthesis::Refusal> refusal{}; // for Synthesis
    std::string message{};                       // in plain words, for the other stages
};

// The slots' length as cut beside the slot model's resonant length, each
// with the VSWR the prediction gives at the design frequency.
struct LengthComparison {
    double cutMm;
    double cutVswr;
    double resonantMm;
    double resonantVswr;
};

// What a measurement says: its own figures, and how long the slots act.
struct Measurement {
    analysis::SampledTrace trace;
    std::optional<analysis::LengthFit> fit{}; // when the slots' cut is known
    bool fitNeedsWall = false;                // none, as the cut is not known
    // The length the slots would need to be cut to, by the fit, to act as
    // the slot model's resonant length at the design frequency.
    std::optional<double> adviseCutMm{};
    // For slots each cut its own by design, the fit as one factor on every
    // length instead: how much longer the slots act than cut, and the
    // longest slot's length as cut.
    std::optional<double> actingFactor{};
    double longestCutMm = 0.0;
};

// What was calculated, laid out, predicted and simulated.
struct Outcome {
    TextFields fields;
    DesignValues values{};
    std::vector<design::DesignWarning> warnings{};
    std::optional<design::Layout> layout{};
    std::optional<Failure> failure{};
    std::optional<analysis::Analysis> prediction{};
    // Where the slots are cut other than to resonate, by more than 0.1 %.
    std::optional<LengthComparison> lengths{};
    std::optional<fullwave::Tuning> tuning{};
    // A designed array's tune, run by run; `tuning` then holds its best run
    // as a common tune would, its length the longest slot's.
    std::optional<DesignTuning> designTuning{};
    std::optional<fullwave::EngineResult> simulated{};
    std::optional<fullwave::Verification> verification{};
    std::optional<Measurement> measurement{};
    // Elliott's design, when asked for: each slot's offset and length are
    // then in the layout, and the voltages asked of them here.
    std::optional<synthesis::Design> synthesis{};
    std::vector<double> askedVoltages{};
    std::vector<std::string> portChecks{}; // what the checks of the port found
    SlotLength slotLength = SlotLength::HalfWavelength;
    double halfWavelengthMm = 0.0;      // the design's own, as computed
    std::optional<double> resonantMm{}; // the slot model's, when asked for
    // The common length at which the prediction, each slot alone, finds the
    // array as cut best matched at the design frequency, when cut to it.
    std::optional<analysis::MatchedLength> matched{};
    std::optional<Mismatch> mismatch{}; // when the slots as cut are mismatched
    // The VSWR at the design frequency of a common length as cut, as the
    // prediction gives it: none for a designed array or an unknown wall.
    std::optional<double> cutVswr{};
    int stopSignal = 0; // the signal that stopped a full-wave run, if one did
};

// The nine figures and the warnings, and the layout when asked, its slots
// cut to the slot model's resonant length when asked: quick, so that the
// files and the measurement can be checked before DesignSlots' work.
Outcome CalculateLayout(const Settings& settings);

// Each slot's length, and its offset for a designed array: Elliott's design
// (seconds for a thousand coupled slots), or the common matched length.
void DesignSlots(const Settings& settings, Outcome& outcome);

// Both: all that the rules which need the design look at.
Outcome Calculate(const Settings& settings);

// Whether the slots as they will be cut, their length settled, are matched
// at the design frequency: a warning in outcome.mismatch when they are not.
// One frequency of the prediction's match, so it costs little.
void CheckCut(const Settings& settings, Outcome& outcome);

// The prediction, when asked, of a laid-out design, with its slots as they
// will be cut: after RunFullWave, which settles their length.
void Predict(const Settings& settings, Outcome& outcome);

// Which full-wave step is under way: a port check of a kind, the tune's
// run of a slot length, or the check of the array as cut.
struct FullWaveStep {
    enum class Kind { PortCheck, Tune, Verify };
    Kind kind;
    std::string portCheck{}; // "solid" or "matched"
    int run = 0;
    double lengthMm = 0.0;
};

struct FullWaveObserver {
    std::function<void(const FullWaveStep&, const fullwave::Progress&)> progress{};
    std::function<void()> stepEnded{};
};

// Checks the port, tunes, chooses the slots' length and verifies, as asked.
// A stop by signal ends the run with outcome.stopSignal set, the engine
// ended and its files gone; what to do then is the front end's to decide.
void RunFullWave(const Settings& settings, const fullwave::EngineSetup& engine, Outcome& outcome,
                 const FullWaveObserver& observer = {});

// The engine as this program finds it: the script installed in
// bin/../share/pelorin/fullwave beside the running program (a build tree
// copies it to the same place), or PELORIN_FULLWAVE_SCRIPT; results cached
// under XDG_CACHE_HOME or ~/.cache.
fullwave::EngineSetup EngineBesideProgram();

} // namespace pelorin::run
