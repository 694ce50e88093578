#include "run/design_run.h"

#include "fullwave/mesh_error.h"

#include "testing/scratch_folder.h"

#include <fmt/format.h>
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

// With the guide's higher modes in the design and the prediction alike, the
// prediction's linear system finds the design's match and taper again; the
// modes move the slots by enough to matter, and a design without them is
// mismatched and off its taper in the model with them.
TEST(TaperedDesign, the_guides_higher_modes_enter_design_and_prediction_alike)
{
    const taper::Taper taylor{taper::Kind::Taylor, 25.0, 4};
    const auto designed = [&](bool modes) {
        Settings settings = SlotsOfWr90(8, taylor, true);
        settings.guideModes = modes;
        Outcome outcome = Calculate(settings);
        EXPECT_FALSE(outcome.failure.has_value()) << outcome.failure->message;
        return outcome;
    };
    Settings withModes = SlotsOfWr90(8, taylor, true);
    withModes.guideModes = true;
    Outcome inside = designed(true);
    Predict(withModes, inside);
    ASSERT_TRUE(inside.prediction.has_value());
    const analysis::Analysis& a = *inside.prediction;
    EXPECT_LT(a.design.vswr, 1.01);
    const std::vector<double> asked = taper::Amplitudes(taylor, 8);
    for (std::size_t n = 0; n < asked.size(); ++n) {
        EXPECT_NEAR(std::abs(a.excitations[n]) / asked[n], 1.0, 0.002) << "slot " << n + 1;
        EXPECT_NEAR(std::arg(a.excitations[n] / a.excitations[3]), 0.0, 0.01) << "slot " << n + 1;
    }
    EXPECT_NE(a.statements[1].find("higher modes"), std::string::npos) << a.statements[1];

    // The design without the modes, seen by the model with them.
    Outcome outside = designed(false);
    ASSERT_TRUE(outside.layout.has_value() && inside.layout.has_value());
    double moved = 0.0;
    for (std::size_t n = 0; n < asked.size(); ++n) {
        moved = std::max(
            moved, std::fabs(outside.layout->slots[n].lengthMm - inside.layout->slots[n].lengthMm));
    }
    EXPECT_GT(moved, 0.02) << "the modes changed no slot's length";
    Predict(withModes, outside);
    double worst = 0.0;
    for (std::size_t n = 0; n < asked.size(); ++n) {
        const auto& e = outside.prediction->excitations;
        worst = std::max(worst,
                         std::fabs(std::abs(e[n]) / std::abs(e[3]) / (asked[n] / asked[3]) - 1.0));
    }
    EXPECT_GT(worst, 0.01) << "without the modes the taper should be missed by more";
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
        for (const char* name :
             {"TMPDIR", "STUB_RESONANT_MM", "STUB_MOMENTS", "STUB_SIDELOBE_DB"}) {
            ::unsetenv(name);
        }
        ScratchFolder::TearDown();
    }

    // The 8-slot Taylor design, and the stand-in engine resonant with it at
    // the design frequency, its slots' moments (voltage times length) the
    // taper's times `errors`: [size, phase in degrees] for each slot, and
    // its far field's highest sidelobe `farFieldDb`.
    Outcome Designed(const std::vector<std::pair<double, double>>& errors,
                     double farFieldDb = -60.0)
    {
        ::setenv("STUB_SIDELOBE_DB", std::to_string(farFieldDb).c_str(), 1);
        settings_.analysis.reset();
        settings_.fullWave.tune = true;
        settings_.fullWave.mesh = fullwave::Mesh::Coarse;
        ::setenv("TMPDIR", PathOf("").c_str(), 1);
        Outcome outcome = Calculate(settings_);
        EXPECT_FALSE(outcome.failure.has_value());
        ::setenv("STUB_RESONANT_MM", std::to_string(outcome.layout->slots[0].lengthMm).c_str(), 1);
        std::string moments = "[";
        for (std::size_t n = 0; n < errors.size(); ++n) {
            moments += fmt::format("{}[{}, {}]", n == 0 ? "" : ",",
                                   outcome.askedVoltages[n] * errors[n].first, errors[n].second);
        }
        ::setenv("STUB_MOMENTS", (moments + "]").c_str(), 1);
        return outcome;
    }

    void Tune(Outcome& outcome, std::vector<int>* runs = nullptr)
    {
        FullWaveObserver observer;
        observer.progress = [&](const FullWaveStep& step, const fullwave::Progress&) {
            if (runs != nullptr && step.kind == FullWaveStep::Kind::Tune &&
                (runs->empty() || runs->back() != step.run)) {
                runs->push_back(step.run);
            }
        };
        RunFullWave(settings_, {"/usr/bin/python3", STUB_ENGINE, PathOf("cache")}, outcome,
                    observer);
        ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message;
        ASSERT_TRUE(outcome.designTuning.has_value());
    }

    Settings settings_ = SlotsOfWr90(8, {taper::Kind::Taylor, 25.0, 4}, true);
};

