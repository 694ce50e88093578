#pragma once

#include "analysis/analysis.h"
#include "analysis/sampled_trace.h"
#include "cli/measurement_text.h"
#include "drawing/chart.h"
#include "drawing/paper.h"
#include "drawing/shop_drawing.h"
#include "drawing/smith_chart.h"
#include "drawing/table.h"
#include "drawing/text_pages.h"
#include "fullwave/verification.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::cli {

// The predicted match against frequency: VSWR on the left, return loss on
// the right, the VSWR 2 and 1.5 lines and the bands bracketed; and the
// full-wave curve beside it when there is one.
drawing::ChartSpec MatchChart(const analysis::Analysis& prediction, double designMHz,
                              const fullwave::Verification* fullwave, const std::string& design,
                              const analysis::SampledTrace* measured = nullptr);

// The predicted pattern in the slots' H-plane, in dB against angle, with the
// half-power points marked; the full-wave pattern beside it when there is one.
// Both name the design they are of.
drawing::ChartSpec PatternChart(const analysis::Analysis& prediction,
                                const fullwave::Verification* fullwave, const std::string& design);

// S11 of the prediction, of full wave when there is a run and of the
// measurement when there is one, on a Smith chart, each marked at the design
// frequency; the notes say which reference plane each is at.
drawing::SmithChartSpec SmithChart(const analysis::Analysis& prediction, double designMHz,
                                   const fullwave::Verification* fullwave,
                                   const std::string& design,
                                   const analysis::SampledTrace* measured = nullptr);

// Both charts: a PDF of two pages, or one SVG sheet.
std::expected<std::string, std::string> PlotsFile(const std::vector<drawing::ChartSpec>& charts,
                                                  bool pdf);

// The Smith chart's file beside the plots file, named after it: p.pdf gives
// p-smith.pdf, plots/p.SVG plots/p-smith.SVG.
std::string SmithPlotPath(const std::string& plotsPath);

// The Smith chart alone: a PDF of one page, or one SVG sheet.
std::expected<std::string, std::string> SmithPlotFile(const drawing::SmithChartSpec& chart,
                                                      bool pdf);

// The report's figures, numbered in this order wherever the text names
// them: "Figure 1".
enum class ReportFigure : unsigned char { Match, Pattern, Smith, Count };
std::string FigureName(ReportFigure figure);

// A block of the text output as report lines: a short line ending in a
// colon a subheading, a line of columns (figures set apart by two blanks or
// more) a table row, the first of a run of them its head when it holds no
// figure; the rest paragraphs.
std::vector<drawing::TextLine> ReportLinesOf(const std::string& text);

// What a builder keeps: the summary, the design, the cutting list, the
// prediction with its plots, the measurement beside it when there is one,
// and the true-scale template pages, in one PDF.
struct ReportContents {
    std::string design;                     // the design named, its taper too: the file's title
    std::string head;                       // the design in a few words, for the running head
    std::vector<drawing::TextLine> text;    // summary, design and prediction
    std::vector<drawing::ChartSpec> charts; // the match, then the pattern
    drawing::SmithChartSpec smith;
    drawing::ShopDrawingInput shop;
    drawing::PaperSize paper;
    std::optional<MeasuredFigures> measured{}; // a page of its own, after the Smith chart
    std::optional<drawing::Table> taper{};     // each slot's design, after the text
};
std::expected<std::string, std::string> ReportPdf(const ReportContents& contents);

// The report's chart pages, numbered, landscape on its paper: the match,
// the pattern, then the Smith chart.
std::expected<std::vector<drawing::Drawing>, std::string>
ReportChartPages(const std::vector<drawing::ChartSpec>& charts,
                 const drawing::SmithChartSpec& smith, const drawing::PaperSize& paper);

// What the report's charts will show, known before any work.
struct ReportChartsAsked {
    double designMHz;
    std::vector<double> sweepMHz; // in rising order; empty: the design frequency alone
    std::string design;           // the design named, as in their titles
    bool fullWave = false;
    bool measured = false;
};

// Why the report's charts would not fit its paper, in words; nothing when
// they will.
std::optional<std::string> WhyReportChartsNotDrawn(const ReportChartsAsked& asked,
                                                   const drawing::PaperSize& paper);

} // namespace pelorin::cli
