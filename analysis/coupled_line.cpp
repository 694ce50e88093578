#include "analysis/coupled_line.h"

#include "analysis/slot_model.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/IterativeSolvers>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>

namespace pelorin::analysis {
namespace {

using Complex = std::complex<double>;
using Vector = Eigen::VectorXcd;
using RowMajor = Eigen::Matrix<Complex, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

double WavenumberPerMm(double mhz)
{
    return 2.0 * std::numbers::pi * mhz / kLightMmPerMicrosecond;
}

// Where the upper triangle's entry (i, j), i < j, sits in a table of n slots.
std::size_t Packed(std::size_t i, std::size_t j, std::size_t n)
{
    return i * n - i * (i + 1) / 2 + (j - i - 1);
}

// The line without coupling outside the guide, I - S Y, S_pq = j sin(beta
// (z_p - z_q)) for q < p: lower triangular, so solved slot by slot from the
// short. sin(beta (z_p - z_q)) splits into the two slots' own sines and
// cosines, which makes both this and a product with S Y linear in N.
struct Line {
    std::vector<double> sine;   // sin(beta z)
    std::vector<double> cosine; // cos(beta z)
    std::span<const Complex> admittances;

    // S Y x.
    Vector Carried(const Vector& x) const
    {
        const auto n = static_cast<Eigen::Index>(sine.size());
        Vector out(n);
        Complex c = 0.0;
        Complex s = 0.0;
        for (Eigen::Index p = 0; p < n; ++p) {
            const auto k = static_cast<std::size_t>(p);
            out(p) = Complex(0.0, 1.0) * (sine[k] * c - cosine[k] * s);
            const Complex drawn = admittances[k] * x(p);
            c += cosine[k] * drawn;
            s += sine[k] * drawn;
        }
        return out;
    }

    // (I - S Y)^-1 r.
    Vector solve(const Vector& r) const
    {
        const auto n = static_cast<Eigen::Index>(sine.size());
        Vector z(n);
        Complex c = 0.0;
        Complex s = 0.0;
        for (Eigen::Index p = 0; p < n; ++p) {
            const auto k = static_cast<std::size_t>(p);
            z(p) = r(p) + Complex(0.0, 1.0) * (sine[k] * c - cosine[k] * s);
            const Complex drawn = admittances[k] * z(p);
            c += cosine[k] * drawn;
            s += sine[k] * drawn;
        }
        return z;
    }
};

// The whole system, I + kappa - S Y, as GMRES multiplies by it.
struct System {
    const Line& line;
    Eigen::Map<const RowMajor> reactions;
    Vector fields;     // v
    Vector overDrives; // v / D

    Eigen::Index rows() const { return reactions.rows(); }

    Vector Coupled(const Vector& x) const
    {
        return overDrives.cwiseProduct(reactions * fields.cwiseProduct(x));
    }

