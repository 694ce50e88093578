#include "run/design_tune.h"

#include "analysis/analysis.h"
#include "analysis/array_factor.h"
#include "analysis/pattern.h"
#include "analysis/slot_model.h"
#include "fullwave/mesh_error.h"
#include "synthesis/correction.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <ranges>

namespace pelorin::run {
namespace {

using Complex = std::complex<double>;

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Each slot's radiating moment, its voltage across the slot's middle times
// its length, in the job's order; the engine numbers the slots from the end
// plate, as the job lists them.
std::optional<std::vector<Complex>> MomentsOf(const fullwave::EngineResult& result,
                                              const fullwave::Job& job)
{
    std::vector<Complex> moments(job.slots.size(), 0.0);
    std::vector<bool> seen(job.slots.size(), false);
    for (const fullwave::SlotVoltage& v : result.slotVoltages) {
        const auto n = static_cast<std::size_t>(v.number - 1);
        moments[n] =
            std::polar(v.magnitude * job.slots[n].lengthMm, v.phaseDeg / kDegreesPerRadian);
        seen[n] = true;
    }
    if (!std::ranges::all_of(seen, std::identity{})) {
        return std::nullopt;
    }
    return moments;
}

// The moments' pattern along the tube, each slot's field its sinusoid's
// round the bare tube of the job's wall, and its highest sidelobe.
std::optional<double> SidelobeOf(const std::vector<Complex>& moments, const fullwave::Job& job)
{
    analysis::ArrayModel model;
    model.wideMm = job.wideMm;
    model.narrowMm = job.narrowMm;
    model.designFrequencyMHz = job.designMHz;
    std::vector<analysis::Radiator> radiators;
    for (std::size_t n = 0; n < moments.size(); ++n) {
        const fullwave::SlotCut& slot = job.slots[n];
        model.slots.push_back({slot.centreMm, slot.offsetMm, slot.lengthMm});
        radiators.push_back({slot.centreMm, moments[n], slot.offsetMm, slot.lengthMm});
    }
    model.cut =
        analysis::SlotShape{job.slots.front().lengthMm, job.slots.front().widthMm, job.wallMm};
    const double lambda = analysis::kLightMmPerMicrosecond / job.designMHz;
    const auto tube = analysis::TubePatternOf(model, radiators, lambda);
    if (!tube) {
        return std::nullopt;
    }
    // In the plane through the axis and the wall's normal, where a
    // broadside beam looks.
    return analysis::AnalysePattern(analysis::ArrayPattern(radiators, lambda, *tube, 0.0))
        .highestSidelobeDb;
}

DesignTuneRun Assess(const std::vector<double>& taper, const synthesis::Design& design,
                     const fullwave::EngineResult& result, const std::vector<Complex>& moments,
                     const fullwave::Job& job)
{
    DesignTuneRun run{design,
                      0.0,
                      0.0,
                      0.0,
                      SidelobeOf(moments, job),
                      std::nullopt,
                      fullwave::Verify(result, job.designMHz),
                      false};
    if (job.farField) {
        run.farFieldSidelobeDb = run.verification.pattern.highestSidelobeDb;
    }
    run.vswr = run.verification.atDesign.vswr;
    for (const Complex e : MomentErrors(taper, moments)) {
        run.worstVoltageShare = std::max(run.worstVoltageShare, std::fabs(std::abs(e) - 1.0));
        run.worstPhaseDeg = std::max(run.worstPhaseDeg, std::fabs(std::arg(e)) * kDegreesPerRadian);
    }
    run.settled = run.worstVoltageShare <= kTunedVoltageShare &&
                  run.worstPhaseDeg <= kTunedPhaseDeg && run.vswr < kTunedVswr;
    return run;
}

// The first run's far field over its voltages' array factor, at their
// highest sidelobes, and the taper aimed that much deeper; the asked one
// when the far field stood no higher or the deeper one cannot be had.
std::vector<double> Aimed(const DesignTuneRun& first, const taper::Taper& taper, int count,
                          const std::vector<double>& asked, double& deeperDb)
{
    deeperDb = 0.0;
    if (taper.kind == taper::Kind::Uniform || !first.farFieldSidelobeDb || !first.sidelobeDb) {
        return asked;
    }
    const double above = *first.farFieldSidelobeDb - *first.sidelobeDb;
    taper::Taper deeper = taper;
    deeper.sidelobeDb += above;
    if (!(above > kLeastAimDb) || !taper::Check(deeper, count)) {
        return asked;
    }
    deeperDb = above;
    return taper::Amplitudes(deeper, count);
}

// The run of lowest sidelobe among those matched well, else the best matched.
std::size_t BestOf(const std::vector<DesignTuneRun>& runs)
{
    const auto matched = [](const DesignTuneRun& r) { return r.vswr <= kTunedMatchVswr; };
    const auto sidelobe = [](const DesignTuneRun& r) { return r.sidelobeDb.value_or(0.0); };
    if (std::ranges::any_of(runs, matched)) {
        std::size_t best = runs.size();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (matched(runs[i]) &&
                (best == runs.size() || sidelobe(runs[i]) < sidelobe(runs[best]))) {
                best = i;
            }
        }
        return best;
    }
    return static_cast<std::size_t>(std::ranges::min_element(runs, {}, &DesignTuneRun::vswr) -
                                    runs.begin());
}

} // namespace

