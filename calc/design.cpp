#include "calc/design.h"

#include "calc/checked.h"

// Each formula is grouped and ordered exactly as the design method writes it,
// so that results agree with hand calculations to the last bit.

namespace pelorin {

Expected<double> WideMm(double wideInches)
{
    return Tagged(Quantity::WideMm, Checked(wideInches) * MmPerInch);
}

Expected<double> NarrowMm(double narrowInches)
{
    return Tagged(Quantity::NarrowMm, Checked(narrowInches) * MmPerInch);
}

Expected<double> CutoffWavelength(double wideMm)
{
    return Tagged(Quantity::CutoffWavelength, Checked(2.0) * wideMm);
}

Expected<double> CutoffFrequency(double cutoffWavelength)
{
    return Tagged(Quantity::CutoffFrequency, Checked(LightSpeedFactor) / cutoffWavelength);
}

Expected<double> FreeSpaceWavelength(double frequencyMHz)
{
    const Checked frequencyGHz = Checked(frequencyMHz) / 1000.0;
    return Tagged(Quantity::FreeSpaceWavelength, Checked(LightSpeedFactor) / frequencyGHz);
}

Expected<double> GuideWavelength(double freeSpaceWavelength, double cutoffWavelength)
{
    const Checked free = Power(Checked(1.0) / freeSpaceWavelength, 2.0);
    const Checked cutoff = Power(Checked(1.0) / cutoffWavelength, 2.0);
    return Tagged(Quantity::GuideWavelength, Checked(1.0) / SquareRoot(free - cutoff));
}

Expected<double> SlotConductance(double slotCount)
{
    return Tagged(Quantity::SlotConductance, Checked(1.0) / slotCount);
}

Expected<double> CosineFactor(double freeSpaceWavelength, double guideWavelength)
{
    const Checked angle = ((Checked(PiApprox) * freeSpaceWavelength) / 2.0) / guideWavelength;
    return Tagged(Quantity::CosineFactor, Power(Cosine(angle), 2.0));
}

Expected<double> ConductanceFactor(double guideWavelength, double freeSpaceWavelength,
                                   double wideMm, double narrowMm, double cosineFactor)
{
    const Checked wavelengths = Checked(guideWavelength) / freeSpaceWavelength;
    const Checked dimensions = Checked(wideMm) / narrowMm;
    return Tagged(Quantity::ConductanceFactor,
                  ((Checked(ConductanceConstant) * wavelengths) * dimensions) * cosineFactor);
}

Expected<double> SineSquared(double slotConductance, double conductanceFactor)
{
    return Tagged(Quantity::SineSquared, Checked(slotConductance) / conductanceFactor);
}

// arcsin(sqrt(s)) written as an arctangent, so that s < 0 (an odd number of
// negative inputs) and s > 1 (too few slots to take the power) fail rather
// than give an offset that cannot give each slot its share.
Expected<double> OffsetAngle(double sineSquared)
{
    const Checked s(sineSquared);
    return Tagged(Quantity::OffsetAngle, Arctangent(SquareRoot(s) / SquareRoot(Checked(1.0) - s)));
}

Expected<double> SlotOffset(double wideMm, double offsetAngle)
{
    return Tagged(Quantity::SlotOffset, (Checked(wideMm) / PiApprox) * offsetAngle);
}

Expected<double> SlotLength(double freeSpaceWavelength)
{
    return Tagged(Quantity::SlotLength, Checked(freeSpaceWavelength) / 2.0);
}

Expected<double> SlotSpacing(double guideWavelength)
{
    return Tagged(Quantity::SlotSpacing, Checked(guideWavelength) / 2.0);
}

Expected<double> SlotWidth(double guideWavelength)
{
    return Tagged(Quantity::SlotWidth, Checked(guideWavelength) / 20.0);
}

Expected<double> EndPlateDistance(double slotSpacing)
{
    return Tagged(Quantity::EndPlateDistance, Checked(slotSpacing) / 2.0);
}

} // namespace pelorin
