#include "analysis/pattern.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace pelorin::analysis {
namespace {

double Degrees(double u)
{
    return std::asin(std::clamp(u, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

double SineOf(double degrees)
{
    return std::sin(degrees * std::numbers::pi / 180.0);
}

double Decibels(double ratio)
{
    return ratio > 0.0 ? std::max(kPatternFloorDb, 10.0 * std::log10(ratio)) : kPatternFloorDb;
}

// The grid only brackets a lobe's top; golden sections find it.
double RefineMaximum(const ArrayPattern& pattern, double lo, double hi)
{
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = lo;
    double b = hi;
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double pc = pattern.Power(c);
    double pd = pattern.Power(d);
    while (b - a > 1e-12) {
        if (pc > pd) {
            b = d;
            d = c;
            pd = pc;
            c = b - ratio * (b - a);
            pc = pattern.Power(c);
        } else {
            a = c;
            c = d;
            pc = pd;
            d = a + ratio * (b - a);
            pd = pattern.Power(d);
        }
    }
    return (a + b) / 2.0;
}

struct Grid {
    std::vector<double> power;
    double step;

    double U(std::ptrdiff_t m) const { return -1.0 + step * static_cast<double>(m); }
    std::ptrdiff_t Last() const { return static_cast<std::ptrdiff_t>(power.size()) - 1; }
    double At(std::ptrdiff_t m) const { return power[static_cast<std::size_t>(m)]; }
};

// From the peak's grid point outwards (direction -1 or +1) to the first grid
// point below half the peak, then bisection in angle between it and its
// neighbour nearer the peak. Empty when the pattern stays above half power.
std::optional<double> HalfPowerDeg(const ArrayPattern& pattern, const Grid& grid,
                                   std::ptrdiff_t peak, int direction, double half)
{
    std::ptrdiff_t m = peak;
    while (grid.At(m) >= half) {
        m += direction;
        if (m < 0 || m > grid.Last()) {
            return std::nullopt;
        }
    }
    double in = Degrees(grid.U(m - direction));
    double out = Degrees(grid.U(m));
    while (std::abs(out - in) > kBeamwidthToleranceDeg / 2.0) {
        const double middle = (in + out) / 2.0;
        (pattern.Power(SineOf(middle)) >= half ? in : out) = middle;
    }
    return (in + out) / 2.0;
}

// The grid point of the first minimum from the peak in one direction, or
// empty when the pattern falls all the way to the end of the range.
std::optional<std::ptrdiff_t> FirstMinimum(const Grid& grid, std::ptrdiff_t peak, int direction)
{
    for (std::ptrdiff_t m = peak; m + direction >= 0 && m + direction <= grid.Last();
         m += direction) {
        if (grid.At(m + direction) > grid.At(m)) {
            return m;
        }
    }
    return std::nullopt;
}

// Highest point of the grid in [from, to], refined unless it is an end of
// the range.
double HighestIn(const ArrayPattern& pattern, const Grid& grid, std::ptrdiff_t from,
                 std::ptrdiff_t to)
{
    std::ptrdiff_t best = from;
    for (std::ptrdiff_t m = from; m <= to; ++m) {
        if (grid.At(m) > grid.At(best)) {
            best = m;
        }
    }
    if (best == 0 || best == grid.Last()) {
        return grid.At(best);
    }
    const double u = RefineMaximum(pattern, grid.U(best - 1), grid.U(best + 1));
    return std::max(grid.At(best), pattern.Power(u));
}

std::optional<double> HighestSidelobe(const ArrayPattern& pattern, const Grid& grid,
                                      std::ptrdiff_t peak)
{
    const auto left = FirstMinimum(grid, peak, -1);
    const auto right = FirstMinimum(grid, peak, +1);
    if (!left && !right) {
        return std::nullopt;
    }
    double highest = 0.0;
    if (left && *left > 0) {
        highest = std::max(highest, HighestIn(pattern, grid, 0, *left - 1));
    }
    if (right && *right < grid.Last()) {
        highest = std::max(highest, HighestIn(pattern, grid, *right + 1, grid.Last()));
    }
    return highest;
}

void ListPattern(const ArrayPattern& pattern, PatternFigures& figures)
{
    const int steps = static_cast<int>(std::lround(180.0 / kPatternStepDeg));
    for (int i = 0; i <= steps; ++i) {
        const double deg = -90.0 + kPatternStepDeg * i;
        const double power = pattern.Power(SineOf(deg));
        figures.anglesDeg.push_back(deg);
        figures.relativeDb.push_back(figures.peakPower > 0.0 ? Decibels(power / figures.peakPower)
                                                             : kPatternFloorDb);
    }
}

} // namespace

PatternFigures AnalysePattern(const ArrayPattern& pattern)
{
    const int points = pattern.GridPoints();
    const Grid grid{pattern.PowerOnGrid(points), 2.0 / (points - 1)};
    const auto peak = std::ranges::max_element(grid.power) - grid.power.begin();
    const double peakU = RefineMaximum(pattern, grid.U(std::max<std::ptrdiff_t>(peak - 1, 0)),
                                       grid.U(std::min(peak + 1, grid.Last())));

    PatternFigures figures{};
    figures.peakDeg = Degrees(peakU);
    figures.peakPower = std::max(grid.At(peak), pattern.Power(peakU));
    if (!(figures.peakPower > 0.0)) {
        // Nothing radiates: no beam to measure, and every level is the floor.
        figures.peakDeg = 0.0;
        figures.peakPower = 0.0;
        ListPattern(pattern, figures);
        return figures;
    }
    const double half = figures.peakPower / 2.0;
    const auto low = HalfPowerDeg(pattern, grid, peak, -1, half);
    const auto high = HalfPowerDeg(pattern, grid, peak, +1, half);
    if (low && high) {
        figures.beamwidthDeg = *high - *low;
    }
    if (const auto sidelobe = HighestSidelobe(pattern, grid, peak)) {
        figures.highestSidelobeDb = Decibels(*sidelobe / figures.peakPower);
    }
    ListPattern(pattern, figures);
    return figures;
}

} // namespace pelorin::analysis
