#include "run/design_run.h"

#include "fullwave/mesh_error.h"
#include "run/shapes.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pelorin::run {
namespace {

namespace fs = std::filesystem;

Settings EightSlotsOfWr90()
{
    Settings settings;
    const auto guide = design::FindWaveguide("WR-90");
    settings.texts = {"8", std::string(guide->wideInches), std::string(guide->narrowInches),
                      "10368"};
    settings.waveguide = *guide;
    settings.layout = true;
    settings.wallMm = 1.27;
    settings.fullWave.mesh = fullwave::Mesh::Coarse;
    return settings;
}

// The prediction, the engine and the drawing see each slot where the cutting
// list puts it, on the same side: one convention, written once.
TEST(DesignRun, every_view_of_the_array_puts_each_slot_in_the_same_place)
{
    const Outcome outcome = Calculate(EightSlotsOfWr90());
    ASSERT_FALSE(outcome.failure.has_value());
    ASSERT_TRUE(outcome.layout.has_value());
    const design::Layout& layout = *outcome.layout;
    const auto model = ArrayModelOf(outcome.values, layout);
    design::Layout cut = layout;
    design::CutEverySlot(cut, 14.0);
    const auto job = FullWaveJobOf(outcome.values, cut, 1.27, fullwave::Mesh::Coarse, 2);
    const auto shop = ShopDrawingOf(layout, std::nullopt, drawing::SlotEnds::Square, {});
    ASSERT_EQ(layout.slots.size(), 8u);
    ASSERT_EQ(model.slots.size(), 8u);
    ASSERT_EQ(job.slots.size(), 8u);
    ASSERT_EQ(shop.slots.size(), 8u);
    for (std::size_t i = 0; i < layout.slots.size(); ++i) {
        const double sign = i % 2 == 0 ? 1.0 : -1.0; // slot 1 on the left
        EXPECT_EQ(model.slots[i].centreMm, layout.slots[i].distanceMm);
        EXPECT_EQ(job.slots[i].centreMm, layout.slots[i].distanceMm);
        EXPECT_EQ(shop.slots[i].centreMm, layout.slots[i].distanceMm);
        EXPECT_EQ(model.slots[i].offsetMm, sign * layout.slotOffsetMm);
        EXPECT_EQ(job.slots[i].offsetMm, sign * layout.slotOffsetMm);
        EXPECT_EQ(shop.slots[i].side,
                  sign > 0 ? drawing::SlotSide::Left : drawing::SlotSide::Right);
        EXPECT_EQ(job.slots[i].lengthMm, 14.0);
    }
    // The engine sweeps what the prediction sweeps by default.
    const auto sweep = analysis::DefaultSweep(10368.0);
    EXPECT_EQ(job.lowMHz, sweep.front());
    EXPECT_EQ(job.highMHz, sweep.back());
    EXPECT_EQ(job.points, kFullWaveSweepPoints);
}

class FullWaveRun : public pelorin::testing::ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        engine_ = {"/usr/bin/python3", STUB_ENGINE, PathOf("cache")};
        ::setenv("TMPDIR", PathOf("").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("TMPDIR");
        ::unsetenv("STUB_FAIL");
        ::unsetenv("STUB_SLEEP");
        ::unsetenv("STUB_RESONANT_MM");
        ScratchFolder::TearDown();
    }
    fullwave::EngineSetup engine_;
};

// The stand-in engine's resonance is at the design frequency for 14 mm slots.
TEST_F(FullWaveRun, a_tuned_length_is_the_length_the_array_is_verified_with)
{
    ::setenv("STUB_RESONANT_MM", "13.8", 1); // within the tune's reach of the model's length
    Settings settings = EightSlotsOfWr90();
    settings.fullWave.tune = settings.fullWave.verify = settings.fullWave.tunedLength = true;
    Outcome outcome = Calculate(settings);
    std::vector<FullWaveStep::Kind> steps;
    int ended = 0;
    RunFullWave(settings, engine_, outcome,
                {[&](const FullWaveStep& step, const fullwave::Progress&) {
                     if (steps.empty() || steps.back() != step.kind) {
                         steps.push_back(step.kind);
                     }
                 },
                 [&] { ++ended; }});
    ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message;
    EXPECT_EQ(outcome.slotLength, SlotLength::Tuned);
    // The mesh matches at 13.8 mm; what is cut is that brought to the
    // converged mesh's, which this mesh then reads as mismatched.
    EXPECT_NEAR(outcome.tuning->meshLengthMm, 13.8, 0.02);
    EXPECT_LT(outcome.tuning->verification.atDesign.vswr, 1.1);
    EXPECT_NEAR(outcome.layout->slotLengthMm,
                fullwave::ConvergedLengthMm(13.8, settings.fullWave.mesh), 0.02);
    EXPECT_EQ(outcome.layout->slotLengthMm, outcome.tuning->lengthMm);
    EXPECT_EQ(outcome.portChecks.size(), 2u);
    EXPECT_GT(outcome.verification->atDesign.vswr, outcome.tuning->verification.atDesign.vswr);
    EXPECT_EQ(steps, (std::vector{FullWaveStep::Kind::PortCheck, FullWaveStep::Kind::Tune,
                                  FullWaveStep::Kind::Verify}));
    EXPECT_EQ(ended, 3);
}