// An engine that finds the design on its taper and matched settles the tune
// at once, and the design is cut as designed but for the mesh's error.
TEST_F(TaperedTune, an_array_found_on_its_taper_stops_after_one_run)
{
    Outcome outcome = Designed(std::vector(8, std::pair{1.0, 0.0}));
    const design::Layout designed = *outcome.layout;
    Tune(outcome);
    const DesignTuning& tuning = *outcome.designTuning;
    ASSERT_EQ(tuning.runs.size(), 1u);
    EXPECT_TRUE(tuning.runs[0].settled);
    EXPECT_LT(tuning.runs[0].worstVoltageShare, 1e-6);
    EXPECT_LT(tuning.runs[0].worstPhaseDeg, 1e-4);
    EXPECT_LT(tuning.runs[0].vswr, 1.01);
    // The taper's own array factor, each slot radiating as it does round
    // the tube: -24.9 dB, where over a ground plane it is -25.1 dB.
    ASSERT_TRUE(tuning.runs[0].sidelobeDb.has_value());
    EXPECT_NEAR(*tuning.runs[0].sidelobeDb, -25.1, 0.3);
    EXPECT_EQ(outcome.slotLength, SlotLength::Tuned);
    for (std::size_t n = 0; n < 8; ++n) {
        EXPECT_EQ(outcome.layout->slots[n].offsetMm, designed.slots[n].offsetMm);
        EXPECT_NEAR(outcome.layout->slots[n].lengthMm,
                    fullwave::ConvergedLengthMm(designed.slots[n].lengthMm, fullwave::Mesh::Coarse),
                    1e-9);
    }
}

// Slot 2 found 5 % strong and slot 8 turned 6 degrees: each run says so,
// the correction asks less offset of slot 2 and another length of slot 8,
// and an engine that goes on finding the same never settles: three runs.
TEST_F(TaperedTune, voltages_off_the_taper_correct_the_slots_they_are_off_at)
{
    std::vector errors(8, std::pair{1.0, 0.0});
    errors[1].first = 1.05;
    errors[7].second = 6.0;
    Outcome outcome = Designed(errors);
    const design::Layout designed = *outcome.layout;
    std::vector<int> runs;
    Tune(outcome, &runs);
    const DesignTuning& tuning = *outcome.designTuning;
    EXPECT_EQ(runs, (std::vector{1, 2, 3}));
    ASSERT_EQ(tuning.runs.size(), 3u);
    EXPECT_NEAR(tuning.runs[0].worstVoltageShare, 0.05, 0.01);
    EXPECT_NEAR(tuning.runs[0].worstPhaseDeg, 6.0, 1.0);
    EXPECT_FALSE(tuning.runs[0].settled);
    const auto& second = tuning.runs[1].design.slots;
    EXPECT_LT(second[1].offsetMm, designed.slots[1].offsetMm - 0.01);
    EXPECT_GT(std::fabs(second[7].lengthMm - designed.slots[7].lengthMm), 0.03);
    EXPECT_NEAR(second[3].lengthMm, designed.slots[3].lengthMm, 0.03);
    // What is cut is the best run's design, brought to the converged mesh.
    const auto& best = tuning.runs[tuning.best].design.slots;
    for (std::size_t n = 0; n < 8; ++n) {
        EXPECT_EQ(outcome.layout->slots[n].offsetMm, best[n].offsetMm);
        EXPECT_NEAR(outcome.layout->slots[n].lengthMm,
                    fullwave::ConvergedLengthMm(best[n].lengthMm, fullwave::Mesh::Coarse), 1e-9);
    }
    ASSERT_TRUE(outcome.tuning.has_value());
    EXPECT_EQ(outcome.tuning->simulations, 3);
}
// A far field standing 2 dB above its voltages' array factor aims the later
// runs at a taper 2 dB deeper: their voltages are held against it, and the
// design moves to it, the end slots weaker.
TEST_F(TaperedTune, a_far_field_above_its_voltages_aims_the_taper_deeper)
{
    const double voltagesDb = -24.93; // the taper's own, each slot as round the tube
    Outcome outcome = Designed(std::vector(8, std::pair{1.0, 0.0}), voltagesDb + 2.0);
    const design::Layout designed = *outcome.layout;
    Tune(outcome);
    const DesignTuning& tuning = *outcome.designTuning;
    ASSERT_TRUE(tuning.runs[0].sidelobeDb.has_value());
    ASSERT_NEAR(*tuning.runs[0].sidelobeDb, voltagesDb, 0.02);
    EXPECT_NEAR(tuning.aimDeeperDb, 2.0, 0.02);
    const auto deeper = taper::Amplitudes({taper::Kind::Taylor, 25.0 + tuning.aimDeeperDb, 4}, 8);
    ASSERT_EQ(tuning.aimedVoltages.size(), 8u);
    for (std::size_t n = 0; n < 8; ++n) {
        EXPECT_NEAR(tuning.aimedVoltages[n], deeper[n], 1e-12);
    }
    // The engine still finds the 25 dB taper, which is off the deeper one.
    ASSERT_EQ(tuning.runs.size(), 3u);
    EXPECT_GT(tuning.runs[1].worstVoltageShare, 0.03);
    EXPECT_LT(tuning.runs[1].design.slots[0].offsetMm, designed.slots[0].offsetMm - 0.05);
    ASSERT_TRUE(tuning.runs[0].farFieldSidelobeDb.has_value());
    EXPECT_FALSE(tuning.runs[1].farFieldSidelobeDb.has_value()); // S11 and voltages alone
}

} // namespace
} // namespace pelorin::run
