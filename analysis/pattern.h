#pragma once

#include "analysis/array_factor.h"

#include <optional>
#include <vector>

namespace pelorin::analysis {

// The pattern is listed from -90 to 90 degrees in these steps, in dB
// relative to its peak and never below the floor (it is zero at +-90).
inline constexpr double kPatternStepDeg = 0.5;
inline constexpr double kPatternFloorDb = -100.0;
// The half-power points are root-found to this.
inline constexpr double kBeamwidthToleranceDeg = 0.001;

struct PatternFigures {
    double peakDeg;   // from the wall's normal, positive towards the generator
    double peakPower; // |F|^2 at the peak, on the scale of the excitations
    // Absent when the pattern does not fall to half power on both sides
    // within +-90 degrees.
    std::optional<double> beamwidthDeg;
    // The largest |F|^2 outside the main lobe, which is bounded by the first
    // minimum on each side; absent when there is no minimum on either side.
    std::optional<double> highestSidelobeDb;
    std::vector<double> anglesDeg;
    std::vector<double> relativeDb;
};

PatternFigures AnalysePattern(const ArrayPattern& pattern);

} // namespace pelorin::analysis