TEST_F(FullWaveRun, a_failed_run_is_a_failure_of_its_step_not_an_end)
{
    Settings settings = EightSlotsOfWr90();
    settings.fullWave.verify = true;
    settings.fullWave.slotLengthMm = 13.0;
    Outcome outcome = Calculate(settings);
    RunFullWave(settings, engine_, outcome); // the port checks pass and are cached
    ASSERT_FALSE(outcome.failure.has_value());
    EXPECT_EQ(outcome.slotLength, SlotLength::Given);

    ::setenv("STUB_FAIL", "1", 1);
    settings.fullWave.slotLengthMm = 13.5;
    Outcome failed = Calculate(settings);
    RunFullWave(settings, engine_, failed);
    ASSERT_TRUE(failed.failure.has_value());
    EXPECT_EQ(failed.failure->stage, Failure::Stage::Verify);
    EXPECT_NE(failed.failure->message.find("the mesh has no room for slot 3"), std::string::npos)
        << failed.failure->message;
    EXPECT_EQ(failed.stopSignal, 0);
}

// The full-wave run in a child process, which reports a stop at `stage`
// as 100 and the signal in its exit status, anything else as 1.
pid_t RunInChild(const Settings& settings, const fullwave::EngineSetup& engine,
                 Failure::Stage stage)
{
    const pid_t child = ::fork();
    if (child == 0) {
        Outcome outcome = Calculate(settings);
        RunFullWave(settings, engine, outcome);
        ::_exit(outcome.failure && outcome.failure->stage == stage ? 100 + outcome.stopSignal : 1);
    }
    return child;
}

// A stop comes back to the caller, who decides to end the process: here a
// child process reports the signal in its exit status instead.
TEST_F(FullWaveRun, a_stop_comes_back_as_the_signal_that_stopped_the_run)
{
    const std::string running = PathOf("running");
    ::setenv("STUB_SLEEP", running.c_str(), 1);
    Settings settings = EightSlotsOfWr90();
    settings.fullWave.verify = true;
    settings.fullWave.slotLengthMm = 14.5;
    const pid_t child = RunInChild(settings, engine_, Failure::Stage::Verify);
    ASSERT_GE(child, 0);
    for (int i = 0; i < 200 && !fs::exists(running); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(running)) << "the stand-in engine never started";
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the run ended the process itself";
    EXPECT_EQ(WEXITSTATUS(status), 100 + SIGTERM);
    // The run's own work folder went with the stop; the cache stays.
    for (const auto& entry : fs::directory_iterator(PathOf(""))) {
        EXPECT_NE(entry.path().filename().string().rfind("pelorin-fullwave", 0), 0u)
            << entry.path();
    }
}

// A stop while the tune's runs go at once ends every one of their engines.
TEST_F(FullWaveRun, a_stop_ends_every_engine_running_at_once)
{
    const std::string running = PathOf("running");
    ::setenv("STUB_SLEEP", running.c_str(), 1);
    Settings settings = EightSlotsOfWr90();
    settings.fullWave.tune = true;
    settings.fullWave.threads = 4;
    const pid_t child = RunInChild(settings, engine_, Failure::Stage::Tune);
    ASSERT_GE(child, 0);
    std::vector<pid_t> engines;
    for (int i = 0; i < 200 && engines.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engines.clear();
        std::ifstream in(running);
        for (pid_t pid = 0; in >> pid;) {
            engines.push_back(pid);
        }
    }
    ASSERT_EQ(engines.size(), 2u) << "the two runs never went at once";
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the run ended the process itself";
    EXPECT_EQ(WEXITSTATUS(status), 100 + SIGTERM);
    for (const pid_t engine : engines) {
        EXPECT_TRUE(::kill(engine, 0) != 0 && errno == ESRCH) << "engine " << engine << " runs on";
    }
}

} // namespace
} // namespace pelorin::run