    Vector operator*(const Vector& x) const { return x + Coupled(x) - line.Carried(x); }
};

Vector DirectSolve(const System& system, const Vector& fromShort)
{
    const Eigen::Index n = system.rows();
    RowMajor a = system.reactions;
    for (Eigen::Index p = 0; p < n; ++p) {
        a.row(p) = a.row(p).cwiseProduct(system.fields.transpose()) * system.overDrives(p);
        a(p, p) += 1.0; // a slot's own reaction with the end plate beside the identity
        const auto k = static_cast<std::size_t>(p);
        for (Eigen::Index q = 0; q < p; ++q) {
            const auto m = static_cast<std::size_t>(q);
            // sin(beta (z_p - z_q)), from the two slots' own.
            const double sine = system.line.sine[k] * system.line.cosine[m] -
                                system.line.cosine[k] * system.line.sine[m];
            a(p, q) -= Complex(0.0, sine) * system.line.admittances[m];
        }
    }
    return a.partialPivLu().solve(fromShort);
}

Vector IterativeSolve(const System& system, const Vector& fromShort)
{
    Vector x = system.line.solve(fromShort); // the line without coupling to start from
    Eigen::Index iterations = 4 * system.rows();
    double tolerance = kIterativeTolerance;
    Eigen::internal::gmres(system, fromShort, x, system.line, iterations, 60, tolerance);
    return x;
}

} // namespace

CouplingTable::CouplingTable(std::vector<CoupledSlot> slots, double stepMHz)
    : slots_(std::move(slots)), stepMHz_(stepMHz)
{
}

void CouplingTable::AddGuideModes(GuideCut cut)
{
    guideModes_ = cut;
    known_.clear();
    lastMHz_ = -1.0;
}

const CouplingTable::Step& CouplingTable::AtStep(long step)
{
    ++reads_;
    if (const auto found = known_.find(step); found != known_.end()) {
        found->second.lastRead = reads_;
        return found->second;
    }
    if (known_.size() >= kKeptSteps) {
        known_.erase(std::ranges::min_element(
            known_, {}, [](const auto& entry) { return entry.second.lastRead; }));
    }
    ++computed_;
    const std::size_t n = slots_.size();
    std::vector<Complex> r(n * (n - 1) / 2, 0.0);
    const double mhz = static_cast<double>(step) * stepMHz_;
    const double k = WavenumberPerMm(mhz);
    // A reaction depends on the two slots' places only through their
    // distance along the guide, and the half space is the same mirrored
    // along the guide or across it: so the pair is the same with its two
    // slots swapped, or both moved to the other side. An array spaced
    // evenly, its slots alike, has a few reactions for each distance, not one
    // for each pair, and a taper symmetric about its middle half as many.
    // Pairs alike lie on one diagonal of the table when the slots are evenly
    // spaced, so each diagonal's are kept only while it is filled.
    std::map<std::tuple<long long, double, double, double, double>, Complex> alike;
    for (std::size_t d = 1; d < n; ++d) {
        alike.clear();
        for (std::size_t i = 0; i + d < n; ++i) {
            const std::size_t j = i + d;
            const auto& a = slots_[i];
            const auto& b = slots_[j];
            const double apart = b.centreMm - a.centreMm;
            auto first = std::pair{a.offsetMm, a.lengthMm};
            auto second = std::pair{b.offsetMm, b.lengthMm};
            if (second < first) {
                std::swap(first, second);
            }
            if (first.first < 0.0) {
                first.first = -first.first;
                second.first = -second.first;
            }
            const auto key = std::tuple{std::llround(apart * 1e9), first.first, second.first,
                                        first.second, second.second};
            auto found = alike.find(key);
            if (found == alike.end()) {
                const Complex reaction = OutsideReaction({0.0, a.offsetMm, a.lengthMm},
                                                         {apart, b.offsetMm, b.lengthMm}, mhz);
                found = alike.emplace(key, reaction * std::polar(1.0, k * apart)).first;
            }
            r[Packed(i, j, n)] = found->second;
        }
    }
    std::vector<Complex> self;
    if (guideModes_) {
        // Only the pairs a mode reaches (all of them where one propagates);
        // delayed as the half space's are, to share the table.
        std::vector<CouplingSite> sites;
        for (const CoupledSlot& s : slots_) {
            sites.push_back({s.centreMm, s.offsetMm, s.lengthMm});
        }
        const auto& g = *guideModes_;
        GuideModeReactions inside =
            GuideModeReactionsOf(g.wideMm, g.narrowMm, g.widthMm, g.wallMm, sites, mhz);
        for (const GuideModeReaction& pair : inside.pairs) {
            const double apart = slots_[pair.second].centreMm - slots_[pair.first].centreMm;
            r[Packed(pair.first, pair.second, n)] += pair.reaction * std::polar(1.0, k * apart);
        }
        self = std::move(inside.endPlate);
    }
    return known_.emplace(step, Step{std::move(r), reads_, std::move(self)}).first->second;
}

const std::vector<Complex>& CouplingTable::At(double mhz)
{
    if (mhz == lastMHz_) {
        return at_;
    }
    const double position = mhz / stepMHz_;
    const auto first = static_cast<long>(std::floor(std::clamp(position, 2.0, 1e7))) - 1;
    const double t = position - static_cast<double>(first);
    std::array<double, 4> weights{};
    std::array<const Step*, 4> steps{};
    std::size_t used = 0;
    if (std::fabs(t - 1.0) < 1e-9) {
        weights[0] = 1.0;
        steps[0] = &AtStep(first + 1);
        used = 1;
    } else {
        for (std::size_t i = 0; i < 4; ++i) {
            double weight = 1.0;
            for (std::size_t j = 0; j < 4; ++j) {
                if (j != i) {
                    weight *= (t - static_cast<double>(j)) /
                              (static_cast<double>(i) - static_cast<double>(j));
                }
            }
            weights[i] = weight;
            steps[i] = &AtStep(first + static_cast<long>(i));
        }
        used = 4;
    }
    const std::size_t n = slots_.size();
    const double k = WavenumberPerMm(mhz);
    // exp(-jk (z_j - z_i)) as the product of each slot's own delay.
    std::vector<Complex> delay(n);
    for (std::size_t i = 0; i < n; ++i) {
        delay[i] = std::polar(1.0, -k * slots_[i].centreMm);
    }
    at_.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const Complex back = std::conj(delay[i]);
        for (std::size_t j = i + 1; j < n; ++j) {
            const std::size_t packed = Packed(i, j, n);
            Complex sum = weights[0] * steps[0]->delayed[packed];
            for (std::size_t s = 1; s < used; ++s) {
                sum += weights[s] * steps[s]->delayed[packed];
            }
            at_[i * n + j] = at_[j * n + i] = sum * (delay[j] * back);
        }
        if (!steps[0]->self.empty()) {
            Complex self = 0.0;
            for (std::size_t s = 0; s < used; ++s) {
                self += weights[s] * steps[s]->self[i];
            }
            at_[i * n + i] = self;
        }
    }
    lastMHz_ = mhz;
    return at_;
}

