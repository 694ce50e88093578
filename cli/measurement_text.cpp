#include "cli/measurement_text.h"

#include "cli/analysis_report.h"
#include "design/modes.h"

#include <fmt/format.h>

#include <optional>

#include <algorithm>
#include <cmath>

namespace pelorin::cli {
namespace {

std::string BandText(const std::optional<analysis::Band>& b)
{
    return b ? fmt::format("{} to {} MHz", Fixed(b->low.mhz, 2), Fixed(b->high.mhz, 2))
             : std::string("none");
}

std::string MatchText(const analysis::MatchPoint& p)
{
    return fmt::format("VSWR {} at {} MHz", VswrText(p.vswr), Fixed(p.mhz, 2));
}

// Why a fit is not to be trusted, when it is not.
std::optional<std::string> Distrust(const analysis::LengthFit& fit)
{
    using Doubt = analysis::FitDoubt;
    const auto why = [&]() -> std::string {
        switch (fit.doubt) {
        case Doubt::None:
        case Doubt::Count:
            break;
        case Doubt::FarFromDesign:
            return fmt::format("the trace comes no nearer the design frequency than {} MHz",
                               Fixed(fit.nearestMHz, 2));
        case Doubt::Flat:
            return fmt::format("the trace is flat, its |S11| varying by only {} over it, and "
                               "shows no resonance to fit",
                               Fixed(fit.variation, 4));
        case Doubt::AtSearchLimit:
            return "it is at the end of its search, +-12 % of the cut length";
        case Doubt::Rival:
            return fmt::format("slots {} mm long fit the trace almost as well: measure over a "
                               "wider band, across the resonance",
                               Fixed(*fit.rivalMm, 2));
        case Doubt::Loose:
            return fmt::format("lengths {} mm either side fit the trace almost as well: measure "
                               "over a wider band, across the resonance",
                               Fixed(fit.looseMm, 2));
        case Doubt::PoorFit:
            return "the slot model does not come near the measured trace";
        }
        std::unreachable(); // the switch covers every doubt
    };
    if (fit.Trusted()) {
        return std::nullopt;
    }
    return "Do not trust this fit: " + why() + ".";
}

// For slots each cut its own by design, the fit is one factor on every
// length, and so is the advice.
std::vector<std::string> DesignedAdvice(const run::Measurement& m, double f0)
{
    const double percent = 100.0 * (*m.actingFactor - 1.0);
    std::vector<std::string> advice{fmt::format(
        "The slots act as if every one were {} times as long as cut; the slot model fits the "
        "measured |S11| to {} rms over {} points.",
        Fixed(*m.actingFactor, 4), Fixed(m.fit->rmsResidual, 4), m.fit->pointsUsed)};
    advice.push_back(
        std::fabs(percent) < 0.05
            ? fmt::format("The slots match at {} MHz as cut.", Fixed(f0, 2))
            : fmt::format("The slots act {} % too {}: every slot cut {} % {}, the longest to {} "
                          "mm and the rest in proportion, would match at {} MHz.",
                          Fixed(std::fabs(percent), 2), percent > 0 ? "long" : "short",
                          Fixed(std::fabs(percent), 2), percent > 0 ? "shorter" : "longer",
                          Fixed(m.longestCutMm / *m.actingFactor, 2), Fixed(f0, 2)));
    if (auto why = Distrust(*m.fit)) {
        advice.push_back(*why);
    }
    return advice;
}

// What the fit of the slot model's length to the measured |S11| says.
std::vector<std::string> Advice(const run::Measurement& m, double cut, double f0)
{
    if (!m.fit) {
        return {m.fitNeedsWall ? "The slots' effective length needs the wall: give --wall."
                               : "No length is fitted: the slot model cannot be solved at any "
                                 "of the trace's frequencies."};
    }
    if (m.actingFactor) {
        return DesignedAdvice(m, f0);
    }
    std::vector<std::string> advice{fmt::format(
        "The slots act as if {} mm long (cut {} mm); the slot model fits the "
        "measured |S11| to {} rms over {} points.",
        Fixed(m.fit->lengthMm, 2), Fixed(cut, 2), Fixed(m.fit->rmsResidual, 4), m.fit->pointsUsed)};
    if (m.adviseCutMm) {
        // Too long or short against the slot model's resonant length.
        const double change = *m.adviseCutMm - cut;
        advice.push_back(
            std::fabs(change) < 0.005
                ? fmt::format("The slots match at {} MHz as cut.", Fixed(f0, 2))
                : fmt::format("The slots act {} mm too {}: slots cut {} mm {}, to {} "
                              "mm, would match at {} MHz.",
                              Fixed(std::fabs(change), 2), change < 0 ? "long" : "short",
                              Fixed(std::fabs(change), 2), change < 0 ? "shorter" : "longer",
                              Fixed(*m.adviseCutMm, 2), Fixed(f0, 2)));
    }
    if (auto why = Distrust(*m.fit)) {
        advice.push_back(*why);
    }
    return advice;
}

// Where a trace lies that cannot say how the array matches at the design
// frequency: wholly outside the guide's band, or far from the frequency.
std::optional<std::string> WhereTheTraceLies(const run::Outcome& outcome, double f0)
{
    const analysis::SampledTrace& m = outcome.measurement->trace;
    const double low = m.match.front().mhz;
    const double high = m.match.back().mhz;
    const double cutoff = 1000.0 * outcome.values.Get(Quantity::CutoffFrequency).value_or(0.0);
    const auto te20 = design::Te20CutoffGHz(outcome.values);
    const std::string span = fmt::format("The trace, {} to {} MHz,", Fixed(low, 2), Fixed(high, 2));
    if (high < cutoff) {
        return fmt::format("{} lies wholly below the guide's cutoff, {} MHz, where the guide "
                           "carries no wave: it is not a measurement of this array.",
                           span, Fixed(cutoff, 2));
    }
    if (te20 && low > *te20 * 1000.0) {
        return fmt::format("{} lies wholly above the TE20 mode's cutoff, {} MHz, where the guide "
                           "carries more than one mode: it says nothing of this design.",
                           span, Fixed(*te20 * 1000.0, 2));
    }
    if (!m.coversDesign) {
        return fmt::format("{} does not reach across the design frequency, {} MHz: no figure "
                           "there is given.",
                           span, Fixed(f0, 2));
    }
    return std::nullopt;
}

} // namespace

MeasuredFigures MeasuredFiguresOf(const run::Outcome& outcome, double f0)
{
    const analysis::SampledTrace& m = outcome.measurement->trace;
    const analysis::Analysis& a = *outcome.prediction;
    const fullwave::Verification* v = outcome.verification ? &*outcome.verification : nullptr;
    const auto& sweep = a.sweep.points;
    const auto best = std::ranges::min_element(sweep, {}, &analysis::MatchPoint::vswr);
    MeasuredFigures figures;
    figures.fullWave = v != nullptr;
    figures.heading = fmt::format("Measured (--measured), beside the prediction{}",
                                  v != nullptr ? " and full wave" : "");
    figures.rows = {
        {fmt::format("VSWR at {} MHz", Fixed(f0, 2)),
         m.coversDesign ? VswrText(m.atDesign.vswr) : std::string("outside the trace"),
         VswrText(a.design.vswr), v != nullptr ? VswrText(v->atDesign.vswr) : std::string()},
        {"best match", MatchText(m.best),
         best != sweep.end() ? MatchText(*best) : std::string("none"),
         v != nullptr ? MatchText(v->best) : std::string()},
        {"VSWR below 2", BandText(m.vswrBelow2), BandText(a.vswrBelow2),
         v != nullptr ? BandText(v->vswrBelow2) : std::string()},
    };
    figures.advice = Advice(*outcome.measurement, outcome.layout->slotLengthMm, f0);
    if (auto where = WhereTheTraceLies(outcome, f0)) {
        figures.advice.insert(figures.advice.begin(), *where);
    }
    return figures;
}

std::string MeasurementText(const run::Outcome& outcome, double f0)
{
    if (!outcome.measurement) {
        return {};
    }
    const MeasuredFigures figures = MeasuredFiguresOf(outcome, f0);
    std::string text = fmt::format("\n{}:\n", figures.heading);
    for (const MeasuredRow& row : figures.rows) {
        text += fmt::format(
            "  {:<24} measured {}   predicted {}{}\n", row.figure, row.measured, row.predicted,
            figures.fullWave ? fmt::format("   full wave {}", row.fullWave) : std::string());
    }
    for (const std::string& line : figures.advice) {
        text += fmt::format("  {}\n", line);
    }
    return text;
}

drawing::Table MeasurementTable(const MeasuredFigures& figures)
{
    drawing::Table table;
    table.heading = {figures.heading};
    table.columns = {{"figure", drawing::HAlign::Left},
                     {"measured", drawing::HAlign::Right},
                     {"predicted", drawing::HAlign::Right}};
    if (figures.fullWave) {
        table.columns.push_back({"full wave", drawing::HAlign::Right});
    }
    for (const MeasuredRow& row : figures.rows) {
        table.rows.push_back({row.figure, row.measured, row.predicted});
        if (figures.fullWave) {
            table.rows.back().push_back(row.fullWave);
        }
    }
    return table;
}

} // namespace pelorin::cli
