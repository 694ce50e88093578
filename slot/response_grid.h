#pragma once

#include "slot/admittance.h"

#include <complex>
#include <vector>

namespace pelorin::slot {

// A slot's response at one frequency over a range of offsets and lengths,
// from the slot model at Chebyshev-Lobatto nodes of both, read between them
// by barycentric interpolation: a design iterates over thousands of
// geometries, each a millisecond of the model itself. What is interpolated
// has neither the resonance's pole in the length nor the offset's own
// dependence: the impedance 1 / y times sin^2(pi offset / a), and the field
// over the admittance times sin, both nearly linear in the length.
class ResponseGrid {
public:
    // Enough that the grid is within 3e-5 of the model over a whole guide's
    // offsets and a sixth of the resonant length: more offsets gain nothing,
    // the model's own sums over the guide's modes ripple at that level.
    static constexpr int kOffsetNodes = 12;
    static constexpr int kLengthNodes = 10;

    struct Range {
        double lo;
        double hi;
    };

    ResponseGrid(const Guide& guide, double widthMm, double wallMm, double frequencyMHz,
                 Range offsetMm, Range lengthMm);

    struct Point {
        std::complex<double> admittance; // normalised to the guide's
        std::complex<double> voltage;    // RadiatingVoltage, for an offset to the left
    };
    // For an offset of either sign: the field's sign follows the side.
    Point At(double offsetMm, double lengthMm) const;

    Range Offsets() const { return offsets_; }
    Range Lengths() const { return lengths_; }

private:
    double Shape(double offsetMm) const; // sin(pi offset / a)
    double wideMm_;
    Range offsets_;
    Range lengths_;

    std::vector<std::complex<double>> impedance_;             // offset-major
    std::vector<std::complex<double>> voltageOverAdmittance_; // likewise
};

} // namespace pelorin::slot
