#include "slot/response_grid.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pelorin::slot {
namespace {

double Node(const ResponseGrid::Range& range, int j, int nodes)
{
    const double c = std::cos(std::numbers::pi * j / (nodes - 1));
    return 0.5 * (range.lo + range.hi) + 0.5 * (range.hi - range.lo) * c;
}

// The barycentric weights of a point for Chebyshev-Lobatto nodes, or the one
// node it falls on.
std::vector<double> Weights(const ResponseGrid::Range& range, int nodes, double x)
{
    std::vector<double> w(static_cast<std::size_t>(nodes));
    double total = 0.0;
    for (int j = 0; j < nodes; ++j) {
        const double d = x - Node(range, j, nodes);
        if (d == 0.0) {
            std::fill(w.begin(), w.end(), 0.0);
            w[static_cast<std::size_t>(j)] = 1.0;
            return w;
        }
        const double edge = (j == 0 || j == nodes - 1) ? 0.5 : 1.0;
        const double sign = j % 2 == 0 ? 1.0 : -1.0;
        w[static_cast<std::size_t>(j)] = sign * edge / d;
        total += w[static_cast<std::size_t>(j)];
    }
    for (double& v : w) {
        v /= total;
    }
    return w;
}

} // namespace

ResponseGrid::ResponseGrid(const Guide& guide, double widthMm, double wallMm, double frequencyMHz,
                           Range offsetMm, Range lengthMm)
    : wideMm_(guide.wideMm), offsets_(offsetMm), lengths_(lengthMm)
{
    std::array<double, kOffsetNodes> offsets{};
    for (int i = 0; i < kOffsetNodes; ++i) {
        offsets[static_cast<std::size_t>(i)] = Node(offsets_, i, kOffsetNodes);
    }
    // A length's responses at every offset at once: the model's costly part
    // does not depend on the offset.
    constexpr auto kNodes = static_cast<std::size_t>(kOffsetNodes * kLengthNodes);
    impedance_.resize(kNodes);
    voltageOverAdmittance_.resize(kNodes);
    for (int j = 0; j < kLengthNodes; ++j) {
        const double l = Node(lengths_, j, kLengthNodes);
        const std::vector<Response> responses =
            RespondAtOffsets(guide, {l, widthMm, 0.0, wallMm}, offsets, frequencyMHz);
        for (int i = 0; i < kOffsetNodes; ++i) {
            const Response& r = responses[static_cast<std::size_t>(i)];
            const double s = Shape(offsets[static_cast<std::size_t>(i)]);
            const auto at = static_cast<std::size_t>(i * kLengthNodes + j);
            impedance_[at] = s * s / r.admittance;
            voltageOverAdmittance_[at] = s * RadiatingVoltage(r) / r.admittance;
        }
    }
}

double ResponseGrid::Shape(double offsetMm) const
{
    return std::sin(std::numbers::pi * offsetMm / wideMm_);
}

ResponseGrid::Point ResponseGrid::At(double offsetMm, double lengthMm) const
{
    const double x = std::fabs(offsetMm);
    const std::vector<double> wx = Weights(offsets_, kOffsetNodes, x);
    const std::vector<double> wl = Weights(lengths_, kLengthNodes, lengthMm);
    std::complex<double> y = 0.0;
    std::complex<double> v = 0.0;
    for (std::size_t i = 0; i < wx.size(); ++i) {
        if (wx[i] == 0.0) {
            continue;
        }
        std::complex<double> yi = 0.0;
        std::complex<double> vi = 0.0;
        for (std::size_t j = 0; j < wl.size(); ++j) {
            const std::size_t k = i * wl.size() + j;
            yi += wl[j] * impedance_[k];
            vi += wl[j] * voltageOverAdmittance_[k];
        }
        y += wx[i] * yi;
        v += wx[i] * vi;
    }
    // The field on the outer face turns over with the side; the admittance does not.
    const double s = Shape(x);
    const std::complex<double> admittance = s * s / y;
    return {admittance, (offsetMm < 0.0 ? -1.0 : 1.0) * v * admittance / s};
}

} // namespace pelorin::slot
