#include "analysis/line.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pelorin::analysis {
LineState CarryFromShort(std::span<const double> gapsMm, std::span<const double> sineSquared,
                         double conductanceFactor, double phaseConstantPerMm,
                         std::span<std::complex<double>> voltages)
{
    LineState s{0.0, 1.0};
    double gap = NAN;
    double c = 0.0;
    double sn = 0.0;
    for (std::size_t n = 0; n < gapsMm.size(); ++n) {
        // Laid-out slots are evenly spaced: one sine and cosine serves them all.
        if (gapsMm[n] != gap) {
            gap = gapsMm[n];
            c = std::cos(phaseConstantPerMm * gap);
            sn = std::sin(phaseConstantPerMm * gap);
        }
        Advance(s, c, sn, conductanceFactor * sineSquared[n]);
        if (!voltages.empty()) {
            voltages[n] = s.voltage;
        }
        if (NeedsRescale(s)) {
            s.voltage /= kRescaleAbove;
            s.current /= kRescaleAbove;
            if (!voltages.empty()) {
                for (std::size_t k = 0; k <= n; ++k) {
                    voltages[k] /= kRescaleAbove;
                }
            }
        }
    }
    return s;
}

LineState CarryFromShort(std::span<const double> gapsMm,
                         std::span<const std::complex<double>> admittances,
                         double phaseConstantPerMm, std::span<std::complex<double>> voltages)
{
    LineState s{0.0, 1.0};
    for (std::size_t n = 0; n < gapsMm.size(); ++n) {
        const double c = std::cos(phaseConstantPerMm * gapsMm[n]);
        const double sn = std::sin(phaseConstantPerMm * gapsMm[n]);
        // V' = V cos + j I sin, I' = I cos + j V sin + y V'.
        const std::complex<double> j(0.0, 1.0);
        const std::complex<double> v = s.voltage * c + j * s.current * sn;
        s = {v, s.current * c + j * s.voltage * sn + admittances[n] * v};
        if (!voltages.empty()) {
            voltages[n] = s.voltage;
        }
        if (NeedsRescale(s)) {
            s.voltage /= kRescaleAbove;
            s.current /= kRescaleAbove;
            for (std::size_t k = 0; !voltages.empty() && k <= n; ++k) {
                voltages[k] /= kRescaleAbove;
            }
        }
    }
    return s;
}

std::complex<double> Reflection(const LineState& state)
{
    return (state.voltage - state.current) / (state.voltage + state.current);
}

std::complex<double> IncidentWave(const LineState& state)
{
    return (state.voltage + state.current) / 2.0;
}

double Vswr(double reflectionMagnitude)
{
    const double r = std::clamp(reflectionMagnitude, 0.0, 1.0);
    const double limit = (kHighestVswr - 1.0) / (kHighestVswr + 1.0);
    return r >= limit ? kHighestVswr : (1.0 + r) / (1.0 - r);
}

double ReturnLossDb(double reflectionMagnitude)
{
    const double floor = std::pow(10.0, -kHighestReturnLossDb / 20.0);
    return -20.0 * std::log10(std::clamp(reflectionMagnitude, floor, 1.0));
}

double ReflectionForVswr(double vswr)
{
    return (vswr - 1.0) / (vswr + 1.0);
}

} // namespace pelorin::analysis
