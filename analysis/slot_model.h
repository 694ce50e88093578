#pragma once

// The one seam between the prediction and the slot model (slot/, a moment
// method of the slot as cut): each slot's admittance and field, its
// resonant length, and two slots' reactions through the half space outside
// and with the guide. Nothing else in the prediction or the run calls the
// model, so that a model changes here alone.

#include "analysis/array_model.h"
#include "slot/admittance.h"
#include "slot/response_grid.h"

#include <complex>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace pelorin::analysis {

// The speed of light the slot model uses, mm per microsecond, so that a
// wavelength in mm is this over the frequency in MHz.
inline constexpr double kLightMmPerMicrosecond = slot::kLightMmPerMicrosecond;

// A slot of this cut's length, width and wall, at this offset, signed: its
// admittance normalised to the guide's.
std::complex<double> SlotAdmittance(double wideMm, double narrowMm, const SlotShape& cut,
                                    double offsetMm, double mhz);

// The same at each of these offsets, the model's costly part, which does not
// depend on the offset, found once for them all.
std::vector<std::complex<double>> SlotAdmittancesAtOffsets(double wideMm, double narrowMm,
                                                           const SlotShape& cut,
                                                           std::span<const double> offsetsMm,
                                                           double mhz);

// The length at which a slot of this width and wall, at this offset,
// resonates (its susceptance vanishes); or why there is none.
std::expected<double, std::string> SlotResonantLengthMm(double wideMm, double narrowMm,
                                                        double widthMm, double wallMm,
                                                        double offsetMm, double mhz);

// One slot for the coupling: its centre along the guide, offset and length.
struct CouplingSite {
    double centreMm;
    double offsetMm;
    double lengthMm;
};

// Two slots' reaction through the half space outside, per unit voltage of
// each, and a slot's own reaction with the guide for its admittance: what a
// coupling is set against.
std::complex<double> OutsideReaction(const CouplingSite& a, const CouplingSite& b, double mhz);
std::complex<double> DriveReaction(double wideMm, double narrowMm, std::complex<double> admittance,
                                   double mhz);

// The slots' reactions inside the guide through every mode but TE10, which
// the line carries, per unit radiating voltage of each, the slot model's
// own fields taken on the guide's side: each slot's with its image in the
// end plate, and each pair's that is near enough for a mode to reach.
struct GuideModeReaction {
    std::size_t first;
    std::size_t second; // first < second
    std::complex<double> reaction;
};
struct GuideModeReactions {
    std::vector<std::complex<double>> endPlate; // each slot's
    std::vector<GuideModeReaction> pairs;
};
GuideModeReactions GuideModeReactionsOf(double wideMm, double narrowMm, double widthMm,
                                        double wallMm, std::span<const CouplingSite> slots,
                                        double mhz);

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
    // ranges from its own grid of the slot model (slot::ResponseGrid),
    // built when the step is first read: within 1e-5 of the model's
    // admittance over a taper's offsets and a fifth of its length (3e-6 in
    // WR-90), the field within 1e-4 of itself, and about as much as 20 runs
    // of the model a step however many slots there are, instead of one for
    // each slot alike.
    using Range = slot::ResponseGrid::Range;
    void ReadFromGrids(Range offsetsMm, Range lengthsMm);

    // A grid's offsets come almost free at each of its lengths, so it costs
    // about twice as many runs of the model as it has lengths: worth it for
    // more distinct slots than that.
    static constexpr std::size_t kFewestForGrid = 2 * slot::ResponseGrid::kLengthNodes;

private:
    SlotResponse AtStep(double offsetMm, double lengthMm, long step);
    std::optional<std::pair<Range, Range>> gridRanges_;
    std::map<long, slot::ResponseGrid> grids_;
    double wideMm_;
    double narrowMm_;
    SlotShape cut_;
    double stepMHz_;
    std::map<std::tuple<double, double, long>, SlotResponse> known_;
};

} // namespace pelorin::analysis
