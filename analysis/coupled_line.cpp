#include "analysis/coupled_line.h"

#include "slot/coupling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace pelorin::analysis {
namespace {

using Complex = std::complex<double>;

// Gaussian elimination with partial pivoting, in place: a is n x n, row-major.
std::vector<Complex> Solve(std::vector<Complex> a, std::vector<Complex> b)
{
    const std::size_t n = b.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < n; ++row) {
            if (std::abs(a[row * n + col]) > std::abs(a[pivot * n + col])) {
                pivot = row;
            }
        }
        if (pivot != col) {
            for (std::size_t j = 0; j < n; ++j) {
                std::swap(a[col * n + j], a[pivot * n + j]);
            }
            std::swap(b[col], b[pivot]);
        }
        for (std::size_t row = col + 1; row < n; ++row) {
            const Complex factor = a[row * n + col] / a[col * n + col];
            if (factor == 0.0) {
                continue;
            }
            for (std::size_t j = col; j < n; ++j) {
                a[row * n + j] -= factor * a[col * n + j];
            }
            b[row] -= factor * b[col];
        }
    }
    std::vector<Complex> x(n);
    for (std::size_t i = n; i-- > 0;) {
        Complex sum = b[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            sum -= a[i * n + j] * x[j];
        }
        x[i] = sum / a[i * n + i];
    }
    return x;
}

} // namespace

CouplingTable::CouplingTable(std::vector<CoupledSlot> slots, double stepMHz)
    : slots_(std::move(slots)), stepMHz_(stepMHz)
{
}

const std::vector<Complex>& CouplingTable::AtStep(long step)
{
    if (const auto found = known_.find(step); found != known_.end()) {
        return found->second;
    }
    const std::size_t n = slots_.size();
    std::vector<Complex> r(n * n, 0.0);
    const double mhz = static_cast<double>(step) * stepMHz_;
    // A reaction depends on the two slots' places only through their
    // distance along the guide: an array spaced evenly, its slots alike,
    // has a few reactions for each distance, not one for each pair.
    std::map<std::tuple<long long, double, double, double, double>, Complex> alike;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const auto& a = slots_[i];
            const auto& b = slots_[j];
            const double apart = b.centreMm - a.centreMm;
            const auto key = std::tuple{std::llround(apart * 1e9), a.offsetMm, b.offsetMm,
                                        a.lengthMm, b.lengthMm};
            auto found = alike.find(key);
            if (found == alike.end()) {
                found =
                    alike
                        .emplace(key, slot::HalfSpaceReaction({0.0, a.offsetMm, a.lengthMm},
                                                              {apart, b.offsetMm, b.lengthMm}, mhz))
                        .first;
            }
            r[i * n + j] = found->second;
            r[j * n + i] = r[i * n + j];
        }
    }
    return known_.emplace(step, std::move(r)).first->second;
}

std::vector<Complex> CouplingTable::At(double mhz)
{
    const double position = mhz / stepMHz_;
    const auto first = static_cast<long>(std::floor(std::clamp(position, 2.0, 1e7))) - 1;
    const double t = position - static_cast<double>(first);
    if (std::fabs(t - 1.0) < 1e-9) {
        return AtStep(first + 1);
    }
    std::vector<Complex> sum(slots_.size() * slots_.size(), 0.0);
    for (int i = 0; i < 4; ++i) {
        double weight = 1.0;
        for (int j = 0; j < 4; ++j) {
            if (j != i) {
                weight *= (t - j) / (i - j);
            }
        }
        const auto& r = AtStep(first + i);
        for (std::size_t k = 0; k < sum.size(); ++k) {
            sum[k] += weight * r[k];
        }
    }
    return sum;
}

// With U = M a and the slots' currents J = Y a, the line from the short,
// U_n = j sin(beta z_n) + sum over m < n of j sin(beta (z_n - z_m)) J_m,
// is one linear system in a.
CoupledSolution SolveCoupled(std::span<const CoupledSlot> slots,
                             std::span<const Complex> admittances, std::span<const Complex> fields,
                             std::span<const Complex> reactions, double wideMm, double narrowMm,
                             double mhz, double phaseConstantPerMm)
{
    const std::size_t n = slots.size();
    const Complex j(0.0, 1.0);
    const Complex driveConstant = slot::DriveReaction({wideMm, narrowMm}, -2.0, mhz);
    std::vector<Complex> coupling(n * n, 0.0); // M = 1 + kappa
    for (std::size_t p = 0; p < n; ++p) {
        const Complex drive = -(admittances[p] / 2.0) * driveConstant;
        for (std::size_t q = 0; q < n; ++q) {
            coupling[p * n + q] =
                p == q ? Complex(1.0) : fields[p] * fields[q] * reactions[p * n + q] / drive;
        }
    }
    std::vector<Complex> system = coupling;
    std::vector<Complex> fromShort(n);
    for (std::size_t p = 0; p < n; ++p) {
        fromShort[p] = j * std::sin(phaseConstantPerMm * slots[p].centreMm);
        for (std::size_t q = 0; q < p; ++q) {
            const double gap = slots[p].centreMm - slots[q].centreMm;
            system[p * n + q] -= j * std::sin(phaseConstantPerMm * gap) * admittances[q];
        }
    }
    const std::vector<Complex> a = Solve(std::move(system), std::move(fromShort));
    CoupledSolution s;
    const double last = slots[n - 1].centreMm;
    Complex current = std::cos(phaseConstantPerMm * last);
    for (std::size_t p = 0; p < n; ++p) {
        Complex u = 0.0;
        for (std::size_t q = 0; q < n; ++q) {
            u += coupling[p * n + q] * a[q];
        }
        const Complex drawn = admittances[p] * a[p];
        current += std::cos(phaseConstantPerMm * (last - slots[p].centreMm)) * drawn;
        s.voltages.push_back(u);
        s.active.push_back(drawn / u);
        s.moments.push_back(a[p] * fields[p] * slots[p].lengthMm);
    }
    s.end = {s.voltages.back(), current};
    return s;
}

} // namespace pelorin::analysis
