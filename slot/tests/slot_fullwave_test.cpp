// The slot model against openEMS: one slot in WR-90, a quarter guide
// wavelength from a short, simulated as it would be cut, its admittance read
// off the run at the slot's centre with the short's own susceptance taken
// away. Slow: a full-wave run a row (label fullwave).

#include "fullwave/engine.h"
#include "slot/admittance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

namespace pelorin::slot {
namespace {

constexpr double kPi = std::numbers::pi;
const Guide kWr90{22.86, 10.16};
constexpr double kDesignMHz = 10368.0;
constexpr double kWallMm = 1.27;
constexpr double kWidthMm = 1.8686;
constexpr double kOffsetMm = 3.1005; // an eighth of the power, as in 8-slot arrays

double PhaseConstant(double mhz)
{
    const double k = 2.0 * kPi * mhz / kLightMmPerMicrosecond;
    return std::sqrt(k * k - std::pow(kPi / kWr90.wideMm, 2.0));
}

// Where a susceptance changes sign, between the samples either side.
std::optional<double> ZeroOf(const std::vector<double>& mhz, const std::vector<double>& b)
{
    for (std::size_t i = 1; i < b.size(); ++i) {
        if ((b[i - 1] > 0.0) != (b[i] > 0.0)) {
            return mhz[i - 1] + (mhz[i] - mhz[i - 1]) * b[i - 1] / (b[i - 1] - b[i]);
        }
    }
    return std::nullopt;
}

struct Resonance {
    double mhz;
    double conductance;
};

Resonance ModelResonance(double lengthMm, const std::vector<double>& mhz)
{
    std::vector<double> b;
    for (const double f : mhz) {
        b.push_back(Admittance(kWr90, {lengthMm, kWidthMm, kOffsetMm, kWallMm}, f).imag());
    }
    const auto zero = ZeroOf(mhz, b);
    if (!zero) {
        return {0.0, 0.0};
    }
    return {*zero, Admittance(kWr90, {lengthMm, kWidthMm, kOffsetMm, kWallMm}, *zero).real()};
}

struct Measured {
    double simulatedMHz;
    double modelledMHz;
    double simulatedConductance;
    double modelledConductance;
};

// One slot of this length simulated, and the model's figures beside it;
// nothing when openEMS is not installed.
std::optional<Measured> Measure(double lengthMm)
{
    const char* mesh = std::getenv("PELORIN_FULLWAVE_MESH");
    fullwave::Job job;
    job.wideMm = kWr90.wideMm;
    job.narrowMm = kWr90.narrowMm;
    job.wallMm = kWallMm;
    job.designMHz = kDesignMHz;
    const double lambdaG = 2.0 * kPi / PhaseConstant(kDesignMHz);
    job.slots = {{lambdaG / 4.0, kOffsetMm, lengthMm, kWidthMm}};
    job.lowMHz = 0.92 * kDesignMHz;
    job.highMHz = 1.08 * kDesignMHz;
    job.points = 161;
    job.mesh =
        fullwave::MeshNamed(mesh != nullptr ? mesh : "coarse").value_or(fullwave::Mesh::Coarse);
    job.threads = 4;
    const fullwave::EngineSetup engine{"/usr/bin/python3", ENGINE_SCRIPT, ""};
    if (!fullwave::CheckEngine(engine)) {
        return std::nullopt;
    }
    const auto run = fullwave::Simulate(job, engine);
    EXPECT_TRUE(run.has_value()) << run.error();
    if (!run) {
        return Measured{};
    }
    std::vector<double> mhz;
    std::vector<double> b;
    std::vector<double> g;
    for (const fullwave::SweepPoint& point : run->sweep) {
        const std::complex<double> y = (1.0 - point.s11) / (1.0 + point.s11);
        // The short behind the slot adds -j cot(beta d); take it away.
        const double shortSusceptance = -1.0 / std::tan(PhaseConstant(point.mhz) * lambdaG / 4.0);
        mhz.push_back(point.mhz);
        b.push_back(y.imag() - shortSusceptance);
        g.push_back(y.real());
    }
    const auto simulated = ZeroOf(mhz, b);
    EXPECT_TRUE(simulated.has_value()) << "the simulated slot does not resonate in the sweep";
    if (!simulated) {
        return Measured{};
    }
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < mhz.size(); ++i) {
        if (std::fabs(mhz[i] - *simulated) < std::fabs(mhz[nearest] - *simulated)) {
            nearest = i;
        }
    }
    const Resonance model = ModelResonance(lengthMm, mhz);
    std::printf("%s mesh, %.3f mm slot: resonance %.1f MHz simulated, %.1f MHz modelled "
                "(%+.2f %%); conductance there %.4f simulated, %.4f modelled\n",
                fullwave::Name(job.mesh).data(), lengthMm, *simulated, model.mhz,
                100.0 * (model.mhz / *simulated - 1.0), g[nearest], model.conductance);
    return Measured{*simulated, model.mhz, g[nearest], model.conductance};
}

// The model takes a flat, infinite ground plane where the run has the bare
// tube, 25.4 mm across, less than a wavelength: measured so, the model
// resonates 2.3 % low and takes 23 % more conductance on the normal mesh
// (3.4 % and 38 % on the coarse one). That bias is the same for every
// length, so how the resonance moves with the length is held closely.
TEST(FullWaveSlot, resonates_as_the_model_says_as_its_length_changes)
{
    const auto shorter = Measure(13.8);
    const auto longer = Measure(14.4676);
    if (!shorter || !longer) {
        GTEST_SKIP() << "openEMS is not installed";
    }
    ASSERT_GT(shorter->modelledMHz, 0.0);
    ASSERT_GT(longer->modelledMHz, 0.0);
    for (const Measured* m : {&*shorter, &*longer}) {
        EXPECT_NEAR(m->modelledMHz / m->simulatedMHz, 1.0, 0.04);
        EXPECT_GT(m->modelledConductance, m->simulatedConductance);
        EXPECT_LT(m->modelledConductance, 1.5 * m->simulatedConductance);
    }
    const double modelled = shorter->modelledMHz / longer->modelledMHz;
    const double simulated = shorter->simulatedMHz / longer->simulatedMHz;
    EXPECT_NEAR(modelled / simulated, 1.0, 0.003)
        << "resonances move by " << modelled << " modelled, " << simulated << " simulated";
    EXPECT_NEAR((shorter->modelledConductance / shorter->simulatedConductance) /
                    (longer->modelledConductance / longer->simulatedConductance),
                1.0, 0.05);
}

} // namespace
} // namespace pelorin::slot
