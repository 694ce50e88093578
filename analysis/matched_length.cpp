#include "analysis/matched_length.h"

#include "analysis/match.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace pelorin::analysis {
namespace {

// S11 at the design frequency with every slot cut `lengthMm` long.
std::optional<std::complex<double>> S11At(ArrayModel& model, double lengthMm)
{
    model.cut->lengthMm = lengthMm;
    const auto match = MatchAt(LineOf(model), model.designFrequencyMHz);
    return match ? std::optional(match->s11) : std::nullopt;
}

} // namespace

std::optional<double> VswrAtDesign(const ArrayModel& model)
{
    const auto match = MatchAt(LineOf(model), model.designFrequencyMHz);
    return match ? std::optional(match->vswr) : std::nullopt;
}

std::optional<MatchedLength> BestMatchedLength(ArrayModel model, double startMm)
{
    if (!model.cut || model.slots.empty() || !(startMm > 0.0)) {
        return std::nullopt;
    }
    for (SlotSite& slot : model.slots) {
        slot.lengthMm.reset(); // one common length
    }
    // S11 moves smoothly, nearly in a straight line, across the few per cent
    // a match moves the length, so each step takes the least |S11| on the
    // chord through the last two lengths: a handful of solves, where a
    // coupled array's each costs a dense elimination.
    const double lo = startMm * (1.0 - kMatchedLengthReach);
    const double hi = startMm * (1.0 + kMatchedLengthReach);
    double a = startMm;
    double b = startMm * 1.005;
    auto sa = S11At(model, a);
    auto sb = S11At(model, b);
    constexpr int kMostSteps = 20;
    for (int i = 0; i < kMostSteps && sa && sb; ++i) {
        const std::complex<double> slope = (*sb - *sa) / (b - a);
        if (std::norm(slope) == 0.0) {
            return std::nullopt;
        }
        const double next =
            std::clamp(b - std::real(std::conj(slope) * *sb) / std::norm(slope), lo, hi);
        if (std::fabs(next - b) < 1e-4) { // a tenth of a micrometre
            if (next <= lo || next >= hi) {
                return std::nullopt; // no length near the start matches
            }
            model.cut->lengthMm = next;
            const auto vswr = VswrAtDesign(model);
            return vswr ? std::optional(MatchedLength{next, *vswr}) : std::nullopt;
        }
        a = b;
        sa = sb;
        b = next;
        sb = S11At(model, b);
    }
    return std::nullopt;
}

} // namespace pelorin::analysis
