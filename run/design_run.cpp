#include "run/design_run.h"

#include "calc/run_calculate.h"
#include "design/wall.h"
#include "run/shapes.h"
#include "slot/admittance.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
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
    return slot::ResonantLengthMm(
        {layout.wideMm, outcome.values.Get(Quantity::NarrowMm).value_or(0.0)}, layout.slotWidthMm,
        layout.slotOffsetMm, wallMm, outcome.values.Input(InputField::FreqTextbox).value_or(0.0));
}

// The array as it is to be cut, for the engine.
fullwave::Job JobFor(const Settings& settings, const Outcome& outcome)
{
    const design::Layout& layout = *outcome.layout;
    return FullWaveJobOf(outcome.values, layout, layout.slotLengthMm, *settings.wallMm,
                         settings.fullWave.mesh, settings.fullWave.threads);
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

bool Tune(const Settings& settings, const fullwave::EngineSetup& engine, Outcome& outcome,
          const FullWaveObserver& observer)
{
    const double lambda0 = outcome.values.Get(Quantity::FreeSpaceWavelength).value_or(0.0);
    const fullwave::Job job = JobFor(settings, outcome);
    const design::Layout& layout = *outcome.layout;
    // The slot model's resonant length starts the tune; without one, half
    // the wavelength, the design's own.
    const double start =
        outcome.resonantMm
            ? *outcome.resonantMm
            : ResonantLengthOf(outcome, *settings.wallMm).value_or(outcome.halfWavelengthMm);
    // The slots' susceptances add at the design frequency: the model's
    // slope of one against its length, times their number.
    const slot::Guide guide{layout.wideMm, outcome.values.Get(Quantity::NarrowMm).value_or(0.0)};
    const auto susceptance = [&](double mm) {
        return slot::Admittance(guide,
                                {mm, layout.slotWidthMm, layout.slotOffsetMm, *settings.wallMm},
                                job.designMHz)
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

bool Verify(const Settings& settings, const fullwave::EngineSetup& engine, Outcome& outcome,
            const FullWaveObserver& observer)
{
    const fullwave::Job job = JobFor(settings, outcome);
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
    if (!resonant || std::fabs(model.cut->lengthMm / *resonant - 1.0) <= 0.001) {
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

Outcome Calculate(const Settings& settings)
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
        outcome.layout->slotLengthMm = *resonant;
        outcome.slotLength = SlotLength::Resonant;
    }
    return outcome;
}

void Predict(const Settings& settings, Outcome& outcome)
{
    if (!settings.analysis || !outcome.layout || outcome.failure) {
        return;
    }
    // The slots as cut, through the wall given or the standard tube's.
    const auto wall = design::WallMm(settings.wallMm, settings.waveguide);
    const analysis::ArrayModel model = ArrayModelOf(outcome.values, *outcome.layout, wall);
    auto predicted = analysis::Analyse(model, *settings.analysis);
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
        const auto& resonant = outcome.prediction->resonantLengthMm;
        if (m.fit && resonant) {
            // Slots acting fit - cut longer than cut need cutting that much shorter.
            m.adviseCutMm = model.cut->lengthMm + (*resonant - m.fit->lengthMm);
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
    if (wave.tune && !Tune(settings, engine, outcome, observer)) {
        return;
    }
    if (wave.tunedLength) {
        outcome.layout->slotLengthMm = outcome.tuning->lengthMm;
        outcome.slotLength = SlotLength::Tuned;
    } else if (wave.slotLengthMm) {
        outcome.layout->slotLengthMm = *wave.slotLengthMm;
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
