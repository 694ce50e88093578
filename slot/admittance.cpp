#include "slot/admittance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace pelorin::slot {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Everything in millimetres: a and b of the guide, the slot's length L,
// width w and wall t, its centre's distance xs from the side wall at x = 0,
// and the free-space wavenumber k.
struct Problem {
    double a;
    double b;
    double L;
    double w;
    double t;
    double xs;
    double k;
    int modes;
    int across;
    int alongNarrow;

    // The slot's sinusoids sin(alpha_p u), 0 <= u <= L, p from 1.
    double Alpha(int p) const { return p * kPi / L; }
};

double Sinc(double x)
{
    return std::fabs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
}

// The guide mode m's cos(m pi x / a), averaged over the slot's width.
double WidthAverage(const Problem& s, int m)
{
    return std::cos(m * kPi * s.xs / s.a) * Sinc(m * kPi * s.w / (2.0 * s.a));
}

// sqrt(kc^2 - k^2) for a mode of cutoff wavenumber kc: real for a mode that
// decays, j times the phase constant for one that propagates, so that
// exp(-gamma |z|) always goes outwards.
Complex Propagation(double kc2, double k)
{
    const double d = kc2 - k * k;
    return d >= 0.0 ? Complex(std::sqrt(d), 0.0) : Complex(0.0, std::sqrt(-d));
}

// coth(q b) / q and q coth(q b) for real q^2 of either sign (q imaginary
// when negative): both real. The first has a pole at q = 0; the second
// tends to 1 / b there.
double CothOverQ(double q2, double b)
{
    if (q2 > 0.0) {
        const double q = std::sqrt(q2);
        const double e = std::exp(-2.0 * q * b);
        return (1.0 + e) / ((1.0 - e) * q);
    }
    if (q2 < 0.0) {
        const double s = std::sqrt(-q2);
        return -1.0 / (std::tan(s * b) * s);
    }
    return 1e300; // an exact degeneracy, never met by a slot shorter than half a guide wavelength
}

double QCoth(double q2, double b)
{
    if (q2 > 1e-18) {
        const double q = std::sqrt(q2);
        const double e = std::exp(-2.0 * q * b);
        return q * (1.0 + e) / (1.0 - e);
    }
    if (q2 < -1e-18) {
        const double s = std::sqrt(-q2);
        return s / std::tan(s * b);
    }
    return 1.0 / b;
}

// km^2 coth(q b) / q - q coth(q b), the local part's sum over n: for the
// many modes that decay, with one exponential.
double LocalTerm(double km2, double q2, double b)
{
    if (q2 > 1e-18) {
        const double q = std::sqrt(q2);
        const double e = std::exp(-2.0 * q * b);
        const double coth = (1.0 + e) / (1.0 - e);
        return coth * (km2 / q - q);
    }
    return km2 * CothOverQ(q2, b) - QCoth(q2, b);
}

// The integral of sin(alpha_q u) exp(-gamma u) over the slot.
Complex EndIntegral(const Problem& s, int q, Complex gamma)
{
    const double alpha = s.Alpha(q);
    const double sign = q % 2 == 0 ? 1.0 : -1.0;
    return alpha * (1.0 - sign * std::exp(-gamma * s.L)) / (gamma * gamma + alpha * alpha);
}

// A small square matrix of complex numbers, indexed from 0.
class Matrix {
public:
    explicit Matrix(int n) : n_(n), data_(static_cast<std::size_t>(n * n)) {}
    int Size() const { return n_; }
    Complex& operator()(int row, int col) { return data_[Index(row, col)]; }
    Complex operator()(int row, int col) const { return data_[Index(row, col)]; }
    void SwapRows(int a, int b)
    {
        for (int col = 0; col < n_; ++col) {
            std::swap((*this)(a, col), (*this)(b, col));
        }
    }

private:
    std::size_t Index(int row, int col) const { return static_cast<std::size_t>(row * n_ + col); }
    int n_;
    std::vector<Complex> data_;
};

// A vector indexed by int, as the modes are counted.
class Vector {
public:
    explicit Vector(int n) : data_(static_cast<std::size_t>(n)) {}
    Complex& operator[](int i) { return data_[static_cast<std::size_t>(i)]; }
    Complex operator[](int i) const { return data_[static_cast<std::size_t>(i)]; }

private:
    std::vector<Complex> data_;
};

