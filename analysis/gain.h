#pragma once

// Gain from directivity: less the guide's wall loss along the array and the
// mismatch loss at the design frequency.

#include "analysis/array_model.h"
#include "analysis/match.h"

#include <optional>

namespace pelorin::analysis {

inline constexpr double kCopperSPerM = 5.8e7;

struct GainFigures {
    double conductivitySPerM;
    double attenuationDbPerM; // the TE10 wave's, in the walls' metal
    double wallLossDb;
    double mismatchLossDb;
    double gainDbi;
};

// The TE10 wave's attenuation in walls of conductivity sigma, in nepers a
// metre: R_s (2 b pi^2 + a^3 k^2) / (a^3 b beta k eta), R_s = sqrt(pi f mu0
// / sigma); empty at or below cutoff.
std::optional<double> Te10AttenuationNpPerM(double wideMm, double narrowMm, double mhz,
                                            double conductivitySPerM);

// Each slot's share of the power taken to travel from the slot nearest the
// feed to it once, at the TE10 attenuation: the wave the end plate returns,
// the slots' own loss and the plate's are left out.
std::optional<GainFigures> GainOf(const ArrayModel& model, const LineSolution& atDesign,
                                  double directivityDbi, double conductivitySPerM);

} // namespace pelorin::analysis
