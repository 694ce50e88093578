#pragma once

#include <complex>
#include <span>
#include <vector>

namespace pelorin::analysis {

// One slot as a radiator: where it is along the guide and how strongly and
// in what phase it is excited.
struct Radiator {
    double centreMm;
    std::complex<double> excitation;
};

// The field pattern of the radiators in the plane of the guide's axis and the
// normal to the slotted wall, as a function of u = sin(psi), psi from the
// normal, positive towards increasing z. The far field of a radiator at z
// goes as exp(+j k z u) (time as exp(+j w t)).
class ArrayPattern {
public:
    ArrayPattern(std::span<const Radiator> radiators, double freeSpaceWavelengthMm);

    std::complex<double> ArrayFactor(double u) const;
    // |array factor|^2 times a half-wave slot's |pattern|^2.
    double Power(double u) const;
    // Power at `count` points evenly spaced in u from -1 to 1.
    std::vector<double> PowerOnGrid(int count) const;
    // Integral of Power over u from -1 to 1.
    double IntegratedPower() const;
    // Number of grid points that resolve every lobe several tens of times.
    int GridPoints() const;

private:
    std::span<const Radiator> radiators_;
    double wavenumberPerMm_;
    double lengthMm_; // from the first radiator to the last
};

// |cos((pi/2) u) / sqrt(1 - u^2)|^2: a half-wave slot along the axis, in its
// H-plane, which is zero at u = +-1.
double SlotElementPower(double u);

} // namespace pelorin::analysis
