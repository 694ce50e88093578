#pragma once

#include "calc/design_values.h"

#include <optional>

namespace pelorin::design {

// Cutoff frequencies, in GHz, of the two modes that can propagate next
// beside the dominant TE10 mode, for a design computed as far as its cutoff.
// Magnitudes, so that a negative input does not hide a mode.
std::optional<double> Te20CutoffGHz(const DesignValues& values);
std::optional<double> Te01CutoffGHz(const DesignValues& values);

// The operating frequency in GHz, as a magnitude.
std::optional<double> OperatingGHz(const DesignValues& values);

} // namespace pelorin::design
