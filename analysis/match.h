#pragma once

#include "analysis/array_model.h"
#include "analysis/coupled_line.h"
#include "calc/calculation_error.h"
#include "synthesis/response_grid.h"

#include <complex>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace pelorin::analysis {

// The slot model's admittances of one cut, kept as they are computed: the
// model is smooth in frequency across a slot's bandwidth, so it runs at
// frequencies 2 % of the design frequency apart, each once, and is read
// between them by four-point Lagrange interpolation of what has no pole at
// resonance, the impedance 1 / y and the field over the admittance: within
// 1e-6 of the model's admittance and 2e-5 of its field (in WR-90, 4e-7 and
// 1.1e-5; the admittance itself read so at half a per cent strays by 7e-6).
inline constexpr double kAdmittanceStepShare = 0.02;

// Each entry holds the slot's admittance and its field per unit line
// voltage (slot::RadiatingVoltage, for an offset to the + side).
struct SlotResponse {
    std::complex<double> admittance;
    std::complex<double> field;
};

class AdmittanceTable {
public:
    AdmittanceTable(double wideMm, double narrowMm, SlotShape cut, double designMHz,
                    double stepShare = kAdmittanceStepShare);
    std::complex<double> At(double offsetMm, double lengthMm, double mhz);
    SlotResponse ResponseAt(double offsetMm, double lengthMm, double mhz);
    double StepMHz() const { return stepMHz_; }

    // From then on, each step is read for offsets and lengths within these
    // ranges from its own grid of the slot model (synthesis::ResponseGrid),
    // built when the step is first read: within 1e-5 of the model's
    // admittance over a taper's offsets and a fifth of its length (3e-6 in
    // WR-90), the field within 1e-4 of itself, and about 20 runs of the model a
    // step however many slots there are, instead of one for each slot alike.
    using Range = synthesis::ResponseGrid::Range;
    void ReadFromGrids(Range offsetsMm, Range lengthsMm);

private:
    SlotResponse AtStep(double offsetMm, double lengthMm, long step);
    std::optional<std::pair<Range, Range>> gridRanges_;
    std::map<long, synthesis::ResponseGrid> grids_;
    double wideMm_;
    double narrowMm_;
    SlotShape cut_;
    double stepMHz_;
    std::map<std::tuple<double, double, long>, SlotResponse> known_;
};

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
