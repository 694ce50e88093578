#include "analysis/tolerance.h"

#include "analysis/array_factor.h"
#include "analysis/even_pattern.h"
#include "analysis/line.h"
#include "analysis/match.h"
#include "analysis/slot_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace pelorin::analysis {
namespace {

// Uniform in [-t, t) from the top 53 bits of one raw draw.
double Uniform(std::mt19937_64& engine, double t)
{
    const double unit = static_cast<double>(engine() >> 11) * 0x1.0p-53;
    return t * (2.0 * unit - 1.0);
}

// For slots as cut, each slot's admittance at the design frequency from the
// slot model, and how it moves with each error alone: a parabola through
// the model's values at the error's extremes, +-t, which holds the fall of
// the conductance either side of resonance that a straight line would miss.
// The errors' cross terms are left out: second order in two small errors.
enum Error : std::size_t { kOffset, kLength, kWidth, kErrors };

struct Parabola {
    std::complex<double> slope;
    std::complex<double> halfCurvature;

    std::complex<double> At(double e) const { return e * (slope + e * halfCurvature); }
};

struct CutSlot {
    std::complex<double> admittance;
    std::array<Parabola, kErrors> moves; // the offset's outwards
    // Coupled: the slot's field's moment over the current it draws over
    // sin(pi x / a), as the prediction's pattern has it nominally.
    std::complex<double> radiates = 1.0;
};

using CutSlots = std::vector<CutSlot>;

CutSlots CutSlotsOf(const ArrayModel& model, double toleranceMm)
{
    const double h = std::max(toleranceMm, 0.005); // no narrower than the model resolves
    const SlotShape& cut = *model.cut;
    const auto at = [&](double offset, double length, double width) {
        return SlotAdmittance(model.wideMm, model.narrowMm, {length, width, cut.wallMm}, offset,
                              model.designFrequencyMHz);
    };
    // A uniform array asks for one slot only, a symmetric taper for half.
    std::map<std::pair<double, double>, CutSlot> byCut;
    CutSlots slots;
    for (const SlotSite& site : model.slots) {
        const double x = std::abs(site.offsetMm);
        const double length = LengthOf(model, site);
        auto found = byCut.find({x, length});
        if (found == byCut.end()) {
            // The offset's moves with the slot as it is, at once: the model's
            // costly part does not depend on the offset.
            const std::array<double, 3> offsets{x, x + h, x - h};
            const std::vector<std::complex<double>> shifted = SlotAdmittancesAtOffsets(
                model.wideMm, model.narrowMm, {length, cut.widthMm, cut.wallMm}, offsets,
                model.designFrequencyMHz);
            CutSlot slot{shifted[0], {}};
            for (std::size_t error = 0; error < kErrors; ++error) {
                std::array<double, kErrors> plus{x, length, cut.widthMm};
                std::array<double, kErrors> minus = plus;
                plus[error] += h;
                minus[error] -= h;
                const auto up = error == kOffset ? shifted[1] : at(plus[0], plus[1], plus[2]);
                const auto down = error == kOffset ? shifted[2] : at(minus[0], minus[1], minus[2]);
                slot.moves[error] = {(up - down) / (2.0 * h),
                                     (up - 2.0 * slot.admittance + down) / (2.0 * h * h)};
            }
            found = byCut.emplace(std::pair{x, length}, slot).first;
        }
        slots.push_back(found->second);
    }
    if (model.coupling) {
        // Each slot's neighbours' share, as it is nominally.
        const auto nominal = SolveLine(LineOf(model), model.designFrequencyMHz);
        for (std::size_t n = 0; nominal && n < slots.size(); ++n) {
            const std::complex<double> drawn =
                nominal->admittance[n] * nominal->voltage[n] /
                std::sin(std::numbers::pi * model.slots[n].offsetMm / model.wideMm);
            if (std::abs(drawn) > 0.0) {
                slots[n].radiates = nominal->moment[n] / drawn;
            }
            const std::complex<double> share = nominal->admittance[n] / slots[n].admittance;
            slots[n].admittance *= share;
            for (Parabola& move : slots[n].moves) {
                move.slope *= share;
                move.halfCurvature *= share;
            }
        }
    }
    return slots;
}

// sin^2 of the slot's offset angle moved by errorMm, over its own.
double OffsetScale(double offsetMm, double errorMm, double wideMm)
{
    return OffsetSineSquared(std::abs(offsetMm) + errorMm, wideMm) /
           OffsetSineSquared(offsetMm, wideMm);
}

double ReflectionWithOffsetError(const ArrayModel& model, const GuideAtFrequency& guide,
                                 const CutSlots* cut, double errorMm)
{
    std::vector<double> gaps;
    std::vector<double> sines;
    std::vector<std::complex<double>> admittances;
    double previous = 0.0;
    for (std::size_t n = 0; n < model.slots.size(); ++n) {
        const SlotSite& slot = model.slots[n];
        gaps.push_back(slot.centreMm - previous);
        sines.push_back(OffsetSineSquared(std::abs(slot.offsetMm) + errorMm, model.wideMm));
        if (cut != nullptr) {
            admittances.push_back((*cut)[n].admittance *
                                  OffsetScale(slot.offsetMm, errorMm, model.wideMm));
        }
        previous = slot.centreMm;
    }
    const LineState end =
        cut != nullptr
            ? CarryFromShort(gaps, admittances, guide.phaseConstantPerMm)
            : CarryFromShort(gaps, sines, guide.conductanceFactor, guide.phaseConstantPerMm);
    return std::abs(Reflection(end));
}

// The error, from 0 towards `limit`, at which the reflection first reaches
// `target`: stepped out, then bisected.
std::optional<double> ErrorReaching(const ArrayModel& model, const GuideAtFrequency& guide,
                                    const CutSlots* cut, double limit, double target)
{
    const double step = model.wideMm / 400.0;
    const auto reaches = [&](double e) {
        return ReflectionWithOffsetError(model, guide, cut, e) >= target;
    };
    if (reaches(0.0)) {
        return std::nullopt;
    }
    double in = 0.0;
    while (in != limit) {
        const double next = limit > 0 ? std::min(in + step, limit) : std::max(in - step, limit);
        if (reaches(next)) {
            double out = next;
            while (std::abs(out - in) > 1e-6) {
                const double middle = (in + out) / 2.0;
                (reaches(middle) ? out : in) = middle;
            }
            return (in + out) / 2.0;
        }
        in = next;
    }
    return std::nullopt;
}

struct Spread {
    double median;
    double percentile95;
    double worst;
};

Spread SpreadOf(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    // Nearest rank: the smallest value with at least 95 % of the runs at or below it.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    return {median, values[std::max<std::size_t>(rank, 1) - 1], values.back()};
}

// exp(j angle). Machining errors turn the phases by small angles, where a
// short series is exact to rounding (its first dropped term is below 1e-17)
// and much cheaper than a sine and a cosine.
std::complex<double> Rotation(double angle)
{
    if (std::abs(angle) > 0.05) {
        return std::polar(1.0, angle);
    }
    const double a2 = angle * angle;
    const double cosine =
        1.0 + a2 * (-1.0 / 2 + a2 * (1.0 / 24 + a2 * (-1.0 / 720 + a2 * (1.0 / 40320))));
    const double sine = angle * (1.0 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040))));
    return {cosine, sine};
}