fullwave::Job JobOfDesign(const fullwave::Job& job, const synthesis::Design& design)
{
    fullwave::Job run = job;
    run.farField = true;
    for (std::size_t n = 0; n < run.slots.size(); ++n) {
        const double side = run.slots[n].offsetMm < 0.0 ? -1.0 : 1.0;
        run.slots[n].offsetMm = side * design.slots[n].offsetMm;
        run.slots[n].lengthMm = design.slots[n].lengthMm;
    }
    return run;
}

std::vector<Complex> MomentErrors(const std::vector<double>& taper,
                                  const std::vector<Complex>& moments)
{
    // The factor a minimising sum |a m_n - t_n|^2.
    Complex across = 0.0;
    double power = 0.0;
    for (std::size_t n = 0; n < moments.size(); ++n) {
        across += std::conj(moments[n]) * taper[n];
        power += std::norm(moments[n]);
    }
    std::vector<Complex> errors;
    if (!(power > 0.0)) {
        return errors;
    }
    const Complex a = across / power;
    for (std::size_t n = 0; n < moments.size(); ++n) {
        errors.push_back(a * moments[n] / taper[n]);
    }
    return errors;
}

std::expected<DesignTuning, std::string>
TuneDesign(const synthesis::Goal& goal, const synthesis::Design& design, const taper::Taper& taper,
           const fullwave::Job& job, const fullwave::EngineSetup& setup,
           const std::function<void(int, double, const fullwave::Progress&)>& onProgress)
{
    DesignTuning tuning;
    tuning.meshErrorShare = fullwave::LengthShareOf(job.mesh);
    synthesis::Design next = design;
    synthesis::Goal corrected = goal;
    tuning.aimedVoltages = goal.voltages;
    for (int run = 1; run <= kMostDesignTuneRuns; ++run) {
        fullwave::Job trial = JobOfDesign(job, next);
        trial.farField = run == 1; // the rest read voltages and S11 alone
        const double longest = std::ranges::max(
            next.slots | std::views::transform(&synthesis::DesignedSlot::lengthMm));
        auto result = fullwave::Simulate(trial, setup, [&](const fullwave::Progress& progress) {
            if (onProgress) {
                onProgress(run, longest, progress);
            }
        });
        if (!result) {
            return std::unexpected(result.error());
        }
        const auto moments = MomentsOf(*result, trial);
        if (!moments) {
            return std::unexpected(std::string("the engine gave no voltage for some slot"));
        }
        tuning.runs.push_back(Assess(tuning.aimedVoltages, next, *result, *moments, trial));
        if (run == 1) {
            tuning.aimedVoltages =
                Aimed(tuning.runs.back(), taper, static_cast<int>(goal.voltages.size()),
                      goal.voltages, tuning.aimDeeperDb);
            corrected.voltages = tuning.aimedVoltages;
        }
        if ((tuning.runs.back().settled && tuning.aimDeeperDb == 0.0) ||
            run == kMostDesignTuneRuns) {
            break;
        }
        const Complex s11 = fullwave::ReflectionAt(result->sweep, job.designMHz);
        // The correction is of the model as the run's design saw it, at the
        // voltages that design was made for.
        synthesis::Goal ran = corrected;
        ran.voltages = run == 1 ? goal.voltages : tuning.aimedVoltages;
        corrected.corrections =
            synthesis::CorrectionsFrom(ran, next.slots, {*moments, (1.0 - s11) / (1.0 + s11)});
        if (corrected.corrections.empty()) {
            return std::unexpected(std::string("the engine's voltages give no correction"));
        }
        auto redesigned = synthesis::DesignArray(corrected);
        if (!redesigned) {
            return std::unexpected("the corrected design: " + redesigned.error().message);
        }
        next = *std::move(redesigned);
    }
    tuning.best = BestOf(tuning.runs);
    tuning.cut = tuning.runs[tuning.best].design;
    for (synthesis::DesignedSlot& slot : tuning.cut.slots) {
        slot.lengthMm = fullwave::ConvergedLengthMm(slot.lengthMm, job.mesh);
    }
    return tuning;
}

} // namespace pelorin::run
