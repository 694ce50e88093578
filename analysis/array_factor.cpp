#include "analysis/array_factor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace pelorin::analysis {
namespace {

constexpr std::complex<double> kJ{0.0, 1.0};

// Samples per lobe of the grid; a lobe is about one wavelength over the
// array's length wide in u.
constexpr double kSamplesPerLobe = 32.0;
constexpr int kLeastGridPoints = 4001;
// More than any array laid out needs (10000 slots take about 1e5), and within an int.
constexpr double kMostGridPoints = 1e8;

// 8-point Gauss-Legendre on [-1, 1].
constexpr std::array<double, 4> kGaussNodes{0.1834346424956498, 0.5255324099163290,
                                            0.7966664774136267, 0.9602898564975363};
constexpr std::array<double, 4> kGaussWeights{0.3626837833783620, 0.3137066458778873,
                                              0.2223810344533745, 0.1012285362903763};

std::complex<double> Phasor(double radians)
{
    return {std::cos(radians), std::sin(radians)};
}

} // namespace

double SlotElementPower(double u)
{
    const double across = 1.0 - u * u;
    if (!(across > 0.0)) {
        return 0.0;
    }
    const double c = std::cos(std::numbers::pi / 2.0 * u);
    return c * c / across;
}

ArrayPattern::ArrayPattern(std::span<const Radiator> radiators, double freeSpaceWavelengthMm)
    : radiators_(radiators), wavenumberPerMm_(2.0 * std::numbers::pi / freeSpaceWavelengthMm),
      lengthMm_(0.0)
{
    if (!radiators.empty()) {
        const auto [lo, hi] = std::ranges::minmax(radiators, {}, &Radiator::centreMm);
        lengthMm_ = hi.centreMm - lo.centreMm;
    }
}

std::complex<double> ArrayPattern::ArrayFactor(double u) const
{
    std::complex<double> sum = 0.0;
    for (const Radiator& r : radiators_) {
        sum += r.excitation * Phasor(wavenumberPerMm_ * r.centreMm * u);
    }
    return sum;
}

double ArrayPattern::Power(double u) const
{
    return std::norm(ArrayFactor(u)) * SlotElementPower(u);
}

int ArrayPattern::GridPoints() const
{
    const double lobes = wavenumberPerMm_ * lengthMm_ / std::numbers::pi; // across u = -1..1
    // Clamped before the conversion: no array laid out comes near the bound.
    const double points = std::min(std::ceil(kSamplesPerLobe * lobes), kMostGridPoints);
    return std::max(kLeastGridPoints, static_cast<int>(points) + 1);
}

std::vector<double> ArrayPattern::PowerOnGrid(int count) const
{
    const auto points = static_cast<std::size_t>(count);
    const double step = 2.0 / (count - 1);
    std::vector<std::complex<double>> sum(points);
    // Stepping each radiator's phasor by a fixed rotation costs a multiply per
    // point instead of a sine and a cosine.
    for (const Radiator& r : radiators_) {
        const double kz = wavenumberPerMm_ * r.centreMm;
        std::complex<double> phasor = r.excitation * Phasor(-kz);
        const std::complex<double> rotation = Phasor(kz * step);
        for (std::complex<double>& s : sum) {
            s += phasor;
            phasor *= rotation;
        }
    }
    std::vector<double> power(points);
    for (std::size_t m = 0; m < points; ++m) {
        power[m] = std::norm(sum[m]) * SlotElementPower(-1.0 + step * static_cast<double>(m));
    }
    return power;
}

double ArrayPattern::IntegratedPower() const
{
    // Panels short enough that the fastest term, exp(j k L u), turns through
    // under a radian across one: 8 Gauss points then integrate it to far
    // better than the 0.01 dB asked of a directivity.
    const int panels = std::max(
        16,
        static_cast<int>(std::min(std::ceil(2.0 * wavenumberPerMm_ * lengthMm_), kMostGridPoints)));
    const double half = 1.0 / panels; // half a panel's width in u
    constexpr std::size_t kNodes = 2 * kGaussNodes.size();
    std::array<double, kNodes> offsets{};
    std::array<double, kNodes> weights{};
    for (std::size_t q = 0; q < kGaussNodes.size(); ++q) {
        offsets[2 * q] = -kGaussNodes[q] * half;
        offsets[2 * q + 1] = kGaussNodes[q] * half;
        weights[2 * q] = weights[2 * q + 1] = kGaussWeights[q] * half;
    }
    std::vector<std::array<std::complex<double>, kNodes>> sum(static_cast<std::size_t>(panels));
    for (const Radiator& r : radiators_) {
        const double kz = wavenumberPerMm_ * r.centreMm;
        std::array<std::complex<double>, kNodes> atOffset;
        for (std::size_t q = 0; q < kNodes; ++q) {
            atOffset[q] = r.excitation * Phasor(kz * offsets[q]);
        }
        std::complex<double> centre = Phasor(kz * (-1.0 + half));
        const std::complex<double> rotation = Phasor(kz * 2.0 * half);
        for (auto& panel : sum) {
            for (std::size_t q = 0; q < kNodes; ++q) {
                panel[q] += centre * atOffset[q];
            }
            centre *= rotation;
        }
    }
    double integral = 0.0;
    for (std::size_t p = 0; p < sum.size(); ++p) {
        const double centre = -1.0 + half * static_cast<double>(2 * p + 1);
        for (std::size_t q = 0; q < kNodes; ++q) {
            integral += weights[q] * std::norm(sum[p][q]) * SlotElementPower(centre + offsets[q]);
        }
    }
    return integral;
}

} // namespace pelorin::analysis