// The nominal slots as phasors, which each run turns by its errors:
// exp(j pi' |x| / a) and exp(j beta * gap).
struct Nominal {
    std::vector<std::complex<double>> offset;
    std::vector<std::complex<double>> section;
    std::vector<double> coupling; // sin(pi x / a), signed by the slot's side
};

Nominal NominalOf(const ArrayModel& model, const GuideAtFrequency& guide)
{
    Nominal nominal;
    double previous = 0.0;
    for (const SlotSite& slot : model.slots) {
        nominal.offset.push_back(
            std::polar(1.0, PiApprox * std::abs(slot.offsetMm) / model.wideMm));
        nominal.section.push_back(
            std::polar(1.0, guide.phaseConstantPerMm * (slot.centreMm - previous)));
        nominal.coupling.push_back(std::sin(std::numbers::pi * slot.offsetMm / model.wideMm));
        previous = slot.centreMm;
    }
    return nominal;
}

// One run of slots as cut: each slot's offset, centre, length and width
// errors drawn in that order.
double RunOnceAsCut(const Nominal& nominal, const CutSlots& cut, const GuideAtFrequency& guide,
                    double t, std::mt19937_64& engine, std::vector<Radiator>* radiators = nullptr)
{
    LineState s{0.0, 1.0};
    std::complex<double> previousShift = 1.0; // the end plate stays put
    for (std::size_t k = 0; k < nominal.offset.size(); ++k) {
        const double e = Uniform(engine, t);
        const double ePrime = Uniform(engine, t);
        const double eLength = Uniform(engine, t);
        const double eWidth = Uniform(engine, t);
        const CutSlot& slot = cut[k];
        const std::complex<double> y = slot.admittance + slot.moves[kOffset].At(e) +
                                       slot.moves[kLength].At(eLength) +
                                       slot.moves[kWidth].At(eWidth);
        const std::complex<double> shift = Rotation(guide.phaseConstantPerMm * ePrime);
        const std::complex<double> section = nominal.section[k] * shift * std::conj(previousShift);
        previousShift = shift;
        Advance(s, section.real(), section.imag(), y);
        if (radiators != nullptr) {
            // As the prediction's own: the admittance times the line's voltage
            // over the slot's coupling to the guide, sin(pi x / a), signed by
            // side; coupled, scaled to the field's moment.
            (*radiators)[k].excitation = slot.radiates * y * s.voltage / nominal.coupling[k];
        }
        if (NeedsRescale(s)) {
            s.voltage /= kRescaleAbove;
            s.current /= kRescaleAbove;
            for (std::size_t m = 0; radiators != nullptr && m <= k; ++m) {
                (*radiators)[m].excitation /= kRescaleAbove;
            }
        }
    }
    return Vswr(std::abs(Reflection(s)));
}

