#include "design/design_warnings.h"

#include "calc/parse_number.h"
#include "calc/result_text.h"
#include "calculated.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace pelorin::design {
namespace {

using testing::Calculate;
using testing::DesignTexts;
using testing::Typed;
using Kinds = std::vector<WarningKind>;

// WR-90's modes, in MHz: TE10 cuts off at c/2a, TE20 at c/a, and TE01 at
// c/2b, here for a guide 0.6 in tall.
constexpr double kWideMm = 0.9 * 25.4;
constexpr double kTe10MHz = 3e5 / (2.0 * kWideMm);
constexpr double kTe20MHz = 3e5 / kWideMm;
constexpr double kTallTe01MHz = 3e5 / (2.0 * 0.6 * 25.4);

Kinds KindsOf(const std::vector<DesignWarning>& warnings)
{
    Kinds kinds;
    for (const DesignWarning& warning : warnings) {
        kinds.push_back(warning.kind);
    }
    return kinds;
}

std::vector<DesignWarning> WarningsFor(const DesignTexts& design)
{
    return DesignWarnings(Calculate(design).values);
}

struct Warned {
    const char* description;
    DesignTexts design;
    Kinds kinds;

    friend void PrintTo(const Warned& row, std::ostream* out) { *out << row.description; }
};

class WarningsOfDesign : public ::testing::TestWithParam<Warned> {};

// Each warning once, in the order of the warning table, each a sentence.
TEST_P(WarningsOfDesign, are_the_ones_that_apply_in_table_order)
{
    const auto warnings = WarningsFor(GetParam().design);
    std::vector<std::string> codes;
    for (const DesignWarning& warning : warnings) {
        codes.emplace_back(Code(warning.kind));
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(warning.text.front()))) << warning.text;
        EXPECT_EQ(warning.text.back(), '.') << warning.text;
    }
    EXPECT_EQ(KindsOf(warnings), GetParam().kinds) << ::testing::PrintToString(codes);
}

using enum WarningKind;

INSTANTIATE_TEST_SUITE_P(
    Designs, WarningsOfDesign,
    ::testing::Values(
        Warned{"WR90 in its band", {"40", "0.9", "0.4", "10000"}, {}},
        // Within 1/cos(30 deg) of cutoff the slots stand over a wavelength apart.
        Warned{"near TE10 cutoff", {"40", "0.9", "0.4", "7000"}, {NearCutoff, GratingLobes}},
        Warned{
            "just inside grating lobes", {"40", "0.9", "0.4", "7500"}, {NearCutoff, GratingLobes}},
        Warned{"just clear of grating lobes", {"40", "0.9", "0.4", "7650"}, {NearCutoff}},
        Warned{"below TE10 cutoff", {"40", "0.9", "0.4", "6000"}, {NearCutoff}},
        Warned{"near TE20 cutoff", {"40", "0.9", "0.4", "12500"}, {NearTe20}},
        Warned{"above TE20 cutoff", {"40", "0.9", "0.4", "14000"}, {Te20Propagates}},
        Warned{"tall guide above TE01 cutoff", {"40", "0.9", "0.6", "11000"}, {Te01Propagates}},
        Warned{"tall guide below TE01 cutoff", {"40", "0.9", "0.6", "9500"}, {}},
        // TE01 then cuts off with TE20, which is warned of already.
        Warned{"half height guide above TE20 cutoff",
               {"40", "0.9", "0.45", "14000"},
               {Te20Propagates}},
        Warned{
            "negative slot count and frequency", {"-40", "0.9", "0.4", "-10000"}, {NegativeInput}},
        Warned{"fractional slot count", {"40.5", "0.9", "0.4", "10000"}, {FractionalSlotCount}},
        Warned{"negative fractional slot count",
               {"-2.5", "0.9", "0.4", "-10000"},
               {NegativeInput, FractionalSlotCount}},
        Warned{"fractional slot count near TE20 cutoff",
               {"40.5", "0.9", "0.4", "12500"},
               {FractionalSlotCount, NearTe20}},
        Warned{"two slots near the side wall", {"2", "0.9", "0.4", "11100"}, {SlotNearSideWall}},
        Warned{"nothing computed", {"40", "", "0.4", "10000"}, {}},
        Warned{"frequency not typed", {"40", "0.9", "0.4", ""}, {}}),
    pelorin::testing::ByDescription{});