// The guide's admittance matrix for the aperture field on the inner face,
// less the common factor 1 / (j omega mu). Each mode (m, n) contributes
// kc^2 I_pq - (L/2) delta_pq, I_pq the double integral of the modes'
// one-dimensional Green's function exp(-gamma |z - z'|) / (2 gamma) between
// the sinusoids. That splits into a local part, (L/2) delta_pq (k^2 -
// alpha_p^2) / (gamma^2 + alpha_p^2), whose sum over n decays only as 1/n^2
// and is done in closed form (the sum of 1 / (q^2 + (n pi / b)^2) over all n
// is b coth(q b) / q), and an end part, which decays as 1/n^3 and 1/m^3 and
// is summed term by term. The offset enters only as each mode m's weight,
// so the terms are kept per m, to be weighted for any offset.
struct GuideTerms {
    std::vector<Complex> local; // mode m's diagonal, modes entries a mode
    std::vector<Matrix> ends;   // mode m's end part, m to alongNarrow
};

GuideTerms GuideTermsOf(const Problem& s)
{
    GuideTerms terms{std::vector<Complex>(static_cast<std::size_t>((s.across + 1) * s.modes)), {}};
    Vector ends(s.modes);
    const double k2 = s.k * s.k;
    for (int m = 0; m <= s.across; ++m) {
        const double km2 = std::pow(m * kPi / s.a, 2.0);
        for (int p = 1; p <= s.modes; ++p) {
            const double q2 = km2 - k2 + s.Alpha(p) * s.Alpha(p);
            const double local = LocalTerm(km2, q2, s.b);
            terms.local[static_cast<std::size_t>(m * s.modes + p - 1)] = (s.L / 2.0) * local;
        }
        if (m > s.alongNarrow) {
            continue; // the end part has long since died away in m
        }
        Matrix& y = terms.ends.emplace_back(s.modes);
        for (int n = 0; n <= s.alongNarrow; ++n) {
            const double kc2 = km2 + std::pow(n * kPi / s.b, 2.0);
            if (kc2 == 0.0) {
                continue;
            }
            const Complex gamma = Propagation(kc2, s.k);
            const Complex g2 = gamma * gamma;
            const Complex decay = std::exp(-gamma * s.L);
            // The end part: kc^2 (1 + (-1)^(p+q)) alpha_p alpha_q (1 - (-1)^q
            // exp(-gamma L)) / (2 gamma (gamma^2 + alpha_p^2) (gamma^2 + alpha_q^2)).
            for (int p = 1; p <= s.modes; ++p) {
                ends[p - 1] = s.Alpha(p) / (g2 + s.Alpha(p) * s.Alpha(p));
            }
            const Complex common = (n == 0 ? 1.0 : 2.0) / s.b * kc2 / gamma;
            const std::array<Complex, 2> byParity{common * (1.0 + decay), common * (1.0 - decay)};
            for (int p = 1; p <= s.modes; ++p) {
                for (int q = p; q <= s.modes; q += 2) {
                    const Complex term = byParity[q % 2 == 0 ? 1 : 0] * ends[p - 1] * ends[q - 1];
                    y(q - 1, p - 1) += term;
                    if (q != p) {
                        y(p - 1, q - 1) += term;
                    }
                }
            }
        }
    }
    return terms;
}

// The terms weighted for the slot's offset.
Matrix GuideAdmittance(const Problem& s, const GuideTerms& terms)
{
    Matrix y(s.modes);
    for (int m = 0; m <= s.across; ++m) {
        const double c = WidthAverage(s, m);
        const double weight = (m == 0 ? 1.0 : 2.0) / s.a * c * c;
        if (weight == 0.0) {
            continue;
        }
        for (int p = 0; p < s.modes; ++p) {
            y(p, p) -= weight * terms.local[static_cast<std::size_t>(m * s.modes + p)];
        }
        if (m > s.alongNarrow) {
            continue;
        }
        const Matrix& ends = terms.ends[static_cast<std::size_t>(m)];
        for (int q = 0; q < s.modes; ++q) {
            for (int p = 0; p < s.modes; ++p) {
                y(q, p) -= weight * ends(q, p);
            }
        }
    }
    return y;
}

