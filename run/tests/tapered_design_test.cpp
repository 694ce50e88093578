#include "run/design_run.h"

#include "fullwave/mesh_error.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ranges>
#include <string>

namespace pelorin::run {
namespace {

Settings SlotsOfWr90(int count, taper::Taper taper, bool coupling)
{
    Settings settings;
    const auto guide = design::FindWaveguide("WR-90");
    settings.texts = {std::to_string(count), std::string(guide->wideInches),
                      std::string(guide->narrowInches), "10368"};
    settings.waveguide = *guide;
    settings.layout = true;
    settings.wallMm = 1.27;
    settings.taper = taper;
    settings.coupling = coupling;
    settings.analysis = analysis::AnalysisOptions{};
    settings.analysis->tolerance.runs = 200;
    return settings;
}

// The design's own goal, checked by the prediction, which solves the coupled
// array forwards, one linear system, rather than slot by slot as the design
// does: a match, the sidelobes asked for, and the voltages of the taper.
TEST(TaperedDesign, a_taylor_array_with_coupling_matches_with_its_sidelobes_and_taper)
{
    const taper::Taper taylor{taper::Kind::Taylor, 25.0, 4};
    const Settings settings = SlotsOfWr90(16, taylor, true);
    Outcome outcome = Calculate(settings);
    Predict(settings, outcome);
    ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message;
    ASSERT_TRUE(outcome.synthesis.has_value());
    EXPECT_EQ(outcome.slotLength, SlotLength::Designed);
    const analysis::Analysis& a = *outcome.prediction;
    EXPECT_LT(a.design.vswr, 1.1);
    ASSERT_TRUE(a.pattern.highestSidelobeDb.has_value());
    EXPECT_NEAR(*a.pattern.highestSidelobeDb, -25.0, 1.0);
    const std::vector<double> asked = taper::Amplitudes(taylor, 16);
    for (std::size_t n = 0; n < asked.size(); ++n) {
        EXPECT_NEAR(std::abs(a.excitations[n]) / asked[n], 1.0, 0.03) << "slot " << n + 1;
        EXPECT_NEAR(std::arg(a.excitations[n] / a.excitations[7]), 0.0, 0.03) << "slot " << n + 1;
    }
    // Offsets follow the taper down to the edges, and every slot is cut to
    // its own length.
    const auto& slots = outcome.layout->slots;
    EXPECT_LT(slots.front().offsetMm, 0.6 * slots[7].offsetMm);
    EXPECT_NE(slots.front().lengthMm, slots[7].lengthMm);
    EXPECT_FALSE(design::EverySlotAlike(*outcome.layout));
    // Every model's statement says the coupling is in, none that it is left out.
    for (const std::string& statement : a.statements) {
        EXPECT_EQ(statement.find("mutual coupling"), std::string::npos) << statement;
    }
    EXPECT_NE(a.statements[1].find("every other slot's through the half space"), std::string::npos);
    ASSERT_TRUE(a.tolerance.sidelobes.has_value());
    EXPECT_GE(a.tolerance.sidelobes->percentile95Db, a.tolerance.sidelobes->medianDb);
}

// A measurement of the design cut 1 % long, as the prediction of those
// slots stands in for it: the fit finds the one factor, and the advice is
// in it, not in a length no slot has.
TEST(TaperedDesign, a_measurement_is_fitted_as_one_factor_on_every_length)
{
    Settings settings = SlotsOfWr90(4, {taper::Kind::Taylor, 20.0, 3}, true);
    settings.analysis->tolerance.runs = 10;
    Outcome cut = Calculate(settings);
    ASSERT_FALSE(cut.failure.has_value()) << cut.failure->message;
    const design::Layout designed = *cut.layout;
    design::ScaleEveryLength(*cut.layout, 1.01);
    Predict(settings, cut);
    ASSERT_TRUE(cut.prediction.has_value());
    // Every eighth point: a VNA's 50 points across the band are plenty.
    const auto& points = cut.prediction->sweep.points;
    for (std::size_t i = 0; i < points.size(); i += 8) {
        settings.measured.push_back({points[i].mhz, points[i].s11});
    }
    Outcome outcome = Calculate(settings);
    Predict(settings, outcome);
    ASSERT_TRUE(outcome.measurement.has_value());
    ASSERT_TRUE(outcome.measurement->actingFactor.has_value());
    EXPECT_NEAR(*outcome.measurement->actingFactor, 1.01, 0.001);
    EXPECT_FALSE(outcome.measurement->adviseCutMm.has_value());
    EXPECT_EQ(
        outcome.measurement->longestCutMm,
        std::ranges::max(designed.slots | std::views::transform(&design::SlotPlacement::lengthMm)));
}

TEST(TaperedDesign, refuses_a_taper_whose_edge_slots_would_be_too_close_to_the_centreline)
{
    Settings settings = SlotsOfWr90(40, {taper::Kind::Chebyshev, 45.0, 4}, true);
    settings.minOffsetMm = 0.3;
    const Outcome outcome = Calculate(settings);
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_EQ(outcome.failure->stage, Failure::Stage::Synthesis);
    ASSERT_TRUE(outcome.failure->refusal.has_value());
    EXPECT_EQ(outcome.failure->refusal->kind, synthesis::Refusal::Kind::OffsetTooSmall);
}

class TaperedTune : public pelorin::testing::ScratchFolder {
protected:
    void TearDown() override
    {
        ::unsetenv("TMPDIR");
        ::unsetenv("STUB_RESONANT_MM");
        ScratchFolder::TearDown();
    }
};

// The tune scales every designed length by one factor: the taper's
// proportions are kept, whatever the common length comes to.
TEST_F(TaperedTune, scales_every_designed_length_by_one_factor)
{
    Settings settings = SlotsOfWr90(8, {taper::Kind::Taylor, 25.0, 4}, true);
    settings.analysis.reset();
    settings.fullWave.tune = settings.fullWave.tunedLength = true;
    settings.fullWave.mesh = fullwave::Mesh::Coarse;
    ::setenv("TMPDIR", PathOf("").c_str(), 1);
    Outcome outcome = Calculate(settings);
    ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message;
    const design::Layout designed = *outcome.layout;
    // The stand-in engine resonates when slot 1 is this long.
    const double wanted = designed.slots.front().lengthMm * 1.01;
    ::setenv("STUB_RESONANT_MM", std::to_string(wanted).c_str(), 1);
    RunFullWave(settings, {"/usr/bin/python3", STUB_ENGINE, PathOf("cache")}, outcome);
    ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message;
    EXPECT_EQ(outcome.slotLength, SlotLength::Tuned);
    const auto& tuned = outcome.layout->slots;
    EXPECT_NEAR(tuned.front().lengthMm, fullwave::ConvergedLengthMm(wanted, fullwave::Mesh::Coarse),
                0.02);
    const double factor = tuned.front().lengthMm / designed.slots.front().lengthMm;
    for (std::size_t n = 0; n < tuned.size(); ++n) {
        EXPECT_NEAR(tuned[n].lengthMm / designed.slots[n].lengthMm, factor, 1e-12);
        EXPECT_EQ(tuned[n].offsetMm, designed.slots[n].offsetMm);
    }
}

} // namespace
} // namespace pelorin::run