double RunOnce(const Nominal& nominal, const ArrayModel& model, const GuideAtFrequency& guide,
               double t, std::mt19937_64& engine)
{
    const double offsetTurn = PiApprox / model.wideMm;
    LineState s{0.0, 1.0};
    std::complex<double> previousShift = 1.0; // the end plate stays put
    for (std::size_t k = 0; k < nominal.offset.size(); ++k) {
        const double e = Uniform(engine, t);
        const double ePrime = Uniform(engine, t);
        // sin(theta + d) and exp(j (beta gap + shift - previous shift)), in
        // real arithmetic: the complex operators' checks for infinities
        // would cost more than the arithmetic itself.
        const std::complex<double> turn = Rotation(offsetTurn * e);
        const std::complex<double> x = nominal.offset[k];
        const double sine = x.imag() * turn.real() + x.real() * turn.imag();
        const std::complex<double> shift = Rotation(guide.phaseConstantPerMm * ePrime);
        const double dc = shift.real() * previousShift.real() + shift.imag() * previousShift.imag();
        const double ds = shift.imag() * previousShift.real() - shift.real() * previousShift.imag();
        const std::complex<double> g = nominal.section[k];
        previousShift = shift;
        Advance(s, g.real() * dc - g.imag() * ds, g.imag() * dc + g.real() * ds,
                guide.conductanceFactor * sine * sine);
        if (NeedsRescale(s)) {
            s.voltage /= kRescaleAbove;
            s.current /= kRescaleAbove;
        }
    }
    return Vswr(std::abs(Reflection(s)));
}

// The nominal pattern's main lobe, between its first minima either side of
// the peak, in u = sin(psi), on the grid the runs' sidelobes are read on.
struct MainLobe {
    int first;
    int last;
};

MainLobe MainLobeOf(const std::vector<double>& power)
{
    const auto peak = static_cast<int>(std::ranges::max_element(power) - power.begin());
    int first = peak;
    while (first > 0 &&
           power[static_cast<std::size_t>(first - 1)] < power[static_cast<std::size_t>(first)]) {
        --first;
    }
    int last = peak;
    const auto end = static_cast<int>(power.size()) - 1;
    while (last < end &&
           power[static_cast<std::size_t>(last + 1)] < power[static_cast<std::size_t>(last)]) {
        ++last;
    }
    return {first, last};
}

// The highest lobe outside the main lobe, in dB below the main lobe's peak.
double HighestSidelobeDb(const std::vector<double>& power, const MainLobe& lobe)
{
    double main = 0.0;
    double side = 0.0;
    for (std::size_t i = 0; i < power.size(); ++i) {
        const bool inMain = static_cast<int>(i) > lobe.first && static_cast<int>(i) < lobe.last;
        (inMain ? main : side) = std::max(inMain ? main : side, power[i]);
    }
    return 10.0 * std::log10(std::max(side, 1e-30) / std::max(main, 1e-300));
}

struct Runs {
    std::vector<double> vswr;
    std::vector<double> sidelobeDb;
};

// Each run's power pattern on one grid in u. Slots evenly spaced, as every
// laid-out array's are, take one FFT a run with 32 points a lobe, which
// finds each lobe's peak within a hundredth of a dB; others the pattern's
// own grid of sixteen points a lobe, a few hundredths.
class RunPattern {
public:
    RunPattern(const std::vector<Radiator>& radiators, double freeSpaceWavelengthMm)
        : wavelengthMm_(freeSpaceWavelengthMm)
    {
        std::vector<double> centres;
        for (const Radiator& r : radiators) {
            centres.push_back(r.centreMm);
        }
        even_ = EvenPattern::For(centres, freeSpaceWavelengthMm, 32);
        if (even_) {
            for (const double u : even_->U()) {
                element_.push_back(SlotElementPower(u));
            }
            return;
        }
        const double aperture = centres.back() - centres.front();
        points_ = 1 + 2 * 16 * (1 + static_cast<int>(aperture / freeSpaceWavelengthMm));
    }

