// The slot model against openEMS: one slot a quarter guide wavelength from a
// short, simulated as it would be cut, its admittance read off the run at
// the slot's centre with the short's own susceptance taken away. Slow: two
// full-wave runs a band (label fullwave).

#include "fullwave/engine.h"
#include "slot/admittance.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::slot {
namespace {

constexpr double kPi = std::numbers::pi;

// A slot of an 8-slot array's offset (an eighth of the power), as wide as
// the design makes it, through the standard tube's wall; two lengths.
struct Band {
    const char* name;
    Guide guide;
    double mhz;
    double wallMm;
    double widthMm;
    double offsetMm;
    std::array<double, 2> lengthsMm; // shorter, and half the free-space wavelength
};

const Band kBands[] = {
    {"WR90", {22.86, 10.16}, 10368.0, 1.27, 1.8686, 3.1005, {13.8, 14.4676}},
    {"WR62", {15.799, 7.899}, 15000.0, 1.016, 1.29, 2.28, {9.5, 10.0}},
};

double PhaseConstant(const Band& band, double mhz)
{
    const double k = 2.0 * kPi * mhz / kLightMmPerMicrosecond;
    return std::sqrt(k * k - std::pow(kPi / band.guide.wideMm, 2.0));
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

struct Measured {
    double simulatedMHz = 0.0;
    double modelledMHz = 0.0;
    double simulatedConductance = 0.0;
    double modelledConductance = 0.0;
};

// One slot of this length simulated, and the model's figures beside it;
// nothing when openEMS is not installed.
std::optional<Measured> Measure(const Band& band, double lengthMm, bool groundPlane = false)
{
    const char* mesh = std::getenv("PELORIN_FULLWAVE_MESH");
    fullwave::Job job;
    job.wideMm = band.guide.wideMm;
    job.narrowMm = band.guide.narrowMm;
    job.wallMm = band.wallMm;
    job.designMHz = band.mhz;
    const double quarter = kPi / 2.0 / PhaseConstant(band, band.mhz);
    job.slots = {{quarter, band.offsetMm, lengthMm, band.widthMm}};
    job.lowMHz = 0.92 * band.mhz;
    job.highMHz = 1.08 * band.mhz;
    job.points = 161;
    job.mesh =
        fullwave::MeshNamed(mesh != nullptr ? mesh : "coarse").value_or(fullwave::Mesh::Coarse);
    job.threads = 4;
    job.groundPlane = groundPlane;
    const fullwave::EngineSetup engine{"/usr/bin/python3", ENGINE_SCRIPT, ""};
    if (!fullwave::CheckEngine(engine)) {
        return std::nullopt;
    }
    const auto run = fullwave::Simulate(job, engine);
    EXPECT_TRUE(run.has_value()) << run.error();
    if (!run) {
        return Measured{};
    }
    const Cut cut{lengthMm, band.widthMm, band.offsetMm, band.wallMm};
    std::vector<double> mhz;
    std::vector<double> simulated;
    std::vector<double> modelled;
    std::vector<double> g;
    for (const fullwave::SweepPoint& point : run->sweep) {
        const std::complex<double> y = (1.0 - point.s11) / (1.0 + point.s11);
        // The short behind the slot adds -j cot(beta d); take it away.
        const double shortSusceptance = -1.0 / std::tan(PhaseConstant(band, point.mhz) * quarter);
        mhz.push_back(point.mhz);
        simulated.push_back(y.imag() - shortSusceptance);
        modelled.push_back(Admittance(band.guide, cut, point.mhz).imag());
        g.push_back(y.real());
    }
    const auto fullWave = ZeroOf(mhz, simulated);
    const auto model = ZeroOf(mhz, modelled);
    EXPECT_TRUE(fullWave && model) << "no resonance in the sweep";
    if (!fullWave || !model) {
        return Measured{};
    }
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < mhz.size(); ++i) {
        if (std::fabs(mhz[i] - *fullWave) < std::fabs(mhz[nearest] - *fullWave)) {
            nearest = i;
        }
    }
    const Measured m{*fullWave, *model, g[nearest], Admittance(band.guide, cut, *model).real()};
    std::printf("%s, %s mesh, %s, %.3f mm slot: resonance %.1f MHz simulated, %.1f MHz modelled "
                "(%+.2f %%); conductance there %.4f simulated, %.4f modelled\n",
                band.name, fullwave::Name(job.mesh).data(),
                groundPlane ? "over a ground plane" : "bare tube", lengthMm, m.simulatedMHz,
                m.modelledMHz, 100.0 * (m.modelledMHz / m.simulatedMHz - 1.0),
                m.simulatedConductance, m.modelledConductance);
    return m;
}

class FullWaveSlot : public ::testing::TestWithParam<Band> {};

// On the normal mesh the model resonates about 2.3 % below openEMS and takes
// about 23 % more conductance (3.4 % and 38 % on the coarse one). Most of
// that is the mesh's: refined, openEMS's resonance falls towards the
// model's, to 1.0 % above it on a mesh of 10 cells through the wall and
// across the slot. The bias is the same for both lengths, so how the
// resonance moves with the length is held closely.
TEST_P(FullWaveSlot, resonates_as_the_model_says_as_its_length_changes)
{
    const Band& band = GetParam();
    const auto shorter = Measure(band, band.lengthsMm[0]);
    const auto longer = Measure(band, band.lengthsMm[1]);
    if (!shorter || !longer) {
        GTEST_SKIP() << "openEMS is not installed";
    }
    ASSERT_GT(shorter->modelledMHz * longer->modelledMHz, 0.0);
    for (const Measured* m : {&*shorter, &*longer}) {
        EXPECT_NEAR(m->modelledMHz / m->simulatedMHz, 1.0, 0.04);
        EXPECT_GT(m->modelledConductance, 0.8 * m->simulatedConductance);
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

// The model puts a flat, infinite ground plane outside where the tube has
// its own outside, under a wavelength across: the slot resonates and takes
// power almost alike on both, so the plane is not what the model misses.
TEST(FullWaveSlotOutside, a_ground_plane_moves_the_resonance_little)
{
    const Band& band = kBands[0];
    const auto bare = Measure(band, band.lengthsMm[1]);
    const auto plane = Measure(band, band.lengthsMm[1], true);
    if (!bare || !plane) {
        GTEST_SKIP() << "openEMS is not installed";
    }
    ASSERT_GT(bare->simulatedMHz * plane->simulatedMHz, 0.0);
    EXPECT_NEAR(plane->simulatedMHz / bare->simulatedMHz, 1.0, 0.005);
    EXPECT_NEAR(plane->simulatedConductance / bare->simulatedConductance, 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Bands, FullWaveSlot, ::testing::ValuesIn(kBands),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace pelorin::slot
