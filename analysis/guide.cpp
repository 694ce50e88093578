#include "analysis/guide.h"

#include "calc/design.h"

#include <cmath>
#include <numbers>

namespace pelorin::analysis {

Expected<GuideAtFrequency> GuideAt(double wideMm, double narrowMm, double frequencyMHz)
{
    // The design formulas square the wavelength, so a negative frequency
    // would pass them and give negative conductances.
    if (!(frequencyMHz > 0.0)) {
        return std::unexpected(
            CalculationError{ErrorKind::InvalidArgument, Quantity::FreeSpaceWavelength});
    }
    const auto free = FreeSpaceWavelength(frequencyMHz);
    const auto cutoff = CutoffWavelength(wideMm);
    const auto guide = free && cutoff ? GuideWavelength(*free, *cutoff)
                                      : std::unexpected(!free ? free.error() : cutoff.error());
    const auto cosine = guide ? CosineFactor(*free, *guide) : std::unexpected(guide.error());
    const auto factor = cosine ? ConductanceFactor(*guide, *free, wideMm, narrowMm, *cosine)
                               : std::unexpected(cosine.error());
    if (!factor) {
        return std::unexpected(factor.error());
    }
    return GuideAtFrequency{*free, *guide, 2.0 * std::numbers::pi / *guide, *factor};
}

double OffsetSineSquared(double offsetMm, double wideMm)
{
    const double s = std::sin(PiApprox * std::abs(offsetMm) / wideMm);
    return s * s;
}

} // namespace pelorin::analysis
