#pragma once

#include <complex>
#include <span>

namespace pelorin::analysis {

// Voltage and current on the guide, as a normalised TE10 line (admittance 1);
// the current flows towards the end plate.
struct LineState {
    std::complex<double> voltage;
    std::complex<double> current;
};

inline constexpr double kRescaleAbove = 1e150;

// Move `gap` towards the generator along the line (cos and sin of beta * gap)
// and add a slot's shunt conductance there. Far above any voltage a sane array
// reaches, only a layout of thousands of strong slots gets past
// kRescaleAbove; the caller then rescales to keep it finite.
inline void Advance(LineState& s, double cosine, double sine, double conductance)
{
    // V' = V cos + j I sin, I' = I cos + j V sin + g V', in real arithmetic:
    // this runs a million times in a Monte Carlo.
    const double vr = s.voltage.real() * cosine - s.current.imag() * sine;
    const double vi = s.voltage.imag() * cosine + s.current.real() * sine;
    const double ir = s.current.real() * cosine - s.voltage.imag() * sine + conductance * vr;
    const double ii = s.current.imag() * cosine + s.voltage.real() * sine + conductance * vi;
    s = {{vr, vi}, {ir, ii}};
}

// The same with a slot of complex admittance y = g + jb.
inline void Advance(LineState& s, double cosine, double sine, std::complex<double> admittance)
{
    Advance(s, cosine, sine, 0.0);
    const double g = admittance.real();
    const double b = admittance.imag();
    const double vr = s.voltage.real();
    const double vi = s.voltage.imag();
    s.current += std::complex<double>(g * vr - b * vi, g * vi + b * vr);
}

inline bool NeedsRescale(const LineState& s)
{
    // Squares, not magnitudes: a square root per slot would cost more than the step.
    return std::norm(s.voltage) + std::norm(s.current) > kRescaleAbove * kRescaleAbove;
}

// The line carried from the short at the end plate past every slot, each a
// shunt conductance conductanceFactor * sineSquared[n] at gapsMm[0] + ... +
// gapsMm[n] from the short. Returns the state just on the generator's side of
// the last slot. When `voltages` is not empty it receives each slot's line
// voltage, on the same (arbitrary) scale as the returned state.
LineState CarryFromShort(std::span<const double> gapsMm, std::span<const double> sineSquared,
                         double conductanceFactor, double phaseConstantPerMm,
                         std::span<std::complex<double>> voltages = {});

// The same with each slot a shunt admittance of its own.
LineState CarryFromShort(std::span<const double> gapsMm,
                         std::span<const std::complex<double>> admittances,
                         double phaseConstantPerMm, std::span<std::complex<double>> voltages = {});

// Reflection coefficient looking into the line, and the incident wave's
// amplitude; neither needs a division that can fail, even at a voltage null.
std::complex<double> Reflection(const LineState& state);
std::complex<double> IncidentWave(const LineState& state);

// A line that reflects all but nothing would show an infinite VSWR and a
// perfect match an infinite return loss; both are held to these.
inline constexpr double kHighestVswr = 1e6;
inline constexpr double kHighestReturnLossDb = 100.0;

double Vswr(double reflectionMagnitude);
double ReturnLossDb(double reflectionMagnitude);
// The reflection magnitude at which the VSWR is `vswr`.
double ReflectionForVswr(double vswr);

} // namespace pelorin::analysis