// The integral of cos(A u + B) over [u0, u1].
double CosIntegral(double A, double B, double u0, double u1)
{
    if (std::fabs(A) < 1e-14) {
        return (u1 - u0) * std::cos(B);
    }
    return (std::sin(A * u1 + B) - std::sin(A * u0 + B)) / A;
}

// The correlations of two sinusoids and of their derivatives at a shift
// zeta: the integrals of f_q(u) f_p(u - zeta) and of f_q'(u) f_p'(u - zeta).
std::array<double, 2> Correlations(const Problem& s, int p, int q, double zeta)
{
    const double u0 = std::max(0.0, zeta);
    const double u1 = std::min(s.L, s.L + zeta);
    if (u1 <= u0) {
        return {0.0, 0.0};
    }
    const double ap = s.Alpha(p);
    const double aq = s.Alpha(q);
    const double difference = CosIntegral(aq - ap, ap * zeta, u0, u1);
    const double sum = CosIntegral(aq + ap, -ap * zeta, u0, u1);
    return {0.5 * (difference - sum), 0.5 * ap * aq * (difference + sum)};
}

constexpr std::array<double, 8> kGaussNodes{
    -0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
    0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
constexpr std::array<double, 8> kGaussWeights{
    0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
    0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

// The half space's Green's function over the ground plane, exp(-jkR) /
// (2 pi R) (the plane's image doubles it), averaged over the slot's width
// at both ends: a kernel in the shift along the slot alone. Its static part,
// which holds the logarithmic singularity, is done in closed form.
Complex WidthKernel(const Problem& s, double zeta)
{
    const double w = s.w;
    const double z = std::max(zeta, 1e-9 * w);
    const double root = std::sqrt(w * w + z * z);
    const double staticPart = (std::asinh(w / z) - (root - z) / w) / (kPi * w);
    Complex dynamic = 0.0;
    for (std::size_t i = 0; i < kGaussNodes.size(); ++i) {
        const double sx = 0.5 * w * (1.0 + kGaussNodes[i]);
        const double r = std::sqrt(sx * sx + z * z);
        const Complex phase = std::exp(Complex(0.0, -s.k * r)) - 1.0;
        dynamic += 0.5 * w * kGaussWeights[i] * (1.0 - sx / w) * phase / r;
    }
    return staticPart + dynamic / (kPi * w);
}

// The half space's admittance matrix for the field on the outer face, less
// 1 / (j omega mu): the reaction k^2 <f_q, K f_p> - <f_q', K f_p'>, as
// integrals over the shift, on panels that close in geometrically on the
// kernel's logarithm at zero shift.
Matrix HalfSpaceAdmittance(const Problem& s)
{
    Matrix y(s.modes);
    // Geometric towards zero shift, then evenly spaced, a panel a sixteenth
    // of the slot's length at most, so that the highest sinusoid is followed.
    std::vector<double> edges{0.0};
    for (int i = 14; i >= 4; --i) {
        edges.push_back(s.L * std::ldexp(1.0, -i));
    }
    for (int i = 2; i <= 16; ++i) {
        edges.push_back(s.L * i / 16.0);
    }
    for (std::size_t e = 1; e < edges.size(); ++e) {
        const double lo = edges[e - 1];
        const double hi = edges[e];
        for (std::size_t i = 0; i < kGaussNodes.size(); ++i) {
            const double zeta = 0.5 * (lo + hi) + 0.5 * (hi - lo) * kGaussNodes[i];
            const Complex kernel = 0.5 * (hi - lo) * kGaussWeights[i] * WidthKernel(s, zeta);
            for (int p = 1; p <= s.modes; ++p) {
                for (int q = p; q <= s.modes; q += 2) {
                    const auto plus = Correlations(s, p, q, zeta);
                    const auto minus = Correlations(s, p, q, -zeta);
                    const double both = s.k * s.k * (plus[0] + minus[0]) - (plus[1] + minus[1]);
                    y(q - 1, p - 1) -= kernel * both;
                    if (q != p) {
                        y(p - 1, q - 1) -= kernel * both;
                    }
                }
            }
        }
    }
    return y;
}

// Gaussian elimination with partial pivoting: the system is a few dozen
// unknowns at most.
Vector Solve(Matrix a, Vector b)
{
    const int n = a.Size();
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row) {
            if (std::abs(a(row, col)) > std::abs(a(pivot, col))) {
                pivot = row;
            }
        }
        a.SwapRows(col, pivot);
        std::swap(b[col], b[pivot]);
        for (int row = col + 1; row < n; ++row) {
            const Complex factor = a(row, col) / a(col, col);
            for (int j = col; j < n; ++j) {
                a(row, j) -= factor * a(col, j);
            }
            b[row] -= factor * b[col];
        }
    }
    Vector x(n);
    for (int i = n - 1; i >= 0; --i) {
        Complex sum = b[i];
        for (int j = i + 1; j < n; ++j) {
            sum -= a(i, j) * x[j];
        }
        x[i] = sum / a(i, i);
    }
    return x;
}

