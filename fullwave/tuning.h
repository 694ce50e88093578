#pragma once

#include "fullwave/engine.h"

namespace pelorin::fullwave {

// The search runs over this range of slot lengths, in free-space wavelengths.
inline constexpr double kShortestTunedLength = 0.44;
inline constexpr double kLongestTunedLength = 0.50;

struct Tuning {
    double lengthMm;
    double fractionOfWavelength; // of the free-space wavelength
    Verification verification;   // of the array with every slot that long
    int simulations;
};

// The one slot length, common to every slot, that gives the lowest VSWR at
// the design frequency: a golden-section search over the length, which the
// VSWR at the design frequency varies with smoothly. A search on the
// frequency of best match would not do: near the next mode the VSWR can dip
// twice, and the best match jumps between the dips.
std::expected<Tuning, std::string> TuneSlotLength(
    const Job& job, double freeSpaceWavelengthMm, const EngineSetup& setup,
    const std::function<void(int simulation, double lengthMm, const Progress&)>& onProgress = {});

} // namespace pelorin::fullwave