    const std::vector<double>& PowerOf(const std::vector<Radiator>& radiators)
    {
        if (!even_) {
            power_ = ArrayPattern(radiators, wavelengthMm_).PowerOnGrid(points_);
            return power_;
        }
        excitations_.clear();
        for (const Radiator& r : radiators) {
            excitations_.push_back(r.excitation);
        }
        even_->ArrayFactorPower(excitations_, power_);
        for (std::size_t i = 0; i < power_.size(); ++i) {
            power_[i] *= element_[i];
        }
        return power_;
    }

private:
    double wavelengthMm_;
    std::optional<EvenPattern> even_;
    std::vector<double> element_;
    int points_ = 0;
    std::vector<std::complex<double>> excitations_;
    std::vector<double> power_;
};

Runs RunMonteCarlo(const ArrayModel& model, const GuideAtFrequency& guide, const CutSlots* cut,
                   const ToleranceOptions& options)
{
    std::mt19937_64 engine(options.seed);
    const Nominal nominal = NominalOf(model, guide);
    Runs runs;
    runs.vswr.reserve(static_cast<std::size_t>(options.runs));
    const bool sidelobes = options.sidelobes && cut != nullptr;
    std::vector<Radiator> radiators;
    for (const SlotSite& slot : model.slots) {
        radiators.push_back({slot.centreMm, 0.0});
    }
    std::optional<RunPattern> grid;
    std::optional<MainLobe> lobe;
    if (sidelobes) {
        grid.emplace(radiators, guide.freeSpaceWavelengthMm);
        std::vector<Radiator> ideal = radiators;
        RunOnceAsCut(nominal, *cut, guide, 0.0, engine, &ideal);
        engine.seed(options.seed); // the nominal run draws errors of zero, but draws
        lobe = MainLobeOf(grid->PowerOf(ideal));
    }
    for (int run = 0; run < options.runs; ++run) {
        const bool withLobes = sidelobes && run < kMostSidelobeRuns;
        runs.vswr.push_back(cut != nullptr
                                ? RunOnceAsCut(nominal, *cut, guide, options.toleranceMm, engine,
                                               withLobes ? &radiators : nullptr)
                                : RunOnce(nominal, model, guide, options.toleranceMm, engine));
        if (withLobes) {
            runs.sidelobeDb.push_back(HighestSidelobeDb(grid->PowerOf(radiators), *lobe));
        }
    }
    return runs;
}

} // namespace

bool ToleranceFits(const ArrayModel& model, double t)
{
    if (!std::isfinite(t) || t < 0.0) {
        return false;
    }
    double previous = 0.0;
    double previousMove = 0.0; // the end plate stays put
    for (const SlotSite& slot : model.slots) {
        if (slot.centreMm - t <= previous + previousMove ||
            std::abs(slot.offsetMm) + t > model.wideMm / 2.0) {
            return false;
        }
        previous = slot.centreMm;
        previousMove = t;
    }
    return true;
}

double VswrWithOffsetError(const ArrayModel& model, const GuideAtFrequency& guide, double errorMm)
{
    return Vswr(ReflectionWithOffsetError(model, guide, nullptr, errorMm));
}

Result<ToleranceFigures> AnalyseTolerance(const ArrayModel& model, const GuideAtFrequency& guide,
                                          const ToleranceOptions& options)
{
    if (!ToleranceFits(model, options.toleranceMm)) {
        return std::unexpected(AnalysisError{AnalysisFailure::BadTolerance, {}});
    }
    if (options.runs < 1 || options.runs > kMostRuns) {
        return std::unexpected(AnalysisError{AnalysisFailure::BadRunCount, {}});
    }
    std::optional<CutSlots> cut;
    if (model.cut) {
        cut = CutSlotsOf(model, options.toleranceMm);
    }
    const CutSlots* asCut = cut ? &*cut : nullptr;
    const Runs runs = RunMonteCarlo(model, guide, asCut, options);
    const Spread spread = SpreadOf(runs.vswr);
    double nearest = model.wideMm / 2.0;
    double farthest = 0.0;
    for (const SlotSite& slot : model.slots) {
        nearest = std::min(nearest, std::abs(slot.offsetMm));
        farthest = std::max(farthest, std::abs(slot.offsetMm));
    }
    const double target = ReflectionForVswr(1.5);
    ToleranceFigures figures{
        options.toleranceMm,
        options.runs,
        options.seed,
        spread.median,
        spread.percentile95,
        spread.worst,
        ErrorReaching(model, guide, asCut, -nearest, target),
        ErrorReaching(model, guide, asCut, model.wideMm / 2.0 - farthest, target)};
    if (!runs.sidelobeDb.empty()) {
        const Spread lobes = SpreadOf(runs.sidelobeDb);
        figures.sidelobes = SidelobeSpread{static_cast<int>(runs.sidelobeDb.size()), lobes.median,
                                           lobes.percentile95};
    }
    return figures;
}

} // namespace pelorin::analysis