// A mode of the slot's cross-section through the wall, as a line of length
// t: gamma coth(gamma t) and gamma csch(gamma t), which tend to 1 / t at the
// mode's cutoff, where gamma vanishes.
std::array<Complex, 2> WallLine(Complex gamma, double t)
{
    if (std::abs(gamma * t) < 1e-6) {
        const Complex g2t = gamma * gamma * t;
        return {1.0 / t + g2t / 3.0, 1.0 / t - g2t / 6.0};
    }
    const Complex e = std::exp(-2.0 * gamma * t);
    return {gamma * (1.0 + e) / (1.0 - e), gamma * 2.0 * std::exp(-gamma * t) / (1.0 - e)};
}

Problem ProblemOf(const Guide& guide, const Cut& cut, double frequencyMHz, const Accuracy& accuracy)
{
    Problem s{guide.wideMm,
              guide.narrowMm,
              cut.lengthMm,
              cut.widthMm,
              cut.wallMm,
              guide.wideMm / 2.0 + cut.offsetMm,
              2.0 * kPi * frequencyMHz / kLightMmPerMicrosecond,
              accuracy.slotModes,
              accuracy.modesAcross,
              accuracy.modesAlongNarrow};
    if (s.across <= 0) {
        s.across = static_cast<int>(std::min(40.0 * s.a / s.w, 20000.0));
    }
    return s;
}

} // namespace

namespace {

// The response once the half space's matrix, which the offset leaves alone,
// and the guide's terms are known.
Response RespondWith(const Problem& s, const GuideTerms& terms, const Matrix& outside)
{
    const int modes = s.modes;
    const Matrix inside = GuideAdmittance(s, terms);

    // The aperture fields of both faces, coupled through the wall: each
    // sinusoid is a mode of the slot's own cross-section, a line of length t.
    Matrix system(2 * modes);
    for (int q = 0; q < modes; ++q) {
        for (int p = 0; p < modes; ++p) {
            system(q, p) = inside(q, p);
            system(modes + q, modes + p) = outside(q, p);
        }
        const double alpha = s.Alpha(q + 1);
        const Complex gamma = Propagation(alpha * alpha, s.k);
        const auto [self, mutual] = WallLine(gamma, s.t);
        const double scale = s.L / (2.0 * s.w);
        system(q, q) += scale * self;
        system(modes + q, modes + q) += scale * self;
        system(q, modes + q) -= scale * mutual;
        system(modes + q, q) -= scale * mutual;
    }

    // The TE10 wave, arriving from z < 0, meets the shorted aperture; the
    // wave the aperture field sends back is read at the slot's centre.
    const double kc2 = std::pow(kPi / s.a, 2.0);
    const Complex gamma10 = Propagation(kc2, s.k);
    const double c1 = WidthAverage(s, 1);
    const Complex centre = std::exp(gamma10 * (s.L / 2.0));
    Vector drive(2 * modes);
    for (int q = 0; q < modes; ++q) {
        drive[q] = -kc2 * c1 * centre * EndIntegral(s, q + 1, gamma10);
    }
    const Vector field = Solve(system, drive);
    Complex back = 0.0;
    for (int p = 0; p < modes; ++p) {
        back += field[p] * centre * EndIntegral(s, p + 1, gamma10);
    }
    const Complex reflection = -(2.0 / (s.a * s.b)) * c1 / (2.0 * gamma10) * back;
    Response response{-2.0 * reflection / (1.0 + reflection), {}};
    // The line's voltage at the centre is the incident wave and the reflected one.
    for (int p = 0; p < modes; ++p) {
        response.outerField.push_back(field[modes + p] / (1.0 + reflection));
        response.innerField.push_back(field[p] / (1.0 + reflection));
    }
    return response;
}

} // namespace

