#include "analysis/gain.h"

#include "analysis/slot_model.h"

#include <cmath>
#include <numbers>

namespace pelorin::analysis {
namespace {

constexpr double kLightMPerS = kLightMmPerMicrosecond * 1e3; // the slot model's own
constexpr double kMu0 = 1.25663706212e-6;                    // H/m
constexpr double kEta0 = kMu0 * kLightMPerS;                 // ohms, the free-space wave impedance

} // namespace

std::optional<double> Te10AttenuationNpPerM(double wideMm, double narrowMm, double mhz,
                                            double conductivitySPerM)
{
    const double pi = std::numbers::pi;
    const double a = wideMm * 1e-3;
    const double b = narrowMm * 1e-3;
    const double f = mhz * 1e6;
    const double k = 2.0 * pi * f / kLightMPerS;
    const double kc = pi / a;
    if (!(k > kc) || !(conductivitySPerM > 0.0)) {
        return std::nullopt;
    }
    const double beta = std::sqrt(k * k - kc * kc);
    const double rs = std::sqrt(pi * f * kMu0 / conductivitySPerM);
    return rs * (2.0 * b * pi * pi + a * a * a * k * k) / (a * a * a * b * beta * k * kEta0);
}

std::optional<GainFigures> GainOf(const ArrayModel& model, const LineSolution& atDesign,
                                  double directivityDbi, double conductivitySPerM)
{
    const auto alpha = Te10AttenuationNpPerM(model.wideMm, model.narrowMm, model.designFrequencyMHz,
                                             conductivitySPerM);
    if (!alpha || model.slots.empty()) {
        return std::nullopt;
    }
    const double feedMm = model.slots.back().centreMm;
    double radiated = 0.0;
    double arriving = 0.0;
    for (std::size_t n = 0; n < model.slots.size(); ++n) {
        const double power = atDesign.conductance[n] * std::norm(atDesign.voltage[n]);
        const double metres = (feedMm - model.slots[n].centreMm) * 1e-3;
        radiated += power;
        arriving += power * std::exp(-2.0 * *alpha * metres);
    }
    if (!(radiated > 0.0)) {
        return std::nullopt;
    }
    const double wallLossDb = -10.0 * std::log10(arriving / radiated);
    const double accepted = 1.0 - std::norm(atDesign.reflection);
    const double mismatchLossDb = -10.0 * std::log10(std::max(accepted, 1e-12));
    return GainFigures{conductivitySPerM, 20.0 * std::log10(std::exp(1.0)) * *alpha, wallLossDb,
                       mismatchLossDb, directivityDbi - wallLossDb - mismatchLossDb};
}

} // namespace pelorin::analysis
