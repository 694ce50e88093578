#include "cli/plots.h"

#include "cli/analysis_report.h"
#include "drawing/figures.h"
#include "drawing/pdf.h"
#include "drawing/svg.h"
#include "drawing/table.h"
#include "drawing/text_pages.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <optional>

namespace pelorin::cli {
namespace {

// A legend's short name for what ran the full wave: a script in the
// installed one's place is no openEMS run.
std::string EngineName(const fullwave::Verification& v)
{
    return v.engine == "openEMS" ? v.engine : std::string("stand-in engine");
}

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

// Each point's S11 from `low` to `high` MHz, in order.
std::vector<std::complex<double>> S11Within(const std::vector<analysis::MatchPoint>& points,
                                            double low, double high)
{
    std::vector<std::complex<double>> s11;
    for (const analysis::MatchPoint& p : points) {
        if (p.mhz >= low && p.mhz <= high) {
            s11.push_back(p.s11);
        }
    }
    return s11;
}

// S11 at the design frequency where the samples reach it; a trace's figure
// there is held at its end otherwise, which is no point of it to mark.
std::optional<std::complex<double>> MarkOf(const std::vector<analysis::MatchPoint>& points,
                                           const analysis::MatchPoint& atDesign, double f0)
{
    if (points.empty() || f0 < points.front().mhz || f0 > points.back().mhz) {
        return std::nullopt;
    }
    return atDesign.s11;
}

// The measurement's figures beside the prediction's, then what the fit
// advises, on a landscape page of the report's paper: the rows are wide.
drawing::Drawing MeasurementPage(const MeasuredFigures& figures, double widthMm, double heightMm)
{
    drawing::Drawing page;
    page.frame = drawing::Box{0.0, 0.0, widthMm, heightMm};
    const double margin = drawing::kTextMarginMm;
    const drawing::Box table = drawing::PlaceTable(
        page, MeasurementTable(figures), {margin, heightMm - margin}, 0, figures.rows.size());
    double top = table.minY - 6.0;
    for (const std::string& advice : figures.advice) {
        for (const std::string& line :
             drawing::WrapParagraph(advice, drawing::kBodyTextMm, false, widthMm - 2.0 * margin)) {
            page.Add(
                drawing::Layer::Paper,
                drawing::Text{{margin, top - drawing::kBodyTextMm}, drawing::kBodyTextMm, line});
            top -= 5.0;
        }
        top -= 2.0;
    }
    return page;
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
        drawing::ChartSeries simulated{"VSWR, full-wave (" + EngineName(*fullwave) + ")",
                                       {},
                                       drawing::YAxis::Left,
                                       drawing::LineStyle::Centre};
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
    // A VSWR above the axis is cut at its top: the legend says how high it goes.
    for (drawing::ChartSeries& series : chart.series) {
        if (series.axis != drawing::YAxis::Left || series.points.empty()) {
            continue;
        }
        const auto highest =
            std::ranges::max_element(series.points, {}, [](const drawing::Point& p) {
                return std::isfinite(p.y) ? p.y : 0.0;
            });
        if (highest->y > kHighestVswrShown) {
            series.name += fmt::format(", above the top to {} at {} MHz", VswrText(highest->y),
                                       Fixed(highest->x, 2));
        }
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

drawing::SmithChartSpec SmithChart(const analysis::Analysis& a, double f0,
                                   const fullwave::Verification* fullwave,
                                   const std::string& design,
                                   const analysis::SampledTrace* measured)
{
    drawing::SmithChartSpec chart;
    chart.title = "Match: S11 on a Smith chart (predicted)";
    chart.subtitle = design;
    const double low = a.sweep.points.empty() ? 0.95 * f0 : a.sweep.points.front().mhz;
    const double high = a.sweep.points.empty() ? 1.05 * f0 : a.sweep.points.back().mhz;
    chart.traces.push_back({"S11, transmission-line model", S11Within(a.sweep.points, low, high),
                            drawing::LineStyle::Solid, a.design.s11});
    // Each trace in a line of its own kind, as on the match chart.
    if (fullwave != nullptr) {
        chart.traces.push_back({"S11, full-wave (" + EngineName(*fullwave) + ")",
                                S11Within(fullwave->match, low, high), drawing::LineStyle::Centre,
                                MarkOf(fullwave->match, fullwave->atDesign, f0)});
    }
    if (measured != nullptr) {
        chart.traces.push_back(
            {"S11, measured", S11Within(measured->match, low, high), drawing::LineStyle::Dotted,
             measured->coversDesign ? MarkOf(measured->match, measured->atDesign, f0)
                                    : std::nullopt});
    }
    if (fullwave != nullptr || measured != nullptr) {
        chart.title = "Match: S11 on a Smith chart";
    }
    // Each trace's ends by their frequencies, so that it reads which way it runs.
    const std::array<const std::vector<analysis::MatchPoint>*, 3> sources{
        &a.sweep.points, fullwave != nullptr ? &fullwave->match : nullptr,
        measured != nullptr ? &measured->match : nullptr};
    std::size_t trace = 0;
    for (const auto* points : sources) {
        if (points == nullptr) {
            continue;
        }
        const auto inside = [&](const analysis::MatchPoint& p) {
            return p.mhz >= low && p.mhz <= high;
        };
        const auto first = std::ranges::find_if(*points, inside);
        const auto last = std::ranges::find_if(points->rbegin(), points->rend(), inside);
        if (first != points->end()) {
            chart.traces[trace].lowLabel = Fixed(first->mhz, 2) + " MHz";
            chart.traces[trace].highLabel = Fixed(last->mhz, 2) + " MHz";
        }
        ++trace;
    }
    chart.vswrCircles = {2.0, 1.5};
    chart.markNote = fmt::format("The mark on each trace: the design frequency, {} MHz; the open "
                                 "rings, its ends, each labelled with its frequency. The "
                                 "dashed circles: VSWR 2 and 1.5.",
                                 Fixed(f0, 2));
    chart.notes = {fmt::format("Each trace from {} to {} MHz, the prediction's sweep.",
                               Fixed(low, 2), Fixed(high, 2)),
                   fmt::format("The prediction{} gives S11 at the centre of the slot nearest the "
                               "feed, the reflection of the guide's TE10 wave.",
                               fullwave != nullptr ? ", like full wave," : "")};
    if (measured != nullptr) {
        chart.notes.push_back("The measured trace's angle is at an unknown reference plane, the "
                              "analyser's: only its distance from the centre, |S11|, compares "
                              "with the others.");
    }
    return chart;
}

drawing::ChartSpec PatternChart(const analysis::Analysis& a,
                                const fullwave::Verification* verification,
                                const std::string& design)
{
    const analysis::PatternFigures* fullwave =
        verification != nullptr ? &verification->pattern : nullptr;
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
        drawing::ChartSeries simulated{"full-wave (" + EngineName(*verification) + ")",
                                       {},
                                       drawing::YAxis::Left,
                                       drawing::LineStyle::Dashed};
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

std::string SmithPlotPath(const std::string& plotsPath)
{
    std::filesystem::path path(plotsPath);
    path.replace_filename(
        fmt::format("{}-smith{}", path.stem().string(), path.extension().string()));
    return path.string();
}

std::expected<std::string, std::string> SmithPlotFile(const drawing::SmithChartSpec& chart,
                                                      bool pdf)
{
    const auto page = drawing::SmithChartPage(chart);
    if (!page) {
        return std::unexpected(page.error());
    }
    if (!pdf) {
        return drawing::RenderSvg(*page);
    }
    drawing::PdfDocument document;
    document.SetRunningHead(chart.subtitle, 1);
    document.AddPage(*page);
    return document.Finish();
}

std::string FigureName(ReportFigure figure)
{
    return fmt::format("Figure {}", static_cast<int>(figure) + 1);
}

namespace {

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The columns of a line set out with blanks, or none where it is prose.
std::vector<std::string> Columns(const std::string& line)
{
    std::vector<std::string> cells;
    std::size_t at = line.find_first_not_of(' ');
    const bool indented = at >= 2 && at != std::string::npos;
    while (at != std::string::npos && at < line.size()) {
        const std::size_t gap = line.find("  ", at);
        cells.push_back(Trimmed(std::string_view(line).substr(at, gap - at)));
        at = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
    }
    return indented || cells.size() >= 3 ? cells : std::vector<std::string>{};
}

bool HoldsFigure(const std::vector<std::string>& cells)
{
    return std::ranges::any_of(cells, [](const std::string& cell) {
        return std::ranges::any_of(cell, [](char c) { return c >= '0' && c <= '9'; });
    });
}

} // namespace

std::vector<drawing::TextLine> ReportLinesOf(const std::string& text)
{
    using Kind = drawing::TextLine::Kind;
    std::vector<drawing::TextLine> lines;
    std::size_t runStart = 0; // where the run of rows now ending began
    const auto endRun = [&] {
        const std::size_t rows = lines.size() - runStart;
        if (rows >= 2 && !HoldsFigure(lines[runStart].cells)) {
            lines[runStart].kind = Kind::TableHead;
        }
    };
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const bool wasRow = !lines.empty() && lines.back().kind == Kind::TableRow;
        std::vector<std::string> cells = Columns(line);
        if (cells.size() >= 2) {
            if (!wasRow) {
                runStart = lines.size();
            }
            lines.push_back({Kind::TableRow, {}, std::move(cells)});
            continue;
        }
        if (wasRow) {
            endRun();
        }
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty()) {
            continue;
        }
        if (trimmed.ends_with(':') && trimmed.size() < 90 && !trimmed.starts_with('-')) {
            lines.push_back({Kind::Subheading, trimmed.substr(0, trimmed.size() - 1)});
        } else {
            lines.push_back({Kind::Body, trimmed});
        }
    }
    if (!lines.empty() && lines.back().kind == Kind::TableRow) {
        endRun();
    }
    return lines;
}

std::expected<std::vector<drawing::Drawing>, std::string>
ReportChartPages(const std::vector<drawing::ChartSpec>& charts,
                 const drawing::SmithChartSpec& smith, const drawing::PaperSize& paper)
{
    // Landscape on the report's own paper, so they print with the rest;
    // each numbered as the text names it.
    const double wide = std::max(paper.widthMm, paper.heightMm);
    const double high = std::min(paper.widthMm, paper.heightMm);
    std::vector<drawing::Drawing> pages;
    for (std::size_t i = 0; i < charts.size(); ++i) {
        drawing::ChartSpec chart = charts[i];
        chart.title = FigureName(static_cast<ReportFigure>(i)) + ": " + chart.title;
        auto page = drawing::ChartPage(chart, wide, high);
        if (!page) {
            return std::unexpected(page.error());
        }
        pages.push_back(*std::move(page));
    }
    drawing::SmithChartSpec numbered = smith;
    numbered.title = FigureName(ReportFigure::Smith) + ": " + smith.title;
    auto page = drawing::SmithChartPage(numbered, wide, high);
    if (!page) {
        return std::unexpected(page.error());
    }
    pages.push_back(*std::move(page));
    return pages;
}

std::optional<std::string> WhyReportChartsNotDrawn(const ReportChartsAsked& asked,
                                                   const drawing::PaperSize& paper)
{
    // Stand-in curves from end to end of the sweep, the titles and notes the
    // run's own, and every row a run may add above a plot: both bands, the
    // beam's edges and a VSWR above the axis, so that what fits here fits
    // whatever the run finds.
    const double low = asked.sweepMHz.empty() ? asked.designMHz : asked.sweepMHz.front();
    const double high = asked.sweepMHz.empty() ? asked.designMHz : asked.sweepMHz.back();
    const std::vector<analysis::MatchPoint> ends{{low, 0.999, 1999.0, 0.01, {0.5, 0.0}},
                                                 {high, 0.999, 1999.0, 0.01, {0.0, 0.5}}};
    analysis::Analysis prediction{};
    prediction.sweep.points = ends;
    const analysis::Band band{{low, false}, {high, false}};
    prediction.vswrBelow2 = band;
    prediction.vswrBelow1_5 = band;
    prediction.pattern.beamwidthDeg = 88.88;
    prediction.pattern.halfPowerLowDeg = -44.44;
    prediction.pattern.halfPowerHighDeg = 44.44;
    fullwave::Verification fullwave{};
    fullwave.engine = "stand-in"; // named longer than openEMS
    fullwave.match = ends;
    analysis::SampledTrace measured{};
    measured.match = ends;
    measured.coversDesign = true;
    const fullwave::Verification* run = asked.fullWave ? &fullwave : nullptr;
    const analysis::SampledTrace* trace = asked.measured ? &measured : nullptr;
    const auto pages =
        ReportChartPages({MatchChart(prediction, asked.designMHz, run, asked.design, trace),
                          PatternChart(prediction, run, asked.design)},
                         SmithChart(prediction, asked.designMHz, run, asked.design, trace), paper);
    if (pages) {
        return std::nullopt;
    }
    return fmt::format("{} paper ({} x {} mm) is too small for the report's charts: {}; give a "
                       "larger paper",
                       paper.name, drawing::FormatMm(paper.widthMm),
                       drawing::FormatMm(paper.heightMm), pages.error());
}

std::expected<std::string, std::string> ReportPdf(const ReportContents& c)
{
    const auto shop = drawing::BuildShopDrawing(c.shop);
    if (!shop) {
        return std::unexpected(shop.error());
    }
    if (auto why = drawing::WhyNotTiled(*shop, c.paper)) {
        return std::unexpected(*why);
    }
    const std::vector<drawing::Drawing> text = drawing::TextPages(c.text, c.paper, {}, false);
    const std::vector<drawing::Drawing> taper =
        c.taper ? drawing::TablePages(*c.taper, c.paper, false) : std::vector<drawing::Drawing>{};
    const auto charts = ReportChartPages(c.charts, c.smith, c.paper);
    if (!charts) {
        return std::unexpected(charts.error());
    }
    drawing::PdfDocument document;
    const std::string title = "Pelorin report: " + c.design;
    document.Describe(title, "The design, its cutting list, the prediction with its plots, and "
                             "the true-scale template");
    const int pageCount =
        static_cast<int>(text.size() + taper.size() + charts->size() + (c.measured ? 1 : 0)) +
        drawing::ShopDrawingPageCount(*shop, c.paper);
    // The report's own pages are no drawing: "mm, 1:1" heads only the
    // template's.
    document.SetRunningHead("Pelorin report: " + c.head, pageCount);
    for (const drawing::Drawing& page : text) {
        document.AddPage(page);
    }
    for (const drawing::Drawing& page : taper) {
        document.AddPage(page);
    }
    for (const drawing::Drawing& page : *charts) {
        document.AddPage(page);
    }
    if (c.measured) {
        document.AddPage(MeasurementPage(*c.measured, std::max(c.paper.widthMm, c.paper.heightMm),
                                         std::min(c.paper.widthMm, c.paper.heightMm)));
    }
    document.SetRunningHead("Pelorin report: " + c.head + "; template, mm, 1:1", pageCount);
    if (auto added = drawing::AppendShopDrawing(document, *shop, c.paper); !added) {
        return std::unexpected(added.error());
    }
    return document.Finish();
}

} // namespace pelorin::cli
