#include "fullwave/tuning.h"

#include "fullwave/golden_section.h"

#include <map>

namespace pelorin::fullwave {

std::expected<Tuning, std::string>
TuneSlotLength(const Job& job, double freeSpaceWavelengthMm, const EngineSetup& setup,
               const std::function<void(int, double, const Progress&)>& onProgress)
{
    std::map<double, Verification> runs;
    std::optional<std::string> failure;
    const auto vswrAt = [&](double lengthMm) {
        if (failure) {
            return 1e300;
        }
        Job trial = job;
        for (SlotCut& slot : trial.slots) {
            slot.lengthMm = lengthMm;
        }
        const int simulation = static_cast<int>(runs.size()) + 1;
        auto result = Simulate(trial, setup, [&](const Progress& progress) {
            if (onProgress) {
                onProgress(simulation, lengthMm, progress);
            }
        });
        if (!result) {
            failure = result.error();
            return 1e300;
        }
        const Verification verification = Verify(*result, job.designMHz);
        runs[lengthMm] = verification;
        return verification.atDesign.vswr;
    };
    // A tenth of the range, about 0.16 mm in WR-90, leaves the best length
    // within 0.08 mm, closer than an end mill cuts a slot, in seven runs.
    const double low = kShortestTunedLength * freeSpaceWavelengthMm;
    const double high = kLongestTunedLength * freeSpaceWavelengthMm;
    const Minimum best = GoldenSectionMinimum(vswrAt, low, high, 0.095 * (high - low));
    if (failure) {
        return std::unexpected(*failure);
    }
    return Tuning{best.x, best.x / freeSpaceWavelengthMm, runs.at(best.x),
                  static_cast<int>(runs.size())};
}

} // namespace pelorin::fullwave
