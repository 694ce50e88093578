#include "cli/plots.h"

#include "cli/analysis_report.h"
#include "drawing/pdf.h"
#include "drawing/svg.h"
#include "drawing/text_pages.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pelorin::cli {
namespace {

// The VSWR axis shows the range a builder cares about; a curve above it is
// clipped at the top.
constexpr double kHighestVswrShown = 5.0;
constexpr double kHighestReturnLossShown = 40.0;
constexpr double kLowestPatternDb = -40.0;

std::string BandLabel(const char* name, const analysis::Band& band, double f0)
{
    return fmt::format("{}: {} to {} MHz ({} %)", name, Fixed(band.low.mhz, 2),
                       Fixed(band.high.mhz, 2), Fixed(band.WidthPercent(f0), 2));
}

// An angle with its sign, + too, so that a half-power point does not read
// as a direction.
std::string Signed(double deg)
{
    const std::string text = Fixed(deg, 2);
    return text.starts_with('-') ? text : "+" + text;
}

} // namespace

drawing::ChartSpec MatchChart(const analysis::Analysis& a, double f0,
                              const fullwave::Verification* fullwave, const std::string& design,
                              const analysis::SampledTrace* measured)
{
    drawing::ChartSpec chart;
    chart.title = "Match: VSWR and return loss against frequency (predicted)";
    chart.subtitle = design;
    const double low = a.sweep.points.empty() ? 0.95 * f0 : a.sweep.points.front().mhz;
    const double high = a.sweep.points.empty() ? 1.05 * f0 : a.sweep.points.back().mhz;
    chart.x = {"frequency (MHz)", low, high};
    chart.left = {"VSWR", 1.0, kHighestVswrShown};
    chart.right = drawing::ChartAxis{"return loss (dB)", 0.0, kHighestReturnLossShown};
    drawing::ChartSeries vswr{"VSWR, transmission-line model", {}};
    drawing::ChartSeries loss{"return loss, transmission-line model",
                              {},
                              drawing::YAxis::Right,
                              drawing::LineStyle::Dashed};
    for (const analysis::MatchPoint& p : a.sweep.points) {
        vswr.points.push_back({p.mhz, std::min(p.vswr, 1e3)});
        loss.points.push_back({p.mhz, p.returnLossDb});
    }
    chart.series = {vswr, loss};
    if (fullwave != nullptr) {
        drawing::ChartSeries simulated{
            "VSWR, full-wave (openEMS)", {}, drawing::YAxis::Left, drawing::LineStyle::Centre};
        for (const analysis::MatchPoint& m : fullwave->match) {
            simulated.points.push_back({m.mhz, std::min(m.vswr, 1e3)});
        }
        chart.series.push_back(simulated);
        chart.title = "Match: VSWR and return loss against frequency";
    }
    if (measured != nullptr) {
        // Each trace in a line of its own kind, to read in black and white.
        drawing::ChartSeries trace{
            "VSWR, measured", {}, drawing::YAxis::Left, drawing::LineStyle::Dotted};
        for (const analysis::MatchPoint& m : measured->match) {
            if (m.mhz >= chart.x.min && m.mhz <= chart.x.max) {
                trace.points.push_back({m.mhz, std::min(m.vswr, 1e3)});
            }
        }
        chart.series.push_back(trace);
        chart.title = "Match: VSWR and return loss against frequency";
    }
    chart.references = {{2.0, "VSWR 2"}, {1.5, "VSWR 1.5"}};
    if (a.vswrBelow2) {
        chart.bands.push_back({a.vswrBelow2->low.mhz, a.vswrBelow2->high.mhz,
                               BandLabel("VSWR < 2", *a.vswrBelow2, f0)});
    }
    if (a.vswrBelow1_5) {
        chart.bands.push_back({a.vswrBelow1_5->low.mhz, a.vswrBelow1_5->high.mhz,
                               BandLabel("VSWR < 1.5", *a.vswrBelow1_5, f0)});
    }
    chart.markers = {{f0, fmt::format("design {} MHz", Fixed(f0, 2))}};
    if (!a.sweep.skippedMHz.empty()) {
        // Where the guide is cut off there is no curve; say so over the gap.
        chart.bands.push_back({a.sweep.skippedMHz.front(), a.sweep.skippedMHz.back(),
                               "not computed: below the guide's cutoff"});
    }
    return chart;
}

