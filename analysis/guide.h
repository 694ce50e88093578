#pragma once

#include "calc/calculation_error.h"

namespace pelorin::analysis {

// The guide at one frequency, from the design's own formulas and constants,
// so that at the design frequency each slot takes exactly its share.
struct GuideAtFrequency {
    double freeSpaceWavelengthMm;
    double guideWavelengthMm;
    double phaseConstantPerMm; // 2 pi / guide wavelength, with the true pi
    double conductanceFactor;  // a slot's conductance is this times sin^2(pi' x / a)
};

// Fails where the design formulas fail, for example at or below cutoff.
Expected<GuideAtFrequency> GuideAt(double wideMm, double narrowMm, double frequencyMHz);

// sin^2(pi' x / a) of Stevenson's formula, with the design's rounded pi.
double OffsetSineSquared(double offsetMm, double wideMm);

} // namespace pelorin::analysis
