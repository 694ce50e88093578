#pragma once

// Made-up charts shaped like the ones an analysis draws: a VSWR curve with
// its minimum of 1 at 10368 MHz and return loss on a second axis, and the
// pattern of eight equal in-phase slots half a wavelength apart; and the box
// a chart's text takes on the page.

#include "drawing/chart.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pelorin::drawing::testing {

// VSWR 2 at 10104.77 and 10612.87 MHz exactly: a parabola of its own width
// on each side of 10368 MHz.
inline double MadeUpVswr(double mhz)
{
    const double halfWidth = mhz < 10368.0 ? 10368.0 - 10104.77 : 10612.87 - 10368.0;
    const double u = (mhz - 10368.0) / halfWidth;
    return 1.0 + u * u;
}

// A text's box on the page, as the drawing measures it: what a reader
// needs clear of every other text.
inline Box TextBoxOf(const Text& text)
{
    return TextExtent(text);
}

inline bool Overlap(const Box& a, const Box& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Every text of a chart's page readable (2.5 mm or more), inside the page's
// 5 mm margin and clear of every other; at least `fewest` of them, so that
// a page that lost its texts does not pass.
inline void ExpectTextsOnThePageAndApart(const Drawing& page, std::size_t fewest)
{
    std::vector<std::pair<Box, std::string>> boxes;
    for (const Shape& shape : page.shapes) {
        if (const auto* text = std::get_if<Text>(&shape.geometry)) {
            EXPECT_GE(text->heightMm, 2.5) << text->text;
            boxes.emplace_back(TextBoxOf(*text), text->text);
        }
    }
    ASSERT_GT(boxes.size(), fewest);
    const Box& frame = page.frame;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i].first;
        EXPECT_TRUE(b.minX >= frame.minX + 5.0 && b.maxX <= frame.maxX - 5.0 &&
                    b.minY >= frame.minY + 5.0 && b.maxY <= frame.maxY - 5.0)
            << boxes[i].second;
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(Overlap(b, boxes[j].first))
                << "\"" << boxes[i].second << "\" and \"" << boxes[j].second << "\"";
        }
    }
}

inline ChartSpec MadeUpVswrChart()
{
    ChartSpec chart;
    chart.title = "VSWR and return loss, made-up array";
    chart.x = {"frequency (MHz)", 9850.0, 10886.0};
    chart.left = {"VSWR", 1.0, 5.0};
    chart.right = ChartAxis{"return loss (dB)", 0.0, 40.0};
    ChartSeries vswr{"VSWR", {}, YAxis::Left, LineStyle::Solid};
    ChartSeries loss{"return loss", {}, YAxis::Right, LineStyle::Dashed};
    for (double f = 9850.0; f <= 10886.0; f += 2.0) {
        const double s = MadeUpVswr(f);
        vswr.points.push_back({f, s});
        // Past the axis at the match, so the curve leaves the plot there.
        const double gamma = std::max((s - 1.0) / (s + 1.0), 1e-3);
        loss.points.push_back({f, -20.0 * std::log10(gamma)});
    }
    chart.series = {vswr, loss};
    chart.references = {{2.0, "VSWR 2"}, {1.5, "VSWR 1.5"}};
    const double quarterWidth = std::sqrt(0.5);
    const double lo15 = 10368.0 - quarterWidth * (10368.0 - 10104.77);
    const double hi15 = 10368.0 + quarterWidth * (10612.87 - 10368.0);
    chart.bands = {
        {10104.77, 10612.87, "VSWR < 2: 10104.77 to 10612.87 MHz (4.90 %)"},
        {lo15, hi15,
         fmt::format("VSWR < 1.5: {:.2f} to {:.2f} MHz ({:.2f} %)", lo15, hi15,
                     100.0 * (hi15 - lo15) / 10368.0)},
    };
    chart.markers = {{10368.0, "design 10368 MHz"}};
    return chart;
}

// sin(N psi / 2) / (N sin(psi / 2)) with psi = pi sin(angle), in dB.
inline double MadeUpPatternDb(double deg)
{
    constexpr double n = 8.0;
    const double psi = std::numbers::pi * std::sin(deg * std::numbers::pi / 180.0);
    const double half = psi / 2.0;
    const double af = std::fabs(half) < 1e-12 ? 1.0 : std::sin(n * half) / (n * std::sin(half));
    return std::max(20.0 * std::log10(std::max(std::fabs(af), 1e-9)), -60.0);
}

// The half-power angle on the positive side, by bisection on the main lobe.
inline double MadeUpHalfPowerDeg()
{
    double inside = 0.0;
    double outside = 14.0; // the first null is at 14.5 degrees
    for (int i = 0; i < 60; ++i) {
        const double mid = (inside + outside) / 2.0;
        (MadeUpPatternDb(mid) > -3.0103 ? inside : outside) = mid;
    }
    return (inside + outside) / 2.0;
}

inline ChartSpec MadeUpPatternChart()
{
    ChartSpec chart;
    chart.title = "Pattern along the guide, eight equal in-phase slots";
    chart.x = {"angle from the wall's normal (deg)", -90.0, 90.0};
    chart.left = {"relative power (dB)", -60.0, 0.0};
    ChartSeries pattern{"array factor", {}, YAxis::Left, LineStyle::Solid};
    for (double deg = -90.0; deg <= 90.0; deg += 0.02) {
        pattern.points.push_back({deg, MadeUpPatternDb(deg)});
    }
    chart.series = {pattern};
    const double half = MadeUpHalfPowerDeg();
    chart.references = {{-3.0, "-3 dB"}};
    chart.markers = {{-half, fmt::format("{:.1f} deg", -half)},
                     {half, fmt::format("{:.1f} deg", half)}};
    chart.bands = {{-half, half, fmt::format("half-power beamwidth {:.1f} deg", 2.0 * half)}};
    return chart;
}

} // namespace pelorin::drawing::testing
