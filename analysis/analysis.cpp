#include "analysis/analysis.h"

#include "analysis/directivity.h"
#include "analysis/guide.h"
#include "analysis/slot_model.h"
#include "analysis/statements.h"
#include "tube/slot_pattern.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace pelorin::analysis {
namespace {

// The tube's two-dimensional solves: a panel at most a 32nd of a
// wavelength and a 14th of the narrow face, ten solves from the axis to
// broadside and 72 directions round the tube for the integrals over it.
// For 8 WR-90 slots, panels down to a fifth of these move the directivity
// by 0.02 dB and the front-to-back by 0.02 dB; more solves or directions,
// by under 0.001 dB.
constexpr double kPanelsAWavelength = 32.0;
constexpr double kPanelsANarrowFace = 14.0;
constexpr int kTubeSolves = 10;
constexpr int kTubeDirections = 72;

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

std::string Millimetres(double mm)
{
    return fmt::format("{:.2f} mm", mm);
}

// The slot model's resonant length at the design frequency for slots of
// this cut, the first slot's offset and the guide.
std::optional<double> ResonantLengthOf(const ArrayModel& model)
{
    const double offset = model.slots.empty() ? 0.0 : std::fabs(model.slots.front().offsetMm);
    const auto resonant = SlotResonantLengthMm(model.wideMm, model.narrowMm, model.cut->widthMm,
                                               model.cut->wallMm, offset, model.designFrequencyMHz);
    return resonant ? std::optional(*resonant) : std::nullopt;
}

// What the tube's pattern takes: its outside and the slots' distance from
// the centreline.
struct TubeFacts {
    tube::TubeSection section;
    double offsetMm;
    int solves;
};

std::string TubePatternStatement(const TubeFacts& tube, bool coupled)
{
    return fmt::format(
        "Pattern: the array factor of {}, each slot's field one sinusoid along its length (its "
        "spectrum at each angle to the tube's axis), times the pattern of a narrow slot on the "
        "outside of an infinite perfectly conducting tube of the guide's outside, {} by {}, from "
        "a two-dimensional moment method across the tube (Burton and Miller's combined equation, "
        "free of the tube's interior resonances) at {} angles from its axis, interpolated "
        "between; every slot's taken at the slots' mean distance from the centreline, {}, "
        "mirrored for the other side. Along the tube the cut, and its sidelobes, lie in the "
        "plane through the tube's axis and the beam's peak, angles from the wall's normal and "
        "positive towards the generator; across it the cut goes all round on the beam's cone, "
        "angles from the slotted face's normal, positive towards the side of a slot offset +; "
        "the field is across the guide's axis, so a vertical guide is horizontally polarised; "
        "left out are the tube's ends and finite length, the end plate, {}the wall's loss and "
        "the slots' width.",
        coupled ? "each slot's field's moment, coupling included" : "the slot excitations",
        Millimetres(tube.section.widthMm), Millimetres(tube.section.heightMm), tube.solves,
        Millimetres(tube.offsetMm), coupled ? "" : "mutual coupling, ");
}

std::string TubeDirectivityStatement()
{
    return "Directivity: 4 pi times the peak radiation intensity over the power through the "
           "whole sphere, the bare tube radiating all round, from the pattern round the tube; it "
           "leaves out what the pattern does: the tube's ends and finite length, the end plate "
           "and anything mounted near the tube. The directivity over a large flat ground plane, "
           "the slots as collinear half-wave slots radiating into the half space in front of it, "
           "is given beside it as the alternative. Gain is the directivity less the mismatch "
           "loss at the design frequency and the walls' loss: each slot's share of the power "
           "travelling once from the slot nearest the feed at the TE10 attenuation of the walls' "
           "metal, the wave the end plate returns left out.";
}

// The statements for this array: as cut, the first names its cut and the
// slot model's resonant length at the design frequency; round the tube, the
// pattern and directivity are the tube's.
std::vector<std::string> StatementsFor(const ArrayModel& model, std::optional<double> resonant,
                                       const std::optional<TubeFacts>& tube)
{
    if (!model.cut) {
        return {kStatements.begin(), kStatements.end()};
    }
    const SlotShape& cut = *model.cut;
    double shortest = LengthOf(model, model.slots.front());
    double longest = shortest;
    for (const SlotSite& slot : model.slots) {
        shortest = std::min(shortest, LengthOf(model, slot));
        longest = std::max(longest, LengthOf(model, slot));
    }
    const bool alike =
        std::ranges::none_of(model.slots, [](const SlotSite& s) { return s.lengthMm.has_value(); });
    std::string caveat =
        alike ? fmt::format("These figures are for the slots as cut: {} long and {} wide through a "
                            "{} wall, each with the slot model's admittance at every frequency",
                            Millimetres(cut.lengthMm), Millimetres(cut.widthMm),
                            Millimetres(cut.wallMm))
              : fmt::format("These figures are for the slots as cut: each its own length, from {} "
                            "to {}, and offset, {} wide through a {} wall, each with the slot "
                            "model's admittance at every frequency",
                            Millimetres(shortest), Millimetres(longest), Millimetres(cut.widthMm),
                            Millimetres(cut.wallMm));
    if (model.coupling) {
        caveat += ", and coupled to every other slot through the half space outside (as dipoles "
                  "couple, by duality, each slot's field one sinusoid)";
    }
    caveat += resonant ? fmt::format("; the slot model finds {} resonant at the design "
                                     "frequency.",
                                     Millimetres(*resonant))
                       : std::string("; the slot model finds no resonant length near it.");
    const std::string pattern =
        tube ? TubePatternStatement(*tube, model.coupling)
             : std::string(model.coupling ? kPatternCoupledStatement : kPatternStatement);
    const std::string directivity =
        tube ? TubeDirectivityStatement() : std::string(kDirectivityStatement);
    if (model.coupling) {
        return {caveat, std::string(kMatchCoupledStatement), pattern, directivity,
                std::string(kToleranceCoupledStatement)};
    }
    return {caveat, std::string(kMatchAsCutStatement), pattern, directivity,
            std::string(kToleranceAsCutStatement)};
}

// The tube's pattern needs its outside: the wall, known with the cut. Its
// slots are taken at their mean distance from the centreline, weighted by
// how strongly each radiates.
std::optional<TubeFacts> TubeOf(const ArrayModel& model, std::span<const Radiator> radiators)
{
    if (!model.cut || !(model.cut->wallMm > 0.0)) {
        return std::nullopt;
    }
    double weighted = 0.0;
    double total = 0.0;
    for (const Radiator& r : radiators) {
        weighted += std::abs(r.excitation) * std::fabs(r.offsetMm);
        total += std::abs(r.excitation);
    }
    const double offset = total > 0.0 ? weighted / total : std::fabs(radiators.front().offsetMm);
    const double wall = model.cut->wallMm;
    return TubeFacts{{model.wideMm + 2.0 * wall, model.narrowMm + 2.0 * wall}, offset, kTubeSolves};
}

tube::SlotPattern PatternOf(const TubeFacts& tube, double freeSpaceWavelengthMm)
{
    const double panel = std::min(freeSpaceWavelengthMm / kPanelsAWavelength,
                                  tube.section.heightMm / kPanelsANarrowFace);
    return {tube.section,
            tube.offsetMm,
            2.0 * std::numbers::pi / freeSpaceWavelengthMm,
            {panel, kTubeSolves, kTubeDirections}};
}

} // namespace