Response Respond(const Guide& guide, const Cut& cut, double frequencyMHz, const Accuracy& accuracy)
{
    const Problem s = ProblemOf(guide, cut, frequencyMHz, accuracy);
    return RespondWith(s, GuideTermsOf(s), HalfSpaceAdmittance(s));
}

std::vector<Response> RespondAtOffsets(const Guide& guide, const Cut& cut,
                                       std::span<const double> offsetsMm, double frequencyMHz,
                                       const Accuracy& accuracy)
{
    Problem s = ProblemOf(guide, cut, frequencyMHz, accuracy);
    const GuideTerms terms = GuideTermsOf(s);
    const Matrix outside = HalfSpaceAdmittance(s);
    std::vector<Response> responses;
    responses.reserve(offsetsMm.size());
    for (const double offset : offsetsMm) {
        s.xs = guide.wideMm / 2.0 + offset;
        responses.push_back(RespondWith(s, terms, outside));
    }
    return responses;
}

std::complex<double> Admittance(const Guide& guide, const Cut& cut, double frequencyMHz,
                                const Accuracy& accuracy)
{
    return Respond(guide, cut, frequencyMHz, accuracy).admittance;
}

std::complex<double> RadiatingVoltage(const Response& response)
{
    // The odd sinusoids' broadside moments, 2 L / (p pi), in the first one's.
    std::complex<double> sum = 0.0;
    for (std::size_t p = 1; p <= response.outerField.size(); p += 2) {
        sum += response.outerField[p - 1] / static_cast<double>(p);
    }
    return sum;
}

std::expected<double, std::string> ResonantLengthMm(const Guide& guide, double widthMm,
                                                    double offsetMm, double wallMm,
                                                    double frequencyMHz, const Accuracy& accuracy)
{
    const double lambda = kLightMmPerMicrosecond / frequencyMHz;
    if (!(lambda < 2.0 * guide.wideMm)) {
        return std::unexpected(std::string("the guide does not propagate at this frequency"));
    }
    const auto susceptance = [&](double lengthMm) {
        return Admittance(guide, {lengthMm, widthMm, offsetMm, wallMm}, frequencyMHz, accuracy)
            .imag();
    };
    // Bracket the zero, then close in by the secant and bisection together.
    double lo = 0.44 * lambda;
    double hi = 0.50 * lambda;
    double blo = susceptance(lo);
    double bhi = susceptance(hi);
    while (blo * bhi > 0.0) {
        if (lo <= 0.35 * lambda && hi >= 0.6 * lambda) {
            return std::unexpected(std::string("no length between 0.35 and 0.6 of the "
                                               "free-space wavelength resonates"));
        }
        lo = std::max(0.35 * lambda, lo - 0.03 * lambda);
        hi = std::min(0.6 * lambda, hi + 0.03 * lambda);
        blo = susceptance(lo);
        bhi = susceptance(hi);
    }
    for (int i = 0; i < 60 && hi - lo > 1e-5 * lambda; ++i) {
        double mid = hi - bhi * (hi - lo) / (bhi - blo);
        if (!(mid > lo && mid < hi) || i % 3 == 2) {
            mid = 0.5 * (lo + hi);
        }
        const double bmid = susceptance(mid);
        if (bmid == 0.0) {
            return mid;
        }
        if ((bmid > 0.0) == (blo > 0.0)) {
            lo = mid;
            blo = bmid;
        } else {
            hi = mid;
            bhi = bmid;
        }
    }
    return 0.5 * (lo + hi);
}

} // namespace pelorin::slot
