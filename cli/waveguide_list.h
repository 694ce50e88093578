#pragma once

#include "design/waveguides.h"

#include <string>
#include <vector>

namespace pelorin::cli {

// A standard guide as the list shows it, its cutoff worked out by the
// calculation itself from the guide's dimensions.
struct ListedWaveguide {
    design::Waveguide guide;
    double wideInches;
    double narrowInches;
    double cutoffMHz;
    std::string cutoffText; // as the window shows it
};

std::vector<ListedWaveguide> ListedWaveguides();

// One line a guide: its names, inside size and cutoff.
std::string WaveguideListText();

} // namespace pelorin::cli
