#include "design/wall.h"

#include "calc/design.h"
#include "calc/parse_number.h"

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

double StandardWallMm(const Waveguide& guide)
{
    return (guide.outsideWideInches - ParseNumber(guide.wideInches).value_or(0.0)) / 2.0 *
           MmPerInch;
}

std::optional<double> WallMm(std::optional<double> givenMm,
                             const std::optional<Waveguide>& standardGuide)
{
    if (givenMm) {
        return givenMm;
    }
    if (standardGuide) {
        return StandardWallMm(*standardGuide);
    }
    return std::nullopt;
}

} // namespace pelorin::design
