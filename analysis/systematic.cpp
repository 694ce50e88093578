#include "analysis/systematic.h"

#include "analysis/line.h"
#include "analysis/match.h"

#include <cmath>

namespace pelorin::analysis {
namespace {

double VswrOf(const ArrayModel& model)
{
    const auto point = MatchAt(LineOf(model), model.designFrequencyMHz);
    return point ? point->vswr : kHighestVswr;
}

ArrayModel Scaled(ArrayModel model, double factor)
{
    for (SlotSite& slot : model.slots) {
        slot.centreMm *= factor;
        slot.offsetMm *= factor;
    }
    model.cut->lengthMm *= factor;
    model.cut->widthMm *= factor;
    return model;
}

ArrayModel Longer(ArrayModel model, double errorMm)
{
    model.cut->lengthMm += errorMm;
    return model;
}

ArrayModel Shifted(ArrayModel model, double errorMm)
{
    for (SlotSite& slot : model.slots) {
        slot.offsetMm += errorMm;
    }
    return model;
}

// The common length error of this sign at which the VSWR first reaches 1.5,
// by bisection from none to a tenth of the length.
std::optional<double> LengthErrorFor1_5(const ArrayModel& model, double sign)
{
    constexpr double kLimit = 1.5;
    const auto above = [&](double e) { return VswrOf(Longer(model, sign * e)) >= kLimit; };
    double lo = 0.0;
    double hi = 0.1 * model.cut->lengthMm;
    if (above(lo) || !above(hi)) {
        return std::nullopt;
    }
    for (int i = 0; i < 14; ++i) { // a ten-thousandth of the range
        const double mid = 0.5 * (lo + hi);
        (above(mid) ? hi : lo) = mid;
    }
    return sign * 0.5 * (lo + hi);
}

} // namespace

std::optional<SystematicFigures> AnalyseSystematic(const ArrayModel& model, double toleranceMm)
{
    if (!model.cut) {
        return std::nullopt;
    }
    return SystematicFigures{toleranceMm,
                             VswrOf(Scaled(model, 1.005)),
                             VswrOf(Scaled(model, 0.995)),
                             VswrOf(Scaled(model, 1.01)),
                             VswrOf(Scaled(model, 0.99)),
                             VswrOf(Longer(model, toleranceMm)),
                             VswrOf(Longer(model, -toleranceMm)),
                             VswrOf(Shifted(model, toleranceMm)),
                             LengthErrorFor1_5(model, -1.0),
                             LengthErrorFor1_5(model, 1.0)};
}

} // namespace pelorin::analysis
