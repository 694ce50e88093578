#include "analysis/analysis.h"

#include "analysis/directivity.h"
#include "analysis/guide.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace pelorin::analysis {
namespace {

// Voltages relative to the slot nearest the generator. Its voltage is only
// zero for a layout with a voltage null there, never for a designed array;
// then the incident wave stays the reference rather than divide by zero.
std::complex<double> Reference(const LineSolution& solution)
{
    const std::complex<double> last = solution.voltage.back();
    return std::abs(last) > 0.0 ? last : std::complex<double>(1.0);
}

// In (-180, 180], and never -0, which a report would print with its sign.
double PhaseDeg(std::complex<double> v)
{
    const double deg = std::arg(v) * 180.0 / std::numbers::pi + 0.0;
    return deg <= -180.0 ? 180.0 : deg;
}

std::vector<SlotFigures> SlotsOf(const LineSolution& solution)
{
    const std::complex<double> reference = Reference(solution);
    std::vector<SlotFigures> slots;
    for (std::size_t n = 0; n < solution.voltage.size(); ++n) {
        const std::complex<double> v = solution.voltage[n] / reference;
        slots.push_back(
            {static_cast<int>(n + 1), solution.conductance[n], std::abs(v), PhaseDeg(v)});
    }
    return slots;
}

} // namespace

std::vector<Radiator> Excitations(const ArrayModel& model, const LineSolution& solution)
{
    const std::complex<double> reference = Reference(solution);
    std::vector<Radiator> radiators;
    for (std::size_t n = 0; n < model.slots.size(); ++n) {
        const double side = model.slots[n].offsetMm < 0.0 ? -1.0 : 1.0;
        radiators.push_back({model.slots[n].centreMm, side * std::sqrt(solution.conductance[n]) *
                                                          solution.voltage[n] / reference});
    }
    return radiators;
}

Result<Analysis> Analyse(const ArrayModel& model, const AnalysisOptions& options)
{
    if (auto valid = CheckModel(model); !valid) {
        return std::unexpected(valid.error());
    }
    const double f0 = model.designFrequencyMHz;
    const auto guide = GuideAt(model.wideMm, model.narrowMm, f0);
    if (!guide) {
        return std::unexpected(AnalysisError{AnalysisFailure::DesignNotComputable, guide.error()});
    }
    auto tolerance = AnalyseTolerance(model, *guide, options.tolerance);
    if (!tolerance) {
        return std::unexpected(tolerance.error());
    }
    const GuideLine line = LineOf(model);
    // The guide computed at f0 above, so the line can be solved there too.
    const LineSolution solution = *SolveLine(line, f0);
    const std::vector<Radiator> radiators = Excitations(model, solution);
    const ArrayPattern pattern(radiators, guide->freeSpaceWavelengthMm);

    Analysis analysis;
    analysis.design = solution.match;
    const std::vector<double> sweep =
        options.sweepMHz.empty() ? DefaultSweep(f0) : options.sweepMHz;
    analysis.sweep = SweepMatch(line, sweep);
    analysis.vswrBelow2 = FindBand(line, f0, 2.0);
    analysis.vswrBelow1_5 = FindBand(line, f0, 1.5);
    analysis.pattern = AnalysePattern(pattern);
    analysis.directivityDbi = DirectivityDbi(pattern, analysis.pattern.peakPower);
    analysis.slots = SlotsOf(solution);
    analysis.tolerance = *tolerance;
    return analysis;
}

} // namespace pelorin::analysis
