#include "design/wall.h"

#include "calc/design.h"

namespace pelorin::design {

std::optional<double> OutsideWidthMm(double insideWidthMm, std::optional<double> wallMm,
                                     const std::optional<Waveguide>& standardGuide)
{
    if (wallMm) {
        return insideWidthMm + 2.0 * *wallMm;
    }
    if (standardGuide) {
        return standardGuide->outsideWideInches * MmPerInch;
    }
    return std::nullopt;
}

} // namespace pelorin::design
