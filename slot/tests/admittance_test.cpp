#include "slot/admittance.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace pelorin::slot {
namespace {

constexpr double kPi = std::numbers::pi;

struct Band {
    const char* name;
    Guide guide;
    double mhz;
    double widthMm; // a twentieth of the guide wavelength, as the design takes
};

const Band kWr90{"WR90", {22.86, 10.16}, 10368.0, 1.87};
const Band kWr62{"WR62", {15.80, 7.90}, 15000.0, 1.25};
const Band kWr187{"WR187", {47.55, 22.15}, 5000.0, 3.87};

double Wavelength(double mhz)
{
    return kLightMmPerMicrosecond / mhz;
}

// Stevenson's conductance of a resonant, thin, narrow longitudinal slot.
double Stevenson(const Guide& g, double offsetMm, double mhz)
{
    const double lambda = Wavelength(mhz);
    const double guideLambda = lambda / std::sqrt(1.0 - std::pow(lambda / (2.0 * g.wideMm), 2.0));
    return 480.0 / (73.0 * kPi) * g.wideMm / g.narrowMm * guideLambda / lambda *
           std::pow(std::cos(kPi * lambda / (2.0 * guideLambda)), 2.0) *
           std::pow(std::sin(kPi * offsetMm / g.wideMm), 2.0);
}

struct ThinSlot {
    Band band;
    double offsetMm;
};

void PrintTo(const ThinSlot& row, std::ostream* out)
{
    *out << row.band.name << " offset " << row.offsetMm;
}

class ThinWall : public ::testing::TestWithParam<ThinSlot> {};

// In the thin-wall limit, at resonance, the slot takes Stevenson's
// conductance, within the few per cent his half-wave field shape and zero
// width leave.
TEST_P(ThinWall, a_resonant_slot_takes_stevensons_conductance)
{
    const auto& [band, offset] = GetParam();
    const auto length = ResonantLengthMm(band.guide, band.widthMm, offset, 0.02, band.mhz);
    ASSERT_TRUE(length.has_value()) << length.error();
    const auto y = Admittance(band.guide, {*length, band.widthMm, offset, 0.02}, band.mhz);
    EXPECT_NEAR(y.imag(), 0.0, 1e-4);
    EXPECT_NEAR(y.real() / Stevenson(band.guide, offset, band.mhz), 1.0, 0.04)
        << "g " << y.real() << ", Stevenson " << Stevenson(band.guide, offset, band.mhz);
    // Shorter than half a wavelength, as every measurement of such slots finds.
    EXPECT_GT(*length / Wavelength(band.mhz), 0.43);
    EXPECT_LT(*length / Wavelength(band.mhz), 0.49);
}

INSTANTIATE_TEST_SUITE_P(Bands, ThinWall,
                         ::testing::Values(ThinSlot{kWr90, 1.0}, ThinSlot{kWr90, 3.1},
                                           ThinSlot{kWr90, 5.0}, ThinSlot{kWr62, 2.0},
                                           ThinSlot{kWr187, 6.0}),
                         [](const auto& row) {
                             return pelorin::testing::RowName(
                                 std::string(row.param.band.name) + " offset " +
                                 std::to_string(static_cast<int>(row.param.offsetMm * 10)));
                         });

// A thicker wall loads the slot less from outside: its resonance rises, so
// the length that resonates at a given frequency grows.
TEST(Wall, the_resonant_length_grows_as_the_wall_thickens)
{
    double previous = 0.0;
    for (const double wall : {0.02, 0.25, 0.5, 1.0, 1.27, 2.0}) {
        const auto length = ResonantLengthMm(kWr90.guide, kWr90.widthMm, 3.1, wall, kWr90.mhz);
        ASSERT_TRUE(length.has_value()) << wall;
        EXPECT_GT(*length, previous) << wall << " mm";
        previous = *length;
    }
}

// What no slot can break: a passive slot absorbs (g >= 0, so |S11| <= 1 for
// the slot alone), the two sides of the centreline are mirror images, and a
// slot on the centreline sees no transverse current and couples nothing.
TEST(Admittance, is_passive_mirrored_and_vanishes_on_the_centreline)
{
    const double lambda = Wavelength(kWr90.mhz);
    for (const double fraction : {0.40, 0.45, 0.48, 0.50, 0.55}) {
        for (const double mhz : {9500.0, 10368.0, 11500.0}) {
            const Cut right{fraction * lambda, kWr90.widthMm, 3.1, 1.27};
            Cut left = right;
            left.offsetMm = -3.1;
            const auto y = Admittance(kWr90.guide, right, mhz);
            EXPECT_GE(y.real(), 0.0) << fraction << " " << mhz;
            const auto mirrored = Admittance(kWr90.guide, left, mhz);
            EXPECT_NEAR(std::abs(y - mirrored), 0.0, 1e-12 + 1e-9 * std::abs(y));
            Cut centred = right;
            centred.offsetMm = 0.0;
            EXPECT_LT(std::abs(Admittance(kWr90.guide, centred, mhz)), 1e-12);
        }
    }
}

// Many offsets at once, sharing what the offset leaves alone, give each
// offset's own response: in every band, off resonance and at a thin and a
// thick wall.
TEST(Admittance, many_offsets_at_once_give_each_offsets_own_response)
{
    const std::vector<double> offsets{-4.0, 0.5, 1.16, 3.03, 6.2};
    for (const Band& band : {kWr90, kWr62, kWr187}) {
        for (const double fraction : {0.44, 0.48, 0.53}) {
            for (const double wall : {0.5, 1.27}) {
                const double length = fraction * Wavelength(band.mhz);
                const std::vector<Response> many = RespondAtOffsets(
                    band.guide, {length, band.widthMm, 0.0, wall}, offsets, 1.03 * band.mhz);
                ASSERT_EQ(many.size(), offsets.size());
                for (std::size_t i = 0; i < offsets.size(); ++i) {
                    const Response one = Respond(
                        band.guide, {length, band.widthMm, offsets[i], wall}, 1.03 * band.mhz);
                    EXPECT_NEAR(std::abs(many[i].admittance - one.admittance), 0.0,
                                1e-12 * std::abs(one.admittance))
                        << band.name << " " << fraction << " " << offsets[i];
                    EXPECT_NEAR(std::abs(RadiatingVoltage(many[i]) - RadiatingVoltage(one)), 0.0,
                                1e-12 * std::abs(RadiatingVoltage(one)))
                        << band.name << " " << fraction << " " << offsets[i];
                }
            }
        }
    }
}

// More sinusoids along the slot change the resonant length by little.
TEST(Accuracy, the_resonant_length_has_converged_in_the_slot_modes)
{
    Accuracy fine;
    fine.slotModes = 12;
    fine.modesAlongNarrow = 80;
    const auto normal = ResonantLengthMm(kWr90.guide, kWr90.widthMm, 3.1, 1.27, kWr90.mhz);
    const auto finer = ResonantLengthMm(kWr90.guide, kWr90.widthMm, 3.1, 1.27, kWr90.mhz, fine);
    ASSERT_TRUE(normal && finer);
    EXPECT_NEAR(*normal / *finer, 1.0, 0.002);
}

TEST(ResonantLength, is_refused_below_cutoff)
{
    const auto below = ResonantLengthMm(kWr90.guide, kWr90.widthMm, 3.1, 1.27, 6000.0);
    ASSERT_FALSE(below.has_value());
    EXPECT_NE(below.error().find("does not propagate"), std::string::npos);
}

} // namespace
} // namespace pelorin::slot
