#pragma once

// The line of an array whose slots also couple outside the guide, through
// the half space: each slot's field is its isolated field at the line's
// voltage, a, moved by its neighbours' fields, so that
//
//     a_n + sum over m of kappa_nm a_m = U_n,   kappa_nm = v_n v_m R_nm / D_n,
//
// U_n the line's voltage at the slot, v_n its field per unit line voltage
// alone, R_nm the half space's reaction between the two slots
// (OutsideReaction, slot_model.h), with the guide's higher modes where asked
// (and then R_nn, each slot's with the end plate), and D_n the slot's drive
// reaction (DriveReaction). Each slot takes the current y_n a_n from the
// line.

#include "analysis/line.h"

#include <complex>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace pelorin::analysis {

// Where the slots are, for their coupling: each one's centre, signed offset
// and length.
struct CoupledSlot {
    double centreMm;
    double offsetMm;
    double lengthMm;
};

// The half space's reactions between every pair of slots, computed at
// steps of the design frequency as the slot model's admittances are and
// read between them by four-point Lagrange interpolation. What is
// interpolated is each reaction with its delay between the two slots' centres,
// exp(-jk d), taken out: that turns through many radians a step for slots far
// apart, what is left is smooth. The guide's modes, which reach only
// neighbours, die away over a few millimetres and are smooth as they are;
// they are delayed alike only to share the table. Only the few steps last read are kept, an
// N x N table each.
inline constexpr double kCouplingStepShare = 0.02;

class CouplingTable {
public:
    // Steps kept: the four a reading needs, and one more, so that a search
    // either side of a step, as a band's edges are, never computes one twice.
    static constexpr std::size_t kKeptSteps = 5;

    CouplingTable(std::vector<CoupledSlot> slots, double stepMHz);

    // From then on, the guide's modes but TE10 too, for slots of this width
    // through this wall in this guide: between neighbours, and each slot
    // with the end plate on the diagonal.
    struct GuideCut {
        double wideMm;
        double narrowMm;
        double widthMm;
        double wallMm;
    };
    void AddGuideModes(GuideCut cut);

    // Row-major, N x N, symmetric; valid until the next call. Its diagonal
    // is zero but for the guide's modes.
    const std::vector<std::complex<double>>& At(double mhz);
    std::size_t StepsKept() const { return known_.size(); }
    long StepsComputed() const { return computed_; }

private:
    struct Step {
        std::vector<std::complex<double>> delayed; // the upper triangle, row by row
        long lastRead;
        std::vector<std::complex<double>> self{}; // the diagonal, with the guide's modes
    };
    std::optional<GuideCut> guideModes_;
    const Step& AtStep(long step);
    std::vector<CoupledSlot> slots_;
    double stepMHz_;
    std::map<long, Step> known_;
    long reads_ = 0;
    long computed_ = 0;
    double lastMHz_ = -1.0;
    std::vector<std::complex<double>> at_; // the table at lastMHz_
};

struct CoupledSolution {
    LineState end;                              // past the slot nearest the generator
    std::vector<std::complex<double>> voltages; // the line's, at each slot
    std::vector<std::complex<double>> active;   // each slot's active admittance, its current over U
    std::vector<std::complex<double>> moments;  // each slot's field's moment, a v L
};

// How the linear system is solved: by LU factorisation with partial pivoting,
// or, for arrays longer than kDirectUpTo slots, by GMRES with the line
// without coupling outside the guide as its preconditioner: that is solved
// slot by slot from the short, so each iteration costs one product with the
// coupling, N^2, instead of the factorisation's N^3.
enum class CoupledMethod { Choose, Direct, Iterative };
inline constexpr std::size_t kDirectUpTo = 64;
// GMRES stops when the preconditioned residual has fallen by this: every
// figure of a 100- or 300-slot prediction then stands within 1e-8 of one
// solved to 1e-12. Below 64 slots the factorisation is the quicker.
inline constexpr double kIterativeTolerance = 1e-10;

// The most slots a front end lets be coupled. Every pair's reaction is
// computed again for each frequency step, and each solve costs N^2 an
// iteration: 1000 slots take about 20 s of a loaded machine, twice as many
// four times that.
inline constexpr int kMostCoupledSlots = 1000;

// The line from the short at the end plate, each slot of admittance y_n and
// field v_n (slot::RadiatingVoltage, signed by its side), with the coupling
// `reactions` at `mhz`; beta is the guide's phase constant.
CoupledSolution SolveCoupled(std::span<const CoupledSlot> slots,
                             std::span<const std::complex<double>> admittances,
                             std::span<const std::complex<double>> fields,
                             std::span<const std::complex<double>> reactions, double wideMm,
                             double narrowMm, double mhz, double phaseConstantPerMm,
                             CoupledMethod method = CoupledMethod::Choose);

} // namespace pelorin::analysis
