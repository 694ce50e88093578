#pragma once

#include "calc/calculation_error.h"

namespace pelorin {

// The four numbers the user types. None is range-checked or rounded: the
// slot count is used as a real number, and whatever a step cannot compute
// is that step's failure.
struct DesignInputs {
    double SlotCount = 0.0;
    double WideInches = 0.0;
    double NarrowInches = 0.0;
    double FrequencyMHz = 0.0;
};

inline constexpr double MmPerInch = 25.4;
// A wavelength in mm is 300 / frequency in GHz: light speed taken as 3e8 m/s.
inline constexpr double LightSpeedFactor = 300.0;
// The slot-offset steps use this rounded pi, not the full-precision value.
inline constexpr double PiApprox = 3.14159;
// Factor of Stevenson's conductance of a longitudinal broad-wall slot.
inline constexpr double ConductanceConstant = 2.09;

// One operation per design quantity, in the order they are computed. Lengths
// are in millimetres, the cutoff frequency in GHz. Each failure names its
// quantity.
Expected<double> WideMm(double wideInches);
Expected<double> NarrowMm(double narrowInches);
Expected<double> CutoffWavelength(double wideMm);
Expected<double> CutoffFrequency(double cutoffWavelength);
Expected<double> FreeSpaceWavelength(double frequencyMHz);
Expected<double> GuideWavelength(double freeSpaceWavelength, double cutoffWavelength);
Expected<double> SlotConductance(double slotCount);
Expected<double> CosineFactor(double freeSpaceWavelength, double guideWavelength);
Expected<double> ConductanceFactor(double guideWavelength, double freeSpaceWavelength,
                                   double wideMm, double narrowMm, double cosineFactor);
Expected<double> SineSquared(double slotConductance, double conductanceFactor);
Expected<double> OffsetAngle(double sineSquared);
Expected<double> SlotOffset(double wideMm, double offsetAngle);
Expected<double> SlotLength(double freeSpaceWavelength);
Expected<double> SlotSpacing(double guideWavelength);
Expected<double> SlotWidth(double guideWavelength);
Expected<double> EndPlateDistance(double slotSpacing);

} // namespace pelorin
