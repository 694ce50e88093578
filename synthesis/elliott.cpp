#include "synthesis/elliott.h"

#include "slot/coupling.h"
#include "slot/guide_coupling.h"
#include "slot/response_grid.h"
#include "slot/shaped_coupling.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>

namespace pelorin::synthesis {
namespace {

using Complex = std::complex<double>;

struct Geometry {
    double offsetMm; // unsigned
    double lengthMm;
};

// Everything a pass needs: the goal, the slot model's grid and the TE10
// wave's constant of the drive reaction, kc^2 a b gamma10.
struct Problem {
    const Goal& goal;
    slot::ResponseGrid grid;
    Complex driveConstant;
};

Complex DriveConstant(const Goal& goal)
{
    // The drive reaction is -(y / 2) times this: see slot::DriveReaction.
    return slot::DriveReaction(goal.guide, -2.0, goal.frequencyMHz);
}

// The length at which a slot of this offset resonates alone, by Newton's
// method on the grid.
double ResonantLength(const slot::ResponseGrid& grid, double offsetMm, double startMm)
{
    double l = startMm;
    constexpr double kStep = 1e-4;
    for (int i = 0; i < 40; ++i) {
        const double b = grid.At(offsetMm, l).admittance.imag();
        const double slope = (grid.At(offsetMm, l + kStep).admittance.imag() - b) / kStep;
        const double move = std::clamp(-b / slope, -0.5, 0.5);
        l += move;
        if (std::fabs(move) < 1e-9) {
            break;
        }
    }
    return l;
}

double ResonantConductance(const slot::ResponseGrid& grid, double offsetMm, double startMm)
{
    return grid.At(offsetMm, ResonantLength(grid, offsetMm, startMm)).admittance.real();
}

// Each slot alone: conductances in proportion to the voltages squared,
// summing to 1, each at the offset whose resonant conductance it is.
std::expected<std::vector<Geometry>, Refusal> Uncoupled(const Problem& p)
{
    const auto& t = p.goal.voltages;
    double total = 0.0;
    for (const double v : t) {
        total += v * v;
    }
    const double mid = 0.5 * (p.grid.Lengths().lo + p.grid.Lengths().hi);
    const double lo = p.grid.Offsets().lo;
    const double hi = p.grid.Offsets().hi;
    const double largest = ResonantConductance(p.grid, hi, mid);
    std::vector<Geometry> slots;
    for (std::size_t n = 0; n < t.size(); ++n) {
        const double g = t[n] * t[n] / total;
        if (g > largest) {
            return std::unexpected(Refusal{
                Refusal::Kind::ConductanceTooLarge,
                fmt::format("slot {} would need a conductance of {:.3f} of the guide's, beyond "
                            "the {:.3f} of the largest offset that fits, {:.2f} mm",
                            n + 1, g, largest, hi),
                static_cast<int>(n + 1)});
        }
        double a = lo;
        double b = hi;
        for (int i = 0; i < 60 && b - a > 1e-7; ++i) {
            const double x = 0.5 * (a + b);
            (ResonantConductance(p.grid, x, mid) < g ? a : b) = x;
        }
        const double x = 0.5 * (a + b);
        slots.push_back({x, ResonantLength(p.grid, x, mid)});
    }
    return slots;
}

slot::Site SiteOf(const Goal& goal, std::size_t n, const Geometry& g)
{
    return {goal.centresMm[n], goal.sides[n] * g.offsetMm, g.lengthMm};
}

// Each slot's fields per unit line voltage, as the slot model finds them for
// the wave from the feed, over its radiating voltage v: what a unit of the
// sinusoid amplitude asked of it brings to each face.
struct Faces {
    slot::SlotField inner;
    slot::SlotField outer;
};

std::vector<Faces> FieldsOf(const Problem& p, const std::vector<Geometry>& slots)
{
    std::vector<Faces> fields;
    for (std::size_t n = 0; n < slots.size(); ++n) {
        const slot::Site site = SiteOf(p.goal, n, slots[n]);
        const slot::Response r = slot::Respond(
            p.goal.guide, {site.lengthMm, p.goal.widthMm, site.offsetMm, p.goal.wallMm},
            p.goal.frequencyMHz);
        Faces faces{{site, slot::Reversed(r.innerField)}, {site, slot::Reversed(r.outerField)}};
        const Complex v = slot::RadiatingVoltage(r);
        for (auto* face : {&faces.inner, &faces.outer}) {
            for (Complex& e : face->sinusoids) {
                e /= v;
            }
        }
        fields.push_back(std::move(faces));
    }
    return fields;
}

// What each slot's neighbours add, weighted by the sinusoid amplitudes asked
// of them, the moments t over the lengths: sum over m of R_nm t_m / L_m.
// Slot n's own amplitude, t_n / L_n, divides it where it is used, so that
// the slot's own length is followed there. Through the half space R is
// between single sinusoids, or the slot model's fields; inside the guide,
// between the fields the slot model finds there, through every mode but
// TE10, which the line carries, and to each slot's own image in the end
// plate.
std::vector<Complex> Neighbourhood(const Problem& p, const std::vector<Geometry>& slots)
{
    const std::size_t count = slots.size();
    std::vector<Complex> sums(count, 0.0);
    if (!p.goal.coupling) {
        return sums;
    }
    const auto& t = p.goal.voltages;
    const double f = p.goal.frequencyMHz;
    const bool inside = p.goal.guideModes;
    const bool shaped = p.goal.slotFields;
    const auto fields = inside || shaped ? FieldsOf(p, slots) : std::vector<Faces>{};
    for (std::size_t n = 0; n < count; ++n) {
        if (inside) {
            sums[n] += slot::EndPlateReaction(p.goal.guide, p.goal.widthMm, fields[n].inner, f) *
                       t[n] / slots[n].lengthMm;
        }
        for (std::size_t m = n + 1; m < count; ++m) {
            Complex r = shaped ? slot::HalfSpaceFieldReaction(fields[n].outer, fields[m].outer, f)
                               : slot::HalfSpaceReaction(SiteOf(p.goal, n, slots[n]),
                                                         SiteOf(p.goal, m, slots[m]), f);
            if (inside) {
                r += slot::GuideReaction(p.goal.guide, p.goal.widthMm, fields[n].inner,
                                         fields[m].inner, f);
            }
            sums[n] += r * t[m] / slots[m].lengthMm;
            sums[m] += r * t[n] / slots[n].lengthMm;
        }
    }
    return sums;
}

struct Active {
    Complex admittance;  // y / (1 + MC)
    double voltageRatio; // |v L / y|: the slot's moment per unit active admittance
};

// A slot's active admittance among its neighbours: its own admittance y over
// 1 + MC, MC = (v^2 / D) times the neighbourhood, D = -(y / 2) kc^2 a b gamma.
Active ActiveAt(const Problem& p, std::size_t n, const Geometry& g, Complex neighbourhood)
{
    const auto point = p.grid.At(p.goal.sides[n] * g.offsetMm, g.lengthMm);
    const Complex drive = -(point.admittance / 2.0) * p.driveConstant;
    const double amplitude = p.goal.voltages[n] / g.lengthMm;
    const Complex coupling = point.voltage * point.voltage * neighbourhood / (amplitude * drive);
    const Complex corrected = p.goal.corrections.empty() ? 1.0 : p.goal.corrections[n];
    return {corrected * point.admittance / (1.0 + coupling),
            std::abs(point.voltage * g.lengthMm / point.admittance)};
}

// Newton's method in offset and length for one slot: its active admittance
// real and equal to scale * t_n / |v / y|.
Geometry Solve(const Problem& p, std::size_t n, Geometry g, Complex neighbourhood, double scale)
{
    const double t = p.goal.voltages[n];
    const auto residual = [&](const Geometry& at) {
        const Active a = ActiveAt(p, n, at, neighbourhood);
        return std::array<double, 2>{a.admittance.real() - scale * t / a.voltageRatio,
                                     a.admittance.imag()};
    };
    constexpr double kStep = 1e-5;
    for (int i = 0; i < 30; ++i) {
        const auto f = residual(g);
        const auto fx = residual({g.offsetMm + kStep, g.lengthMm});
        const auto fl = residual({g.offsetMm, g.lengthMm + kStep});
        const double j11 = (fx[0] - f[0]) / kStep;
        const double j12 = (fl[0] - f[0]) / kStep;
        const double j21 = (fx[1] - f[1]) / kStep;
        const double j22 = (fl[1] - f[1]) / kStep;
        const double det = j11 * j22 - j12 * j21;
        if (det == 0.0) {
            break;
        }
        const double dx = std::clamp((-f[0] * j22 + f[1] * j12) / det, -0.5, 0.5);
        const double dl = std::clamp((-f[1] * j11 + f[0] * j21) / det, -0.3, 0.3);
        g.offsetMm = std::clamp(g.offsetMm + dx, p.grid.Offsets().lo, p.grid.Offsets().hi);
        g.lengthMm = std::clamp(g.lengthMm + dl, p.grid.Lengths().lo, p.grid.Lengths().hi);
        if (std::fabs(dx) < 1e-10 && std::fabs(dl) < 1e-10) {
            break;
        }
    }
    return g;
}

struct Pass {
    std::vector<Geometry> slots;
    double scale;
};

// Every slot solved among neighbours as they stand, at the scale that makes
// the active admittances sum to 1: the secant on the scale, whose square
// the sum nearly follows.
Pass MatchedPass(const Problem& p, const std::vector<Geometry>& from,
                 const std::vector<Complex>& around, double scale)
{
    const auto solveAll = [&](double at) {
        Pass pass{from, at};
        double sum = 0.0;
        for (std::size_t n = 0; n < from.size(); ++n) {
            pass.slots[n] = Solve(p, n, from[n], around[n], at);
            sum += ActiveAt(p, n, pass.slots[n], around[n]).admittance.real();
        }
        return std::pair{pass, std::log(sum)};
    };
    auto [pass, miss] = solveAll(scale);
    double lastScale = std::log(scale);
    double lastMiss = miss;
    double logScale = lastScale - miss / 2.0;
    for (int i = 0; i < 30 && std::fabs(miss) > 1e-9; ++i) {
        std::tie(pass, miss) = solveAll(std::exp(logScale));
        const double slope = (miss - lastMiss) / (logScale - lastScale);
        lastScale = logScale;
        lastMiss = miss;
        logScale -= miss / (std::fabs(slope) > 0.1 ? slope : 2.0);
    }
    return pass;
}

// The scale that gives each slot alone, as it stands, its share: the
// design's starting point.
double StartingScale(const Problem& p, const std::vector<Geometry>& slots)
{
    double sum = 0.0;
    for (std::size_t n = 0; n < slots.size(); ++n) {
        const Active a = ActiveAt(p, n, slots[n], 0.0);
        sum += a.admittance.real() * a.voltageRatio / p.goal.voltages[n];
    }
    return sum / static_cast<double>(slots.size());
}

std::optional<Refusal> CheckGoal(const Goal& goal)
{
    const std::size_t n = goal.centresMm.size();
    if (n == 0 || goal.sides.size() != n || goal.voltages.size() != n ||
        (!goal.corrections.empty() && goal.corrections.size() != n)) {
        return Refusal{Refusal::Kind::Input, "the array has no slots, or its lists differ"};
    }
    for (const double v : goal.voltages) {
        if (!(v > 0.0)) {
            return Refusal{Refusal::Kind::Input, "every slot's voltage must be positive"};
        }
    }
    for (const Complex c : goal.corrections) {
        if (!std::isfinite(c.real()) || !std::isfinite(c.imag()) || !(std::abs(c) > 0.0)) {
            return Refusal{Refusal::Kind::Input, "every slot's correction must be finite and "
                                                 "not zero"};
        }
    }
    const double lambda = slot::kLightMmPerMicrosecond / goal.frequencyMHz;
    if (!(lambda < 2.0 * goal.guide.wideMm) || !(goal.widthMm > 0.0)) {
        return Refusal{Refusal::Kind::Input, "the guide does not propagate at this frequency"};
    }
    return std::nullopt;
}

slot::ResponseGrid GridFor(const Goal& goal)
{
    const double lo = std::max(0.25 * goal.minOffsetMm, 0.01);
    const double hi = LargestOffsetMm(goal.guide, goal.widthMm);
    const auto length = [&](double x) {
        return slot::ResonantLengthMm(goal.guide, goal.widthMm, x, goal.wallMm, goal.frequencyMHz)
            .value_or(0.48 * slot::kLightMmPerMicrosecond / goal.frequencyMHz);
    };
    return slot::ResponseGrid(goal.guide, goal.widthMm, goal.wallMm, goal.frequencyMHz, {lo, hi},
                              {0.95 * length(lo), 1.05 * length(hi)});
}

// Each slot's moment in the global sense across the aperture, relative to
// the largest in size and phase: y_a U_n v L / y, the line's voltage
// alternating slot to slot.
void FillVoltages(const Problem& p, std::vector<DesignedSlot>& slots)
{
    Complex largest = 0.0;
    for (std::size_t n = 0; n < slots.size(); ++n) {
        const auto point = p.grid.At(p.goal.sides[n] * slots[n].offsetMm, slots[n].lengthMm);
        const double line = n % 2 == 0 ? 1.0 : -1.0;
        slots[n].voltage =
            slots[n].activeAdmittance * line * point.voltage * slots[n].lengthMm / point.admittance;
        if (std::abs(slots[n].voltage) > std::abs(largest)) {
            largest = slots[n].voltage;
        }
    }
    for (DesignedSlot& s : slots) {
        s.voltage /= largest;
    }
}

std::string Statement(const Goal& goal, const Design& design)
{
    std::string text =
        "Each slot's offset and length are by Elliott's design procedure, from the slot model as "
        "cut, ";
    if (!goal.coupling) {
        text += "each slot alone, its coupling to the others left out";
    } else {
        text += goal.slotFields ? "every slot coupled to every other through the half space "
                                  "outside (each slot's field the slot model's own)"
                                : "every slot coupled to every other through the half space "
                                  "outside (as dipoles couple, by duality, each slot's field one "
                                  "sinusoid)";
        if (goal.guideModes) {
            text += " and inside the guide through its modes but TE10, which the line carries, "
                    "and to its image in the end plate (each slot's field there the slot "
                    "model's own)";
        }
    }
    text += fmt::format(". It settled in {} passes, to {:.5f} mm; the active admittances sum to "
                        "{:.5f} of the guide's. Left out: wall loss, the tube's finite outside",
                        design.passes, kSettledMm, design.admittanceSum);
    if (goal.coupling && !goal.guideModes) {
        text += ", the guide's higher modes between neighbours and to the end plate";
    }
    if (goal.coupling) {
        text += ", and how each slot's field changes shape among its neighbours.";
    } else {
        text += ".";
    }
    if (!goal.corrections.empty()) {
        double size = 0.0;
        double turn = 0.0;
        for (const Complex c : goal.corrections) {
            size = std::max(size, std::fabs(std::abs(c) - 1.0));
            turn = std::max(turn, std::fabs(std::arg(c)));
        }
        text += fmt::format(" Each slot's active admittance is corrected to what full wave found "
                            "of the array, by up to {:.1f} % in size and {:.1f} degrees in phase; "
                            "what full wave leaves out, the design does too.",
                            100.0 * size, turn * 180.0 / std::numbers::pi);
    }
    return text;
}

} // namespace

std::vector<SlotModel> ModelOf(const Goal& goal, const std::vector<DesignedSlot>& slots)
{
    Goal plain = goal;
    plain.corrections.clear();
    if (CheckGoal(plain) || slots.size() != plain.voltages.size()) {
        return {};
    }
    const Problem p{plain, GridFor(plain), DriveConstant(plain)};
    std::vector<Geometry> laid;
    for (const DesignedSlot& s : slots) {
        laid.push_back({s.offsetMm, s.lengthMm});
    }
    const std::vector<Complex> around = Neighbourhood(p, laid);
    std::vector<SlotModel> model;
    for (std::size_t n = 0; n < laid.size(); ++n) {
        const Active a = ActiveAt(p, n, laid[n], around[n]);
        model.push_back({a.admittance, a.voltageRatio});
    }
    return model;
}

double LargestOffsetMm(const slot::Guide& guide, double widthMm)
{
    return guide.wideMm / 2.0 - widthMm;
}

std::expected<Design, Refusal> DesignArray(const Goal& goal)
{
    if (const auto refused = CheckGoal(goal)) {
        return std::unexpected(*refused);
    }
    const Problem p{goal, GridFor(goal), DriveConstant(goal)};
    auto start = Uncoupled(p);
    if (!start) {
        return std::unexpected(start.error());
    }
    std::vector<Geometry> slots = *std::move(start);
    Design design{{}, goal.coupling, 0, 0.0, 0.0, ""};
    std::vector<Complex> around = Neighbourhood(p, slots);
    double scale = StartingScale(p, slots);
    for (design.passes = 1; design.passes <= kMostPasses; ++design.passes) {
        const Pass pass = MatchedPass(p, slots, around, scale);
        design.lastMoveMm = 0.0;
        for (std::size_t n = 0; n < slots.size(); ++n) {
            design.lastMoveMm =
                std::max({design.lastMoveMm, std::fabs(pass.slots[n].offsetMm - slots[n].offsetMm),
                          std::fabs(pass.slots[n].lengthMm - slots[n].lengthMm)});
        }
        slots = pass.slots;
        scale = pass.scale;
        around = Neighbourhood(p, slots);
        if (design.lastMoveMm < kSettledMm) {
            break;
        }
    }
    design.admittanceSum = 0.0;
    for (std::size_t n = 0; n < slots.size(); ++n) {
        design.admittanceSum += ActiveAt(p, n, slots[n], around[n]).admittance.real();
    }
    if (design.passes > kMostPasses) {
        return std::unexpected(
            Refusal{Refusal::Kind::NoConvergence,
                    fmt::format("the design did not settle in {} passes: the slots still moved by "
                                "{:.4f} mm, as when neighbours couple more strongly than the slots "
                                "radiate",
                                kMostPasses, design.lastMoveMm)});
    }
    for (std::size_t n = 0; n < slots.size(); ++n) {
        const Active a = ActiveAt(p, n, slots[n], around[n]);
        design.slots.push_back({slots[n].offsetMm, slots[n].lengthMm, a.admittance, 0.0});
        if (slots[n].offsetMm < goal.minOffsetMm) {
            return std::unexpected(Refusal{
                Refusal::Kind::OffsetTooSmall,
                fmt::format("slot {} would need an offset of {:.3f} mm, below the {:.3f} mm "
                            "worth machining",
                            n + 1, slots[n].offsetMm, goal.minOffsetMm),
                static_cast<int>(n + 1)});
        }
    }
    FillVoltages(p, design.slots);
    design.statement = Statement(goal, design);
    return design;
}

} // namespace pelorin::synthesis
