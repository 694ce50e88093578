#pragma once

#include "analysis/array_model.h"
#include "calc/calculation_error.h"

#include <complex>
#include <span>
#include <vector>

namespace pelorin::analysis {

// The array as the match model sees it: the gaps between the short and slot
// 1 and between neighbours, and each slot's sin^2(pi' x / a).
struct GuideLine {
    double wideMm = 0.0;
    double narrowMm = 0.0;
    std::vector<double> gapsMm;
    std::vector<double> sineSquared;
};

GuideLine LineOf(const ArrayModel& model);

struct MatchPoint {
    double mhz;
    double reflection; // |reflection coefficient| at the slot nearest the generator
    double vswr;
    double returnLossDb;
};

// The whole solution at one frequency.
struct LineSolution {
    MatchPoint match;
    std::complex<double> reflection;
    std::vector<double> conductance;
    // Each slot's line voltage per unit incident wave at the slot nearest the
    // generator, so that a slot takes conductance * |voltage|^2 of the
    // incident power.
    std::vector<std::complex<double>> voltage;
};

// Both fail where the guide cannot be computed, such as at or below cutoff.
Expected<MatchPoint> MatchAt(const GuideLine& line, double mhz);
Expected<LineSolution> SolveLine(const GuideLine& line, double mhz);

// 401 points from 5 % below to 5 % above the design frequency.
std::vector<double> DefaultSweep(double designMHz);

struct MatchSweep {
    std::vector<MatchPoint> points;
    std::vector<double> skippedMHz; // the model could not be computed there
};

MatchSweep SweepMatch(const GuideLine& line, std::span<const double> mhz);

} // namespace pelorin::analysis
