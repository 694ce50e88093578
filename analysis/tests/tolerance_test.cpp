#include "analysis/guide.h"
#include "analysis/match.h"
#include "analysis/systematic.h"
#include "analysis/tolerance.h"
#include "designs.h"
#include "slot/admittance.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

namespace pelorin::analysis {
namespace {

using testing::kDesigns;
using testing::Laid;
using testing::NamedDesign;

GuideAtFrequency DesignGuide(const ArrayModel& model)
{
    return GuideAt(model.wideMm, model.narrowMm, model.designFrequencyMHz).value();
}

class ToleranceOfDesign : public ::testing::TestWithParam<NamedDesign> {};

TEST_P(ToleranceOfDesign, zero_tolerance_leaves_every_run_matched)
{
    const ArrayModel model = Laid(GetParam().texts);
    const auto figures = AnalyseTolerance(model, DesignGuide(model), {0.0, 200, 7});
    ASSERT_TRUE(figures.has_value());
    EXPECT_NEAR(figures->vswrMedian, 1.0, 1e-5);
    EXPECT_NEAR(figures->vswr95th, 1.0, 1e-5);
    EXPECT_NEAR(figures->vswrWorst, 1.0, 1e-5);
}

// Without position errors the admittance at the last slot is the plain sum
// of the conductances, so VSWR 1.5 needs sum g = 1.5 or 1 / 1.5: for equal
// offsets sin^2(pi' (x + c) / a) = k sin^2(pi' x / a).
TEST_P(ToleranceOfDesign, common_offset_error_to_vswr_1_5_is_the_closed_form)
{
    const ArrayModel model = Laid(GetParam().texts);
    const auto figures = AnalyseTolerance(model, DesignGuide(model), {0.0, 1, 1});
    ASSERT_TRUE(figures.has_value());
    const double a = model.wideMm;
    const double x = std::abs(model.slots.front().offsetMm);
    const auto errorFor = [&](double k) {
        return a / 3.14159 * std::asin(std::sqrt(k) * std::sin(3.14159 * x / a)) - x;
    };
    ASSERT_TRUE(figures->offsetErrorInwardsMm.has_value());
    ASSERT_TRUE(figures->offsetErrorOutwardsMm.has_value());
    EXPECT_NEAR(*figures->offsetErrorInwardsMm, errorFor(1.0 / 1.5), 1e-4);
    EXPECT_NEAR(*figures->offsetErrorOutwardsMm, errorFor(1.5), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Designs, ToleranceOfDesign, ::testing::ValuesIn(kDesigns),
                         pelorin::testing::ByDescription{});

TEST(Tolerance, eight_slots_of_wr90_reach_vswr_1_5_at_about_minus_0_6_and_plus_0_76_mm)
{
    const ArrayModel model = testing::Wr90(8);
    const auto figures = AnalyseTolerance(model, DesignGuide(model), {0.05, 10, 1});
    ASSERT_TRUE(figures.has_value());
    EXPECT_NEAR(figures->offsetErrorInwardsMm.value_or(0.0), -0.6, 0.01);
    EXPECT_NEAR(figures->offsetErrorOutwardsMm.value_or(0.0), 0.76, 0.01);
}

// Twenty runs of two slots, redone by hand: the same draws in the same order
// (e then e' for slot 1, then for slot 2, run after run, from the engine's
// top 53 bits), the admittance carried by the textbook transform
// y' = (y + j tan(beta d)) / (1 + j y tan(beta d)), and the statistics of
// the sorted VSWRs. Small and large tolerances, as small errors take a
// shortcut to their phases.
class HandRun : public ::testing::TestWithParam<double> {};

TEST_P(HandRun, draws_offset_then_position_for_each_slot_in_turn)
{
    const ArrayModel model{22.86, 10.16, 10368.0, {{9.343, 3.1}, {28.03, -3.1}}};
    const GuideAtFrequency guide = DesignGuide(model);
    const double t = GetParam();
    constexpr std::uint64_t seed = 12345;
    constexpr int runs = 20;
    std::mt19937_64 engine(seed);
    const auto draw = [&] {
        return t * (2.0 * static_cast<double>(engine() >> 11) / 0x1.0p53 - 1.0);
    };
    const auto g = [&](double x) {
        const double s = std::sin(3.14159 * x / model.wideMm);
        return guide.conductanceFactor * s * s;
    };
    const double beta = 2.0 * std::numbers::pi / guide.guideWavelengthMm;
    const std::complex<double> j(0.0, 1.0);
    std::vector<double> vswr;
    for (int run = 0; run < runs; ++run) {
        const double e1 = draw();
        const double z1 = 9.343 + draw();
        const double e2 = draw();
        const double z2 = 28.03 + draw();
        const std::complex<double> y1 = g(3.1 + e1) - j / std::tan(beta * z1);
        const double tn = std::tan(beta * (z2 - z1));
        const std::complex<double> y = (y1 + j * tn) / (1.0 + j * y1 * tn) + g(3.1 + e2);
        const double r = std::abs((1.0 - y) / (1.0 + y));
        vswr.push_back((1.0 + r) / (1.0 - r));
    }
    std::ranges::sort(vswr);

    const auto figures = AnalyseTolerance(model, guide, {t, runs, seed});
    ASSERT_TRUE(figures.has_value());
    const double tolerance = 1e-9 * vswr.back();
    EXPECT_NEAR(figures->vswrMedian, (vswr[9] + vswr[10]) / 2.0, tolerance);
    EXPECT_NEAR(figures->vswr95th, vswr[18], tolerance); // rank ceil(0.95 * 20) = 19
    EXPECT_NEAR(figures->vswrWorst, vswr[19], tolerance);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, HandRun, ::testing::Values(0.01, 0.05, 0.4, 2.0, 8.0),
                         [](const auto& row) {
                             return "plus_or_minus_" + pelorin::testing::RowName(row.param) + "_mm";
                         });

TEST(Tolerance, a_seed_gives_the_same_figures_every_time)
{
    const ArrayModel model = testing::Wr90(16);
    const GuideAtFrequency guide = DesignGuide(model);
    const auto first = AnalyseTolerance(model, guide, {0.05, 2000, 99});
    const auto second = AnalyseTolerance(model, guide, {0.05, 2000, 99});
    const auto other = AnalyseTolerance(model, guide, {0.05, 2000, 100});
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(first->vswrMedian, second->vswrMedian);
    EXPECT_EQ(first->vswr95th, second->vswr95th);
    EXPECT_EQ(first->vswrWorst, second->vswrWorst);
    EXPECT_NE(first->vswrWorst, other->vswrWorst);
}

// The same seed draws the same errors scaled by t, so a looser tolerance
// gives a worse match at every rank.
TEST(Tolerance, figures_are_ordered_and_grow_with_the_tolerance)
{
    const ArrayModel model = testing::Wr90(8);
    const GuideAtFrequency guide = DesignGuide(model);
    const auto tight = AnalyseTolerance(model, guide, {0.05, 1001, 3});
    const auto loose = AnalyseTolerance(model, guide, {0.2, 1001, 3});
    ASSERT_TRUE(tight && loose);
    for (const auto* f : {&*tight, &*loose}) {
        EXPECT_GT(f->vswrMedian, 1.0);
        EXPECT_LE(f->vswrMedian, f->vswr95th);
        EXPECT_LE(f->vswr95th, f->vswrWorst);
    }
    EXPECT_GT(loose->vswrMedian, tight->vswrMedian);
    EXPECT_GT(loose->vswr95th, tight->vswr95th);
}

struct BadRun {
    const char* description;
    ToleranceOptions options;
    AnalysisFailure failure;

    friend void PrintTo(const BadRun& row, std::ostream* out) { *out << row.description; }
};

class RefusedRun : public ::testing::TestWithParam<BadRun> {};

TEST_P(RefusedRun, is_an_error_value)
{
    const ArrayModel model = testing::Wr90(8); // slots 18.7 mm apart, 3.1 mm off centre
    const auto figures = AnalyseTolerance(model, DesignGuide(model), GetParam().options);
    ASSERT_FALSE(figures.has_value());
    EXPECT_EQ(figures.error().kind, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedRun,
    ::testing::Values(
        BadRun{"negative tolerance", {-0.01, 10, 1}, AnalysisFailure::BadTolerance},
        BadRun{"tolerance not a number", {NAN, 10, 1}, AnalysisFailure::BadTolerance},
        BadRun{"slot could reach the end plate", {9.4, 10, 1}, AnalysisFailure::BadTolerance},
        BadRun{"slot could cross the side wall", {8.4, 10, 1}, AnalysisFailure::BadTolerance},
        BadRun{"no runs", {0.05, 0, 1}, AnalysisFailure::BadRunCount}),
    pelorin::testing::ByDescription{});

} // namespace
} // namespace pelorin::analysis

namespace pelorin::analysis {
namespace {

// Eight slots of WR-90 cut to the slot model's resonant length, offsets as
// the design gives them.
ArrayModel ResonantEight()
{
    const double spacing = 18.6859;
    ArrayModel model{22.86, 10.16, 10368.0, {}, SlotShape{13.6518, 1.8686, 1.27}};
    for (int n = 0; n < 8; ++n) {
        model.slots.push_back({spacing / 2.0 + n * spacing, n % 2 == 0 ? 3.0993 : -3.0993});
    }
    return model;
}

double VswrAtDesign(const ArrayModel& model)
{
    return MatchAt(LineOf(model), model.designFrequencyMHz)->vswr;
}

// Twenty runs of two slots as cut, redone by hand with the slot model's own
// admittance for each slot's drawn offset, length and width (drawn in that
// order, after its position): the run's first-order admittances hold to a
// small part of the spread the errors make.
TEST(ToleranceAsCut, draws_offset_position_length_and_width_and_moves_each_admittance)
{
    ArrayModel model = ResonantEight();
    model.slots.resize(2);
    const GuideAtFrequency guide = DesignGuide(model);
    const SlotShape cut = *model.cut;
    constexpr double t = 0.05;
    constexpr std::uint64_t seed = 4242;
    constexpr int runs = 20;
    std::mt19937_64 engine(seed);
    const auto draw = [&] {
        return t * (2.0 * static_cast<double>(engine() >> 11) / 0x1.0p53 - 1.0);
    };
    const double beta = 2.0 * std::numbers::pi / guide.guideWavelengthMm;
    const std::complex<double> j(0.0, 1.0);
    std::vector<double> vswr;
    for (int run = 0; run < runs; ++run) {
        std::complex<double> y = 0.0;
        double previous = 0.0;
        bool first = true;
        for (const SlotSite& site : model.slots) {
            const double offset = std::abs(site.offsetMm) + draw();
            const double centre = site.centreMm + draw();
            const double length = cut.lengthMm + draw();
            const double width = cut.widthMm + draw();
            const std::complex<double> own =
                slot::Admittance({model.wideMm, model.narrowMm},
                                 {length, width, offset, cut.wallMm}, model.designFrequencyMHz);
            const double tn = std::tan(beta * (centre - previous));
            y = first ? -j / tn : (y + j * tn) / (1.0 + j * y * tn);
            y += own;
            previous = centre;
            first = false;
        }
        const double r = std::abs((1.0 - y) / (1.0 + y));
        vswr.push_back((1.0 + r) / (1.0 - r));
    }
    std::ranges::sort(vswr);
    const double spread = vswr.back() - vswr.front();
    ASSERT_GT(spread, 0.01);

    const auto figures = AnalyseTolerance(model, guide, {t, runs, seed});
    ASSERT_TRUE(figures.has_value());
    EXPECT_NEAR(figures->vswrMedian, (vswr[9] + vswr[10]) / 2.0, 0.02 * spread);
    EXPECT_NEAR(figures->vswr95th, vswr[18], 0.02 * spread);
    EXPECT_NEAR(figures->vswrWorst, vswr[19], 0.02 * spread);
}

// A builder's mistake in every slot at once: a length error either way
// moves a resonant array off its match; the error found to give VSWR 1.5
// does; and without a known cut there is nothing to say.
TEST(Systematic, length_errors_detune_a_resonant_array_and_the_vswr_1_5_error_is_found)
{
    const ArrayModel model = ResonantEight();
    const auto figures = AnalyseSystematic(model, 0.05);
    ASSERT_TRUE(figures.has_value());
    const double matched = VswrAtDesign(model);
    EXPECT_LT(matched, 1.05);
    EXPECT_GT(figures->cutLongerByTolerance, matched);
    EXPECT_GT(figures->cutShorterByTolerance, matched);
    ASSERT_TRUE(figures->lengthErrorShorterMm && figures->lengthErrorLongerMm);
    EXPECT_LT(*figures->lengthErrorShorterMm, -0.05);
    EXPECT_GT(*figures->lengthErrorLongerMm, 0.05);
    for (const double error : {*figures->lengthErrorShorterMm, *figures->lengthErrorLongerMm}) {
        ArrayModel cut = model;
        cut.cut->lengthMm += error;
        EXPECT_NEAR(VswrAtDesign(cut), 1.5, 0.005) << error;
    }

    ArrayModel unknown = model;
    unknown.cut.reset();
    EXPECT_FALSE(AnalyseSystematic(unknown, 0.05).has_value());
}

} // namespace
} // namespace pelorin::analysis