// With U = M a and the slots' currents J = Y a, the line from the short,
// U_n = j sin(beta z_n) + sum over m < n of j sin(beta (z_n - z_m)) J_m,
// is one linear system in a.
CoupledSolution SolveCoupled(std::span<const CoupledSlot> slots,
                             std::span<const Complex> admittances, std::span<const Complex> fields,
                             std::span<const Complex> reactions, double wideMm, double narrowMm,
                             double mhz, double phaseConstantPerMm, CoupledMethod method)
{
    const std::size_t n = slots.size();
    const auto size = static_cast<Eigen::Index>(n);
    const Complex driveConstant = DriveReaction(wideMm, narrowMm, -2.0, mhz);
    Line line{{}, {}, admittances};
    Vector fromShort(size);
    Vector v(size);
    Vector overDrives(size);
    for (std::size_t p = 0; p < n; ++p) {
        const double phase = phaseConstantPerMm * slots[p].centreMm;
        line.sine.push_back(std::sin(phase));
        line.cosine.push_back(std::cos(phase));
        const auto k = static_cast<Eigen::Index>(p);
        fromShort(k) = Complex(0.0, line.sine.back());
        v(k) = fields[p];
        overDrives(k) = fields[p] / (-(admittances[p] / 2.0) * driveConstant);
    }
    const System system{line, Eigen::Map<const RowMajor>(reactions.data(), size, size), v,
                        overDrives};
    const bool direct =
        method == CoupledMethod::Direct || (method == CoupledMethod::Choose && n <= kDirectUpTo);
    const Vector a = direct ? DirectSolve(system, fromShort) : IterativeSolve(system, fromShort);
    const Vector u = a + system.Coupled(a);
    CoupledSolution s;
    const double last = slots[n - 1].centreMm;
    Complex current = std::cos(phaseConstantPerMm * last);
    for (std::size_t p = 0; p < n; ++p) {
        const auto k = static_cast<Eigen::Index>(p);
        const Complex drawn = admittances[p] * a(k);
        current += std::cos(phaseConstantPerMm * (last - slots[p].centreMm)) * drawn;
        s.voltages.push_back(u(k));
        s.active.push_back(drawn / u(k));
        s.moments.push_back(a(k) * fields[p] * slots[p].lengthMm);
    }
    s.end = {s.voltages.back(), current};
    return s;
}

} // namespace pelorin::analysis
