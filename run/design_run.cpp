#include "run/design_run.h"

#include "analysis/matched_length.h"
#include "analysis/slot_model.h"
#include "calc/run_calculate.h"
#include "design/wall.h"
#include "run/design_tune.h"
#include "run/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ranges>
#include <utility>

namespace pelorin::run {
namespace {

// Runs one full-wave step, telling the observer how far it has got and
// when it has ended.
template <class Step> auto Observed(const FullWaveObserver& observer, Step&& step)
{
    auto result = step();
    if (observer.stepEnded) {
        observer.stepEnded();
    }
    return result;
}

// The slot model's resonant length for the laid-out design through a wall.
std::expected<double, std::string> ResonantLengthOf(const Outcome& outcome, double wallMm)
{
    const design::Layout& layout = *outcome.layout;
    return analysis::SlotResonantLengthMm(
        layout.wideMm, outcome.values.Get(Quantity::NarrowMm).value_or(0.0), layout.slotWidthMm,
        wallMm, layout.slotOffsetMm, outcome.values.Input(InputField::FreqTextbox).value_or(0.0));
}

// The array as it is to be cut, for the prediction: through the wall given
// or the standard tube's, coupled outside the guide when asked.
analysis::ArrayModel CutModel(const Settings& settings, const Outcome& outcome, bool coupled)
{
    analysis::ArrayModel model = ArrayModelOf(outcome.values, *outcome.layout,
                                              design::WallMm(settings.wallMm, settings.waveguide));
    model.coupling = coupled && model.cut.has_value();
    model.guideModes = model.coupling && settings.guideModes;
    return model;
}

// The common length at which the prediction finds the array best matched,
// searched around the slot model's resonant length; none without a wall.
// Each slot is taken alone: the half-space coupling lengthens the matched
// length of 8 WR-90 slots from 13.65 to 13.81 mm, where openEMS, refined
// until it nearly settles, comes to 13.71 mm, and the same holds in three
// other arrays (the README). The coupling is for designed arrays.
std::optional<analysis::MatchedLength> MatchedCutOf(const Settings& settings,
                                                    const Outcome& outcome)
{
    const auto wall = design::WallMm(settings.wallMm, settings.waveguide);
    if (!wall) {
        return std::nullopt;
    }
    const auto resonant = ResonantLengthOf(outcome, *wall);
    if (!resonant) {
        return std::nullopt;
    }
    return analysis::BestMatchedLength(CutModel(settings, outcome, false), *resonant);
}

// A common length is asked for, or each slot designed its own: the slots
// are not cut to the default.
bool LengthAsked(const Settings& settings)
{
    return settings.resonantLength || settings.halfWaveLength ||
           settings.fullWave.slotLengthMm.has_value() || settings.fullWave.tunedLength ||
           settings.taper.kind != taper::Kind::Uniform || settings.coupling;
}

// The array as it is to be cut, for the engine.
fullwave::Job JobFor(const Settings& settings, const Outcome& outcome)
{
    return FullWaveJobOf(outcome.values, *outcome.layout, *settings.wallMm, settings.fullWave.mesh,
                         settings.fullWave.threads);
}

bool Failed(Outcome& outcome, Failure::Stage stage, const std::string& why)
{
    outcome.failure = Failure{.stage = stage, .message = why};
    outcome.stopSignal = fullwave::StopSignal();
    return false;
}

bool CheckPort(const Settings& settings, const fullwave::EngineSetup& engine, Outcome& outcome,
               const FullWaveObserver& observer)
{
    const fullwave::Job job = JobFor(settings, outcome);
    auto checked = Observed(observer, [&] {
        return fullwave::CheckPort(
            job, engine, [&](const std::string& kind, const fullwave::Progress& progress) {
                if (observer.progress) {
                    observer.progress({FullWaveStep::Kind::PortCheck, kind}, progress);
                }
            });
    });
    if (!checked) {
        return Failed(outcome, Failure::Stage::PortCheck, checked.error());
    }
    outcome.portChecks = *std::move(checked);
    return true;
}

// The slot every other slot's length is set against in a tune: the longest,
// which the taper's middle has.
std::size_t ReferenceSlot(const design::Layout& layout)
{
    std::size_t longest = 0;
    for (std::size_t n = 0; n < layout.slots.size(); ++n) {
        if (layout.slots[n].lengthMm > layout.slots[longest].lengthMm) {
            longest = n;
        }
    }
    return longest;
}

// What Elliott's design is asked of the laid-out array.
synthesis::Goal GoalOf(const Settings& settings, const Outcome& outcome)
{
    const design::Layout& layout = *outcome.layout;
    const int count = static_cast<int>(layout.slots.size());
    synthesis::Goal goal{{layout.wideMm, outcome.values.Get(Quantity::NarrowMm).value_or(0.0)},
                         outcome.values.Input(InputField::FreqTextbox).value_or(0.0),
                         layout.slotWidthMm,
                         design::WallMm(settings.wallMm, settings.waveguide).value_or(0.0),
                         {},
                         {},
                         taper::Amplitudes(settings.taper, count),
                         settings.coupling,
                         settings.minOffsetMm};
    for (const design::SlotPlacement& slot : layout.slots) {
        goal.centresMm.push_back(slot.distanceMm);
        goal.sides.push_back(slot.side == design::Side::Left ? 1 : -1);
    }
    goal.guideModes = settings.coupling && settings.guideModes;
    return goal;
}

void LayInto(design::Layout& layout, const synthesis::Design& designed)
{
    for (std::size_t n = 0; n < layout.slots.size(); ++n) {
        layout.slots[n].offsetMm = designed.slots[n].offsetMm;
        layout.slots[n].lengthMm = designed.slots[n].lengthMm;
    }
}

// Elliott's design of each slot's offset and length for the taper asked,
// laid into the layout.
bool Synthesize(const Settings& settings, Outcome& outcome)
{
    const int count = static_cast<int>(outcome.layout->slots.size());
    if (const auto fits = taper::Check(settings.taper, count); !fits) {
        outcome.failure = Failure{.stage = Failure::Stage::Synthesis, .message = fits.error()};
        return false;
    }
    synthesis::Goal goal = GoalOf(settings, outcome);
    auto designed = synthesis::DesignArray(goal);
    if (!designed) {
        outcome.failure = Failure{.stage = Failure::Stage::Synthesis,
                                  .refusal = designed.error(),
                                  .message = designed.error().message};
        return false;
    }
    LayInto(*outcome.layout, *designed);
    outcome.askedVoltages = std::move(goal.voltages);
    outcome.synthesis = *std::move(designed);
    outcome.slotLength = SlotLength::Designed;
    return true;
}

// A designed array's tune: each run corrects the design from what it found
// of the slots' voltages and match, and the best run's design, its lengths
// brought to the converged mesh's, is the one cut.
bool TuneDesigned(const Settings& settings, const fullwave::EngineSetup& engine, Outcome& outcome,
                  const FullWaveObserver& observer)
{
    auto tuned = Observed(observer, [&] {
        return TuneDesign(
            GoalOf(settings, outcome), *outcome.synthesis, settings.taper,
            JobFor(settings, outcome), engine,
            [&](int run, double mm, const fullwave::Progress& progress) {
                if (observer.progress) {
                    observer.progress({FullWaveStep::Kind::Tune, "", run, mm}, progress);
                }
            });
    });
    if (!tuned) {
        return Failed(outcome, Failure::Stage::Tune, tuned.error());
    }
    const DesignTuneRun& best = tuned->runs[tuned->best];
    design::Layout& layout = *outcome.layout;
    LayInto(layout, tuned->cut);
    outcome.synthesis = tuned->cut;
    outcome.slotLength = SlotLength::Tuned;
    const double longestMesh = std::ranges::max(
        best.design.slots | std::views::transform(&synthesis::DesignedSlot::lengthMm));
    const double longest = layout.slots[ReferenceSlot(layout)].lengthMm;
    const double lambda0 = outcome.values.Get(Quantity::FreeSpaceWavelength).value_or(0.0);
    outcome.tuning = fullwave::Tuning{
        longest, longest / lambda0, best.verification,    static_cast<int>(tuned->runs.size()),
        false,   longestMesh,       tuned->meshErrorShare};
    outcome.designTuning = *std::move(tuned);
    return true;
}

bool Tune(const Settings& settings, const fullwave::EngineSetup& engine, Outcome& outcome,
          const FullWaveObserver& observer)
{
    const double lambda0 = outcome.values.Get(Quantity::FreeSpaceWavelength).value_or(0.0);
    const fullwave::Job job = JobFor(settings, outcome);
    const design::Layout& layout = *outcome.layout;
    // The default, matched length starts the tune; without one, the slot
    // model's resonant length, or half the wavelength, the design's own.
    double start = outcome.halfWavelengthMm;
    if (const auto matched = outcome.matched ? outcome.matched : MatchedCutOf(settings, outcome)) {
        start = matched->lengthMm;
    } else if (const auto resonant = ResonantLengthOf(outcome, *settings.wallMm)) {
        start = *resonant;
    }
    // The slots' susceptances add at the design frequency: the model's
    // slope of one against its length, times their number.
    const double narrow = outcome.values.Get(Quantity::NarrowMm).value_or(0.0);
    const auto susceptance = [&](double mm) {
        return analysis::SlotAdmittance(layout.wideMm, narrow,
                                        {mm, layout.slotWidthMm, *settings.wallMm},
                                        layout.slotOffsetMm, job.designMHz)
            .imag();
    };
    constexpr double kStepMm = 0.05;
    const double slope = static_cast<double>(layout.slots.size()) *
                         (susceptance(start + kStepMm) - susceptance(start - kStepMm)) /
                         (2.0 * kStepMm);
    auto tuned = Observed(observer, [&] {
        return fullwave::TuneSlotLength(
            job, start, slope, lambda0, engine,
            [&](int run, double mm, const fullwave::Progress& progress) {
                if (observer.progress) {
                    observer.progress({FullWaveStep::Kind::Tune, "", run, mm}, progress);
                }
            });
    });
    if (!tuned) {
        return Failed(outcome, Failure::Stage::Tune, tuned.error());
    }
    outcome.tuning = *std::move(tuned);
    return true;
}

// The check of the array as cut; after a designed array's tune, of its best
// run's design as that ran, on the tune's mesh, the far field taken.
bool Verify(const Settings& settings, const fullwave::EngineSetup& engine, Outcome& outcome,
            const FullWaveObserver& observer)
{
    const fullwave::Job job =
        outcome.designTuning
            ? JobOfDesign(JobFor(settings, outcome),
                          outcome.designTuning->runs[outcome.designTuning->best].design)
            : JobFor(settings, outcome);
    auto result = Observed(observer, [&] {
        return fullwave::Simulate(job, engine, [&](const fullwave::Progress& progress) {
            if (observer.progress) {
                observer.progress({FullWaveStep::Kind::Verify}, progress);
            }
        });
    });
    if (!result) {
        return Failed(outcome, Failure::Stage::Verify, result.error());
    }
    outcome.verification = fullwave::Verify(*result, job.designMHz);
    outcome.simulated = *std::move(result);
    return true;
}

// The VSWR at the design frequency the slots would give cut to resonate,
// beside that of the slots as cut, where the two lengths differ.
void CompareWithResonant(const analysis::ArrayModel& model, Outcome& outcome)
{
    const double f0 = model.designFrequencyMHz;
    const auto& resonant = outcome.prediction->resonantLengthMm;
    if (outcome.synthesis || !resonant ||
        std::fabs(model.cut->lengthMm / *resonant - 1.0) <= 0.001) {
        return;
    }
    analysis::ArrayModel resonantModel = model;
    resonantModel.cut->lengthMm = *resonant;
    const auto match = analysis::MatchAt(analysis::LineOf(resonantModel), f0);
    if (match) {
        outcome.lengths = LengthComparison{model.cut->lengthMm, outcome.prediction->design.vswr,
                                           *resonant, match->vswr};
    }
}

} // namespace

Outcome CalculateLayout(const Settings& settings)
{
    Outcome outcome{.fields = TextFields(settings.texts)};
    if (const auto done = RunCalculate(outcome.fields, outcome.values); !done) {
        outcome.failure =
            Failure{.stage = Failure::Stage::Calculation, .calculation = done.error()};
        return outcome;
    }
    outcome.warnings = design::DesignWarnings(outcome.values);
    if (!settings.layout) {
        return outcome;
    }
    auto laidOut = design::LayOut(outcome.values);
    if (!laidOut) {
        outcome.failure = Failure{.stage = Failure::Stage::Layout, .message = laidOut.error()};
        return outcome;
    }
    outcome.layout = std::move(*laidOut);
    outcome.halfWavelengthMm = outcome.layout->slotLengthMm;
    if (settings.resonantLength) {
        const auto resonant = ResonantLengthOf(outcome, settings.wallMm.value_or(0.0));
        if (!resonant) {
            outcome.failure =
                Failure{.stage = Failure::Stage::ResonantLength, .message = resonant.error()};
            return outcome;
        }
        outcome.resonantMm = *resonant;
        design::CutEverySlot(*outcome.layout, *resonant);
        outcome.slotLength = SlotLength::Resonant;
    }
    return outcome;
}

void DesignSlots(const Settings& settings, Outcome& outcome)
{
    if (!outcome.layout || outcome.failure) {
        return;
    }
    if (settings.taper.kind != taper::Kind::Uniform || settings.coupling) {
        Synthesize(settings, outcome);
    } else if (!LengthAsked(settings)) {
        if (const auto matched = MatchedCutOf(settings, outcome)) {
            design::CutEverySlot(*outcome.layout, matched->lengthMm);
            outcome.matched = matched;
            outcome.slotLength = SlotLength::Matched;
        }
    }
}

Outcome Calculate(const Settings& settings)
{
    Outcome outcome = CalculateLayout(settings);
    DesignSlots(settings, outcome);
    return outcome;
}

void CheckCut(const Settings& settings, Outcome& outcome)
{
    if (!outcome.layout || outcome.failure || outcome.synthesis ||
        outcome.slotLength == SlotLength::Tuned) {
        return; // designed, or tuned in full wave, to match
    }
    if (outcome.matched) {
        outcome.cutVswr = outcome.matched->vswr;
        if (outcome.matched->vswr > kMismatchedVswr) {
            outcome.mismatch = Mismatch{outcome.matched->vswr};
        }
        return;
    }
    const analysis::ArrayModel model = CutModel(settings, outcome, settings.coupling);
    if (!model.cut) {
        // Without the wall the cut cannot be modelled; half-wave slots, the
        // only length then, are mismatched in every full-wave run made.
        if (outcome.slotLength == SlotLength::HalfWavelength) {
            outcome.mismatch = Mismatch{};
        }
        return;
    }
    const auto vswr = analysis::VswrAtDesign(model);
    outcome.cutVswr = vswr;
    if (vswr && *vswr > kMismatchedVswr) {
        outcome.mismatch = Mismatch{vswr, MatchedCutOf(settings, outcome)};
    }
}

void Predict(const Settings& settings, Outcome& outcome)
{
    if (!settings.analysis || !outcome.layout || outcome.failure) {
        return;
    }
    const analysis::ArrayModel model = CutModel(settings, outcome, settings.coupling);
    analysis::AnalysisOptions options = *settings.analysis;
    options.tolerance.sidelobes = outcome.synthesis.has_value();
    auto predicted = analysis::Analyse(model, options);
    if (!predicted) {
        outcome.failure = Failure{.stage = Failure::Stage::Analysis, .analysis = predicted.error()};
        return;
    }
    outcome.prediction = *std::move(predicted);
    if (model.cut) {
        CompareWithResonant(model, outcome);
    }
    if (!settings.measured.empty()) {
        Measurement m{analysis::TraceOf(settings.measured, model.designFrequencyMHz)};
        m.fit = analysis::FitCommonLength(model, settings.measured);
        m.fitNeedsWall = !model.cut.has_value();
        const auto& resonant = outcome.prediction->resonantLengthMm;
        if (m.fit && outcome.synthesis) {
            // The design is what matches: the slots act this much longer than it.
            m.actingFactor = m.fit->lengthMm / model.cut->lengthMm;
            m.longestCutMm = std::ranges::max(
                outcome.layout->slots | std::views::transform(&design::SlotPlacement::lengthMm));
        } else if (m.fit && resonant) {
            // Slots acting fit - cut longer than cut need cutting that much
            // shorter to act as the length that matches in the same model.
            const auto matched = analysis::BestMatchedLength(model, *resonant);
            m.adviseCutMm =
                model.cut->lengthMm + (matched ? matched->lengthMm : *resonant) - m.fit->lengthMm;
        }
        outcome.measurement = std::move(m);
    }
}

void RunFullWave(const Settings& settings, const fullwave::EngineSetup& engine, Outcome& outcome,
                 const FullWaveObserver& observer)
{
    if (!outcome.layout || outcome.failure) {
        return;
    }
    const FullWaveSettings& wave = settings.fullWave;
    if ((wave.tune || wave.verify) && !CheckPort(settings, engine, outcome, observer)) {
        return;
    }
    if (wave.tune) {
        const bool tuned = outcome.synthesis ? TuneDesigned(settings, engine, outcome, observer)
                                             : Tune(settings, engine, outcome, observer);
        if (!tuned) {
            return;
        }
    }
    // A designed array's tune has laid its corrected design in already.
    if (wave.tunedLength && !outcome.designTuning) {
        design::CutEverySlot(*outcome.layout, outcome.tuning->lengthMm);
        outcome.slotLength = SlotLength::Tuned;
    } else if (wave.slotLengthMm) {
        design::CutEverySlot(*outcome.layout, *wave.slotLengthMm);
        outcome.slotLength = SlotLength::Given;
    }
    if (wave.verify) {
        Verify(settings, engine, outcome, observer);
    }
}

fullwave::EngineSetup EngineBesideProgram()
{
    fullwave::EngineSetup setup;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        setup.script =
            (program.parent_path().parent_path() / "share/pelorin/fullwave/simulate.py").string();
    }
    if (const char* script = std::getenv("PELORIN_FULLWAVE_SCRIPT"); script != nullptr) {
        std::error_code same;
        setup.installedScript = std::filesystem::equivalent(script, setup.script, same);
        setup.script = script;
    }
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != '\0') {
        setup.cacheDir = std::string(cache) + "/pelorin/fullwave";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        setup.cacheDir = std::string(home) + "/.cache/pelorin/fullwave";
    }
    return setup;
}

} // namespace pelorin::run
