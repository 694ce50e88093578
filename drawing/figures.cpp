#include "drawing/figures.h"

#include <fmt/format.h>

#include <cmath>

namespace pelorin::drawing {
namespace {

// A double lies exactly halfway between two figures of `decimals` places
// only when it is an odd number of 2^-(decimals + 1): value * 10^decimals
// ends in .5 exactly when 5^decimals divides the numerator (x.125 for cents,
// x.0625 for thousandths).
bool IsTie(double magnitude, int decimals)
{
    if (!(magnitude < 0x1p40)) {
        return false;
    }
    const double scaled = std::ldexp(magnitude, decimals + 1); // exact: a power of two
    return scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) != 0.0;
}

std::string Fixed(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return "(not a number)";
    }
    const double magnitude = std::fabs(value);
    std::string digits;
    if (IsTie(magnitude, decimals)) {
        // {fmt} rounds an exact tie to even. A tie written with one more
        // place ends in 5 after a 2 or a 7 (odd multiples of 5/2^k), so
        // dropping the 5 and raising the digit before it never carries.
        digits = fmt::format("{:.{}f}", magnitude, decimals + 1);
        digits.pop_back();
        ++digits.back();
    } else {
        digits = fmt::format("{:.{}f}", magnitude, decimals);
    }
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return (std::signbit(value) && !zero ? "-" : "") + digits;
}

} // namespace

std::string FormatMm(double mm)
{
    return Fixed(mm, 2);
}

std::string FormatIn(double mm)
{
    return Fixed(mm / MmPerInch, 3);
}

} // namespace pelorin::drawing
