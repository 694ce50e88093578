#include "analysis/directivity.h"

#include <cmath>

namespace pelorin::analysis {

std::optional<double> DirectivityDbi(const ArrayPattern& pattern, double peakPower)
{
    const double integral = pattern.IntegratedPower();
    if (!(integral > 0.0) || !(peakPower > 0.0)) {
        return std::nullopt;
    }
    return 10.0 * std::log10(4.0 * peakPower / integral);
}

} // namespace pelorin::analysis
