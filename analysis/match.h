#pragma once

#include "analysis/array_model.h"
#include "analysis/coupled_line.h"
#include "analysis/slot_model.h"
#include "calc/calculation_error.h"

#include <complex>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace pelorin::analysis {

// The array as the match model sees it: the gaps between the short and slot
// 1 and between neighbours, and each slot's sin^2(pi' x / a).
struct GuideLine {
    double wideMm = 0.0;
    double narrowMm = 0.0;
    std::vector<double> gapsMm;
    std::vector<double> sineSquared;
    std::vector<double> offsetsMm{}; // of each slot, signed
    std::vector<double> lengthsMm{}; // of each slot as cut
    // As cut: each slot's admittance from the slot model, shared by every
    // frequency the line is solved at.
    std::shared_ptr<AdmittanceTable> cut{};
    // As cut and coupled outside the guide: the slots' reactions likewise.
    std::shared_ptr<CouplingTable> coupling{};
    // The slots are this many times the coupling table's in every distance:
    // the half space has no length of its own, so its reaction between slots
    // scaled by s is R(s g, f) = R(g, s f) / s, read from the same table.
    double couplingScale = 1.0;
};

// The line of an array; a slot model cut is read from a table of this step,
// as a share of the design frequency.
GuideLine LineOf(const ArrayModel& model, double admittanceStepShare = kAdmittanceStepShare);

struct MatchPoint {
    double mhz;
    double reflection; // |reflection coefficient| at the slot nearest the generator
    double vswr;
    double returnLossDb;
    std::complex<double> s11; // the reflection coefficient itself, at the same plane
};

// The whole solution at one frequency.
struct LineSolution {
    MatchPoint match;
    std::complex<double> reflection;
    std::vector<double> conductance;
    std::vector<std::complex<double>> admittance; // each slot's, g + jb
    // Each slot's line voltage per unit incident wave at the slot nearest the
    // generator, so that a slot takes conductance * |voltage|^2 of the
    // incident power.
    std::vector<std::complex<double>> voltage;
    // Coupled: each slot's field's moment on the same scale, what it
    // radiates with; the admittances above are then the active ones.
    std::vector<std::complex<double>> moment{};
};

// Both fail where the guide cannot be computed, such as at or below cutoff.
Expected<MatchPoint> MatchAt(const GuideLine& line, double mhz);
Expected<LineSolution> SolveLine(const GuideLine& line, double mhz);

// A sweep's default reach either side of the design frequency, as a share
// of it: wide enough for the band of any practical array.
inline constexpr double kSweepHalfWidth = 0.05;

// 401 points from kSweepHalfWidth below to as far above the design frequency.
std::vector<double> DefaultSweep(double designMHz);

struct MatchSweep {
    std::vector<MatchPoint> points;
    std::vector<double> skippedMHz; // the model could not be computed there
};

MatchSweep SweepMatch(const GuideLine& line, std::span<const double> mhz);

} // namespace pelorin::analysis
