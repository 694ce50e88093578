#include "fullwave/tuning.h"

#include "fullwave/mesh_error.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace pelorin::fullwave {
namespace {

// S11 at a frequency, between the samples either side.
std::complex<double> ReflectionAt(const std::vector<SweepPoint>& sweep, double mhz)
{
    if (mhz <= sweep.front().mhz) {
        return sweep.front().s11;
    }
    for (std::size_t i = 1; i < sweep.size(); ++i) {
        if (mhz <= sweep[i].mhz) {
            const double t = (mhz - sweep[i - 1].mhz) / (sweep[i].mhz - sweep[i - 1].mhz);
            return (1.0 - t) * sweep[i - 1].s11 + t * sweep[i].s11;
        }
    }
    return sweep.back().s11;
}

struct Run {
    double lengthMm;
    double susceptance; // at the reference plane, at the design frequency
    Verification verification;
};

} // namespace

std::expected<Tuning, std::string>
TuneSlotLength(const Job& job, double startMm, double slopePerMm, double freeSpaceWavelengthMm,
               const EngineSetup& setup,
               const std::function<void(int, double, const Progress&)>& onProgress,
               const std::vector<double>& proportions)
{
    const double low = startMm * (1.0 - kTuneBracket);
    const double high = startMm * (1.0 + kTuneBracket);
    std::vector<Run> runs;
    double length = startMm;
    while (true) {
        Job trial = job;
        trial.farField = false; // S11 is all a tune reads
        for (std::size_t n = 0; n < trial.slots.size(); ++n) {
            trial.slots[n].lengthMm = proportions.empty() ? length : length * proportions[n];
        }
        const int simulation = static_cast<int>(runs.size()) + 1;
        auto result = Simulate(trial, setup, [&](const Progress& progress) {
            if (onProgress) {
                onProgress(simulation, length, progress);
            }
        });
        if (!result) {
            return std::unexpected(result.error());
        }
        const std::complex<double> s11 = ReflectionAt(result->sweep, job.designMHz);
        runs.push_back(
            {length, ((1.0 - s11) / (1.0 + s11)).imag(), Verify(*result, job.designMHz)});
        if (static_cast<int>(runs.size()) == kMostTuneRuns) {
            break;
        }
        // The model's slope to start with, then the secant; a slope of the
        // wrong sign or none says nothing, and the model's is kept.
        double slope = slopePerMm;
        if (runs.size() >= 2) {
            const Run& a = runs[runs.size() - 2];
            const Run& b = runs.back();
            const double secant = (b.susceptance - a.susceptance) / (b.lengthMm - a.lengthMm);
            slope = std::isfinite(secant) && secant != 0.0 ? secant : slope;
        }
        const double next = std::clamp(length - runs.back().susceptance / slope, low, high);
        if (std::ranges::any_of(runs, [&](const Run& run) {
                return std::fabs(run.lengthMm - next) < kTuneStepMm;
            })) {
            break;
        }
        length = next;
    }
    const auto best = std::ranges::min_element(
        runs, {}, [](const Run& run) { return run.verification.atDesign.vswr; });
    const bool atLimit = std::fabs(best->lengthMm - low) < kTuneStepMm ||
                         std::fabs(best->lengthMm - high) < kTuneStepMm;
    const double converged = ConvergedLengthMm(best->lengthMm, job.mesh);
    return Tuning{converged,
                  converged / freeSpaceWavelengthMm,
                  best->verification,
                  static_cast<int>(runs.size()),
                  atLimit,
                  best->lengthMm,
                  LengthShareOf(job.mesh)};
}

} // namespace pelorin::fullwave