std::optional<tube::SlotPattern> TubePatternOf(const ArrayModel& model,
                                               std::span<const Radiator> radiators,
                                               double freeSpaceWavelengthMm)
{
    const std::optional<TubeFacts> tube = TubeOf(model, radiators);
    if (!tube) {
        return std::nullopt;
    }
    return PatternOf(*tube, freeSpaceWavelengthMm);
}

std::vector<Radiator> Excitations(const ArrayModel& model, const LineSolution& solution)
{
    const std::complex<double> reference = Reference(solution);
    std::vector<Radiator> radiators;
    for (std::size_t n = 0; n < model.slots.size(); ++n) {
        const SlotSite& slot = model.slots[n];
        const double length = model.cut ? LengthOf(model, slot) : 0.0;
        if (!solution.moment.empty()) {
            // Coupled, each slot radiates with its own field's moment.
            radiators.push_back(
                {slot.centreMm, solution.moment[n] / reference, slot.offsetMm, length});
            continue;
        }
        const double side = model.slots[n].offsetMm < 0.0 ? -1.0 : 1.0;
        // A slot's own field is its admittance times the line voltage over
        // its coupling to the guide, sin(pi x / a): for a resonant slot,
        // whose conductance goes as sin^2, that is sqrt(g) V up to a constant.
        const std::complex<double> strength =
            model.cut
                ? solution.admittance[n] /
                      std::fabs(std::sin(std::numbers::pi * model.slots[n].offsetMm / model.wideMm))
                : std::complex<double>(std::sqrt(solution.conductance[n]));
        radiators.push_back({slot.centreMm, side * strength * solution.voltage[n] / reference,
                             slot.offsetMm, length});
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
    const PatternFigures flat = AnalysePattern(pattern);
    analysis.directivityGroundPlaneDbi = DirectivityDbi(pattern, flat.peakPower);
    const std::optional<TubeFacts> tube = TubeOf(model, radiators);
    if (tube) {
        const tube::SlotPattern round = PatternOf(*tube, guide->freeSpaceWavelengthMm);
        TubeBeam beam = AnalyseTubeBeam(radiators, guide->freeSpaceWavelengthMm, round);
        analysis.pattern = std::move(beam.along);
        analysis.directivityDbi = beam.directivityDbi;
        analysis.tubeCut = std::move(beam.across);
        analysis.tubePlaneDeg = beam.phiRad * 180.0 / std::numbers::pi;
        analysis.tubeOffsetMm = tube->offsetMm;
    } else {
        analysis.pattern = flat;
        analysis.directivityDbi = analysis.directivityGroundPlaneDbi;
    }
    if (analysis.directivityDbi) {
        analysis.gain =
            GainOf(model, solution, *analysis.directivityDbi, options.conductivitySPerM);
    }
    analysis.slots = SlotsOf(solution);
    double strongest = 0.0;
    for (const Radiator& r : radiators) {
        strongest = std::max(strongest, std::abs(r.excitation));
    }
    for (const Radiator& r : radiators) {
        analysis.excitations.push_back(r.excitation / strongest);
    }
    analysis.tolerance = *tolerance;
    analysis.systematic = AnalyseSystematic(model, options.tolerance.toleranceMm, line);
    if (model.cut) {
        analysis.resonantLengthMm = ResonantLengthOf(model);
    }
    analysis.statements = StatementsFor(model, analysis.resonantLengthMm, tube);
    return analysis;
}

} // namespace pelorin::analysis
