#include "analysis/match.h"

#include "analysis/guide.h"
#include "analysis/line.h"
#include "slot/admittance.h"

#include <algorithm>
#include <utility>

#include <cmath>

namespace pelorin::analysis {
namespace {

MatchPoint PointFrom(double mhz, std::complex<double> reflection)
{
    const double r = std::abs(reflection);
    return {mhz, r, Vswr(r), ReturnLossDb(r), reflection};
}

// Each slot's admittance as cut at a frequency.
std::vector<std::complex<double>> AdmittancesAsCut(const GuideLine& line, double mhz)
{
    std::vector<std::complex<double>> admittances;
    for (const double offset : line.offsetsMm) {
        admittances.push_back(line.cut->At(std::fabs(offset), mhz));
    }
    return admittances;
}

LineState Carry(const GuideLine& line, const GuideAtFrequency& guide, double mhz,
                std::vector<std::complex<double>>& admittances,
                std::span<std::complex<double>> voltages = {})
{
    if (line.cut) {
        admittances = AdmittancesAsCut(line, mhz);
        return CarryFromShort(line.gapsMm, admittances, guide.phaseConstantPerMm, voltages);
    }
    admittances.clear();
    for (const double s : line.sineSquared) {
        admittances.emplace_back(guide.conductanceFactor * s, 0.0);
    }
    return CarryFromShort(line.gapsMm, line.sineSquared, guide.conductanceFactor,
                          guide.phaseConstantPerMm, voltages);
}

} // namespace

AdmittanceTable::AdmittanceTable(double wideMm, double narrowMm, SlotShape cut, double designMHz,
                                 double stepShare)
    : wideMm_(wideMm), narrowMm_(narrowMm), cut_(cut), stepMHz_(designMHz * stepShare)
{
}

std::complex<double> AdmittanceTable::AtStep(double offsetMm, long step)
{
    const auto key = std::pair{offsetMm, step};
    if (const auto found = known_.find(key); found != known_.end()) {
        return found->second;
    }
    const auto y =
        slot::Admittance({wideMm_, narrowMm_}, {cut_.lengthMm, cut_.widthMm, offsetMm, cut_.wallMm},
                         static_cast<double>(step) * stepMHz_);
    known_.emplace(key, y);
    return y;
}

std::complex<double> AdmittanceTable::At(double offsetMm, double mhz)
{
    // Steps counted from zero frequency; within the few thousand a sweep asks.
    const double position = mhz / stepMHz_;
    const auto first = static_cast<long>(std::floor(std::clamp(position, 2.0, 1e7))) - 1;
    const double t = position - static_cast<double>(first);
    if (std::fabs(t - 1.0) < 1e-9) {
        return AtStep(offsetMm, first + 1); // on a step, as the design frequency is
    }
    std::complex<double> sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        double weight = 1.0;
        for (int j = 0; j < 4; ++j) {
            if (j != i) {
                weight *= (t - j) / (i - j);
            }
        }
        sum += weight * AtStep(offsetMm, first + i);
    }
    return sum;
}

GuideLine LineOf(const ArrayModel& model, double admittanceStepShare)
{
    GuideLine line{model.wideMm, model.narrowMm, {}, {}, {}, {}};
    if (model.cut) {
        line.cut = std::make_shared<AdmittanceTable>(model.wideMm, model.narrowMm, *model.cut,
                                                     model.designFrequencyMHz, admittanceStepShare);
    }
    double previous = 0.0;
    for (const SlotSite& slot : model.slots) {
        line.gapsMm.push_back(slot.centreMm - previous);
        line.sineSquared.push_back(OffsetSineSquared(slot.offsetMm, model.wideMm));
        line.offsetsMm.push_back(slot.offsetMm);
        previous = slot.centreMm;
    }
    return line;
}

Expected<MatchPoint> MatchAt(const GuideLine& line, double mhz)
{
    const auto guide = GuideAt(line.wideMm, line.narrowMm, mhz);
    if (!guide) {
        return std::unexpected(guide.error());
    }
    std::vector<std::complex<double>> admittances;
    const LineState end = Carry(line, *guide, mhz, admittances);
    return PointFrom(mhz, Reflection(end));
}

Expected<LineSolution> SolveLine(const GuideLine& line, double mhz)
{
    const auto guide = GuideAt(line.wideMm, line.narrowMm, mhz);
    if (!guide) {
        return std::unexpected(guide.error());
    }
    LineSolution solution;
    solution.voltage.resize(line.gapsMm.size());
    const LineState end = Carry(line, *guide, mhz, solution.admittance, solution.voltage);
    const std::complex<double> incident = IncidentWave(end);
    for (std::complex<double>& v : solution.voltage) {
        v /= incident;
    }
    for (const std::complex<double>& y : solution.admittance) {
        solution.conductance.push_back(y.real());
    }
    solution.reflection = Reflection(end);
    solution.match = PointFrom(mhz, solution.reflection);
    return solution;
}

std::vector<double> DefaultSweep(double designMHz)
{
    constexpr int kPoints = 401;
    std::vector<double> mhz;
    for (int i = 0; i < kPoints; ++i) {
        mhz.push_back(designMHz *
                      ((1.0 - kSweepHalfWidth) + 2.0 * kSweepHalfWidth * i / (kPoints - 1)));
    }
    return mhz;
}

MatchSweep SweepMatch(const GuideLine& line, std::span<const double> mhz)
{
    MatchSweep sweep;
    for (double f : mhz) {
        if (auto point = MatchAt(line, f)) {
            sweep.points.push_back(*point);
        } else {
            sweep.skippedMHz.push_back(f);
        }
    }
    return sweep;
}

} // namespace pelorin::analysis