struct Threshold {
    const char* description;
    const char* narrow;
    double mhz;
    WarningKind kind;
    bool warnedAbove; // otherwise below
    double namedMHz;  // the frequency the warning names

    friend void PrintTo(const Threshold& row, std::ostream* out) { *out << row.description; }
};

class WarningThreshold : public ::testing::TestWithParam<Threshold> {};

// A part in a billion either side of the closed-form threshold decides.
TEST_P(WarningThreshold, is_the_closed_form_frequency_and_is_named_in_the_warning)
{
    const Threshold& row = GetParam();
    for (const bool above : {false, true}) {
        const double mhz = row.mhz * (above ? 1.0 + 1e-9 : 1.0 - 1e-9);
        const auto warnings = WarningsFor({"40", "0.9", row.narrow, Typed(mhz)});
        const auto found = std::ranges::find(warnings, row.kind, &DesignWarning::kind);
        const bool warned = found != warnings.end();
        EXPECT_EQ(warned, above == row.warnedAbove) << Typed(mhz) << " MHz";
        if (warned) {
            const std::string named = FormatFrequency(row.namedMHz / 1000.0).value();
            EXPECT_NE(found->text.find("(" + named + ")"), std::string::npos) << found->text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WarningThreshold,
    ::testing::Values(Threshold{"near cutoff below 1.25 times TE10 cutoff", "0.4", 1.25 * kTe10MHz,
                                NearCutoff, false, 1.25 * kTe10MHz},
                      Threshold{"TE20 propagates above its cutoff", "0.4", kTe20MHz, Te20Propagates,
                                true, kTe20MHz},
                      Threshold{"near TE20 from 0.9 times its cutoff", "0.4", 0.9 * kTe20MHz,
                                NearTe20, true, kTe20MHz},
                      Threshold{"near TE20 up to its cutoff", "0.4", kTe20MHz, NearTe20, false,
                                kTe20MHz},
                      Threshold{"TE01 propagates above its cutoff in a tall guide", "0.6",
                                kTallTe01MHz, Te01Propagates, true, kTallTe01MHz}),
    pelorin::testing::ByDescription{});

enum class WallDistance { Clear, Near, Past };

struct SideWall {
    const char* description;
    const char* slots;
    const char* freq;
    WallDistance distance;

    friend void PrintTo(const SideWall& row, std::ostream* out) { *out << row.description; }
};

class SlotsBesideTheSideWall : public ::testing::TestWithParam<SideWall> {};

std::string TwoDecimals(double mm)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", mm);
    return text;
}

// Few slots need a large offset each. The slot's outer edge, offset plus
// half the width, is warned of within a twentieth of the broad wall of the
// side wall, and said to pass it from there on.
TEST_P(SlotsBesideTheSideWall, are_warned_of_by_where_their_outer_edge_is)
{
    const SideWall& row = GetParam();
    const double slots = ParseNumber(row.slots).value();
    const testing::ClosedForm design(slots, 0.9, 0.4, ParseNumber(row.freq).value());
    const double edge = design.offsetMm + design.guideMm / 40.0;
    const double wall = design.wideMm / 2.0;
    const WallDistance closedForm = edge >= wall                         ? WallDistance::Past
                                    : edge > wall - design.wideMm / 20.0 ? WallDistance::Near
                                                                         : WallDistance::Clear;
    ASSERT_EQ(closedForm, row.distance) << "edge at " << edge << " mm";

    const auto warnings = WarningsFor({row.slots, "0.9", "0.4", row.freq});
    const auto found = std::ranges::find(warnings, SlotNearSideWall, &DesignWarning::kind);
    ASSERT_EQ(found != warnings.end(), row.distance != WallDistance::Clear);
    if (found == warnings.end()) {
        return;
    }
    EXPECT_NE(found->text.find(TwoDecimals(edge) + " mm from the centreline"), std::string::npos)
        << found->text;
    if (row.distance == WallDistance::Past) {
        EXPECT_NE(found->text.find("pass the side wall at " + TwoDecimals(wall) + " mm"),
                  std::string::npos)
            << found->text;
    } else {
        EXPECT_NE(found->text.find("within " + TwoDecimals(wall - edge) + " mm of the side wall"),
                  std::string::npos)
            << found->text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, SlotsBesideTheSideWall,
    ::testing::Values(SideWall{"WR90 2 slots at 10000 MHz", "2", "10000", WallDistance::Clear},
                      SideWall{"WR90 2 slots at 11020 MHz", "2", "11020", WallDistance::Clear},
                      SideWall{"WR90 2 slots at 11030 MHz", "2", "11030", WallDistance::Near},
                      SideWall{"WR90 2 slots at 11100 MHz", "2", "11100", WallDistance::Near},
                      SideWall{"WR90 2 slots at 11180 MHz", "2", "11180", WallDistance::Past}),
    pelorin::testing::ByDescription{});

struct Negatives {
    const char* description;
    DesignTexts design;
    std::vector<const char*> named;

    friend void PrintTo(const Negatives& row, std::ostream* out) { *out << row.description; }
};

class NegativeInputs : public ::testing::TestWithParam<Negatives> {};

TEST_P(NegativeInputs, are_named_in_one_warning)
{
    const Negatives& row = GetParam();
    const auto warnings = WarningsFor(row.design);
    const auto found = std::ranges::find(warnings, NegativeInput, &DesignWarning::kind);
    ASSERT_NE(found, warnings.end());
    for (const char* input :
         {"number of slots", "wide dimension", "narrow dimension", "operating frequency"}) {
        const bool named = std::ranges::find(row.named, std::string_view(input)) != row.named.end();
        EXPECT_EQ(found->text.find(input) != std::string::npos, named)
            << input << ": " << found->text;
    }
    const std::string verb = row.named.size() == 1 ? " is negative" : " are negative";
    EXPECT_NE(found->text.find(verb), std::string::npos) << found->text;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NegativeInputs,
    ::testing::Values(Negatives{"slot count", {"-40", "0.9", "0.4", "10000"}, {"number of slots"}},
                      Negatives{
                          "narrow dimension", {"40", "0.9", "-0.4", "10000"}, {"narrow dimension"}},
                      Negatives{"slot count and frequency",
                                {"-40", "0.9", "0.4", "-10000"},
                                {"number of slots", "operating frequency"}},
                      Negatives{"every input",
                                {"-40", "-0.9", "-0.4", "-10000"},
                                {"number of slots", "wide dimension", "narrow dimension",
                                 "operating frequency"}}),
    pelorin::testing::ByDescription{});

// A script matches warnings by code, so each kind has its own, in a form
// that survives any output: lower-case words joined by hyphens.
TEST(WarningCodes, are_distinct_lower_case_words_joined_by_hyphens)
{
    std::set<std::string_view> codes;
    for (int i = 0; i < static_cast<int>(WarningKind::Count); ++i) {
        const std::string_view code = Code(static_cast<WarningKind>(i));
        EXPECT_TRUE(codes.insert(code).second) << code;
        ASSERT_FALSE(code.empty()) << i;
        EXPECT_NE(code.front(), '-') << code;
        EXPECT_NE(code.back(), '-') << code;
        EXPECT_EQ(code.find("--"), std::string_view::npos) << code;
        EXPECT_TRUE(std::ranges::all_of(code, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        })) << code;
    }
}

} // namespace
} // namespace pelorin::design