drawing::ChartSpec PatternChart(const analysis::Analysis& a,
                                const analysis::PatternFigures* fullwave, const std::string& design)
{
    drawing::ChartSpec chart;
    chart.title = "Pattern, H-plane: the plane of the guide's axis and the wall's normal "
                  "(predicted)";
    chart.subtitle = design;
    chart.x = {"angle from the wall's normal, + towards the feed (deg)", -90.0, 90.0};
    chart.left = {"relative power (dB)", kLowestPatternDb, 0.0};
    drawing::ChartSeries model{"array factor x half-wave slot", {}};
    for (std::size_t i = 0; i < a.pattern.plotAnglesDeg.size(); ++i) {
        model.points.push_back({a.pattern.plotAnglesDeg[i], a.pattern.plotRelativeDb[i]});
    }
    chart.series = {model};
    if (fullwave != nullptr) {
        drawing::ChartSeries simulated{
            "full-wave (openEMS)", {}, drawing::YAxis::Left, drawing::LineStyle::Dashed};
        const double peak =
            fullwave->relativeDb.empty()
                ? 0.0
                : *std::max_element(fullwave->relativeDb.begin(), fullwave->relativeDb.end());
        for (std::size_t i = 0; i < fullwave->anglesDeg.size(); ++i) {
            simulated.points.push_back({fullwave->anglesDeg[i], fullwave->relativeDb[i] - peak});
        }
        chart.series.push_back(simulated);
        chart.title = "Pattern, H-plane: the plane of the guide's axis and the wall's normal";
    }
    chart.references = {{-3.0103, "half power"}};
    const analysis::PatternFigures& p = a.pattern;
    if (p.beamwidthDeg && p.halfPowerLowDeg && p.halfPowerHighDeg) {
        chart.markers = {
            {*p.halfPowerLowDeg, fmt::format("half power {} deg", Signed(*p.halfPowerLowDeg))},
            {*p.halfPowerHighDeg,
             fmt::format("half power {} deg, beamwidth {} deg", Signed(*p.halfPowerHighDeg),
                         Fixed(*p.beamwidthDeg, 2))}};
    }
    // Bracketed above the plot, a beamwidth wide: a marker's leader there
    // would stand in the way of the half-power labels.
    const double half = p.beamwidthDeg.value_or(1.0) / 2.0;
    for (const analysis::GratingLobe& lobe : p.gratingLobes) {
        chart.bands.push_back({lobe.deg - half, lobe.deg + half,
                               fmt::format("grating lobe {} deg", Fixed(lobe.deg, 1))});
    }
    return chart;
}

std::expected<std::string, std::string> PlotsFile(const std::vector<drawing::ChartSpec>& charts,
                                                  bool pdf)
{
    if (!pdf) {
        const auto sheet = drawing::StackedChartPage(charts.at(0), charts.at(1));
        if (!sheet) {
            return std::unexpected(sheet.error());
        }
        return drawing::RenderSvg(*sheet);
    }
    drawing::PdfDocument document;
    document.SetRunningHead(charts.at(0).subtitle, static_cast<int>(charts.size()));
    for (const drawing::ChartSpec& chart : charts) {
        const auto page = drawing::ChartPage(chart);
        if (!page) {
            return std::unexpected(page.error());
        }
        document.AddPage(*page);
    }
    return document.Finish();
}

std::expected<std::string, std::string> ReportPdf(const ReportContents& c)
{
    std::vector<drawing::TextLine> lines{{drawing::TextLine::Kind::Heading, "Design"}};
    for (const std::string& line : c.design) {
        lines.push_back({drawing::TextLine::Kind::Body, line});
    }
    lines.push_back({drawing::TextLine::Kind::Heading, "Prediction"});
    for (const std::string& line : c.prediction) {
        if (!line.empty()) {
            lines.push_back({drawing::TextLine::Kind::Body, line});
        }
    }
    const auto shop = drawing::BuildShopDrawing(c.shop);
    if (!shop) {
        return std::unexpected(shop.error());
    }
    if (auto why = drawing::WhyNotTiled(*shop, c.paper)) {
        return std::unexpected(*why);
    }
    const std::vector<drawing::Drawing> text = drawing::TextPages(lines, c.paper, {}, false);
    drawing::PdfDocument document;
    document.Describe(c.design.empty() ? std::string("Pelorin report")
                                       : "Pelorin report: " + c.design.front(),
                      "The design, its cutting list, the prediction with its plots, and the "
                      "true-scale template");
    document.SetRunningHead("Pelorin report: " + shop->title,
                            static_cast<int>(text.size() + c.charts.size()) +
                                drawing::ShopDrawingPageCount(*shop, c.paper));
    for (const drawing::Drawing& page : text) {
        document.AddPage(page);
    }
    for (const drawing::ChartSpec& chart : c.charts) {
        // Landscape on the report's own paper, so it prints with the rest.
        const auto page = drawing::ChartPage(chart, std::max(c.paper.widthMm, c.paper.heightMm),
                                             std::min(c.paper.widthMm, c.paper.heightMm));
        if (!page) {
            return std::unexpected(page.error());
        }
        document.AddPage(*page);
    }
    if (auto added = drawing::AppendShopDrawing(document, *shop, c.paper); !added) {
        return std::unexpected(added.error());
    }
    return document.Finish();
}

} // namespace pelorin::cli
