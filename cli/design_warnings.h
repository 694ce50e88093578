#pragma once

#include "calc/run_calculate.h"

#include <string>
#include <vector>

namespace pelorin::cli {

// Designs that compute but will work badly: too near cutoff, or at a
// frequency where a second mode can propagate beside the dominant one.
std::vector<std::string> DesignWarnings(const DesignValues& values, double frequencyMHz);

} // namespace pelorin::cli
