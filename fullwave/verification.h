#pragma once

#include "fullwave/job.h"

#include <complex>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::fullwave {

struct SweepPoint {
    double mhz;
    std::complex<double> s11;
};

struct SlotVoltage {
    int number;
    double magnitude; // relative to the slot nearest the feed
    double phaseDeg;
};

// What the engine reports of one run.
struct EngineResult {
    std::string mesh;
    long long cells = 0;
    std::vector<SweepPoint> sweep;
    std::vector<double> anglesDeg; // in the slots' H-plane, from the wall's normal
    std::vector<double> relativeDb;
    std::optional<double> directivityDbi;
    std::vector<SlotVoltage> slotVoltages;
    double seconds = 0.0;
    long long timesteps = 0;
    std::optional<double> energyDecayDb;
    std::string statement; // the model, and what it leaves out
    // A port check's verdict, and what it measured.
    std::optional<bool> portCheckPassed;
    std::string portCheckSummary;
};

// The engine's RESULT.json, or why it is not one: every number finite and
// every count a whole number in range.
std::expected<EngineResult, std::string> ParseEngineResult(std::string_view json);

// An FDTD run whose energy has not quite decayed may reflect a little more
// than it was sent; more than this is no physics but a broken result.
inline constexpr double kReflectionSlack = 0.02;

// Whether a result, fresh or cached, fits the job it is said to be of: its
// mesh, a sweep rising inside the job's, |S11| at most 1 + kReflectionSlack,
// a pattern in order, slots the array has and text free of control
// characters. Nothing unchecked is shown or cached.
std::expected<void, std::string> CheckEngineResult(const EngineResult& result, const Job& job);
std::string EngineResultJson(const EngineResult& result);

struct MatchFigure {
    double mhz;
    double vswr;
    double returnLossDb;
};

struct FrequencyBand {
    double lowMHz;
    double highMHz;
    bool lowAtSweepEnd; // the VSWR stayed below the limit to the sweep's end
    bool highAtSweepEnd;
};

// The figures a builder reads off a run, from its samples.
struct Verification {
    std::vector<MatchFigure> match;
    MatchFigure best;                        // the sample of lowest VSWR
    MatchFigure atDesign;                    // |S11| interpolated at the design frequency
    std::optional<FrequencyBand> vswrBelow2; // around the design frequency, else the best match
    double peakDeg = 0.0;
    std::optional<double> beamwidthDeg;      // half power, interpolated between samples
    std::optional<double> highestSidelobeDb; // outside the main lobe's first minima
    std::optional<double> directivityDbi;
    std::vector<SlotVoltage> slotVoltages;
};

Verification Verify(const EngineResult& result, double designMHz);

} // namespace pelorin::fullwave
