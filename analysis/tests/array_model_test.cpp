#include "analysis/analysis.h"
#include "analysis/array_model.h"
#include "design/layout.h"
#include "design_chain.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <variant>

namespace pelorin::analysis {
namespace {

// The WR-187 design at 5800 MHz by the closed forms: slots half a guide
// wavelength apart from a quarter-wave end plate, sides alternating from
// the + side, each offset to take a fifth of the power by Stevenson's
// conductance with the design's rounded pi.
TEST(ArrayModel, slots_are_laid_out_as_the_cutting_list_lays_them)
{
    const auto model = testing::ModelFor({"5", "1.872", "0.872", "5800"});
    ASSERT_TRUE(model.has_value());
    const double a = 1.872 * 25.4;
    const double b = 0.872 * 25.4;
    const double free = 300.0 / 5.8;
    const double guide = 1.0 / std::sqrt(1.0 / (free * free) - 1.0 / (4.0 * a * a));
    const double cosine = std::cos(3.14159 * free / (2.0 * guide));
    const double conductance = 2.09 * (a / b) * (guide / free) * cosine * cosine;
    const double offset = a / 3.14159 * std::asin(std::sqrt(0.2 / conductance));
    ASSERT_EQ(model->slots.size(), 5u);
    for (std::size_t i = 0; i < model->slots.size(); ++i) {
        EXPECT_NEAR(model->slots[i].centreMm, guide / 4.0 + static_cast<double>(i) * guide / 2.0,
                    1e-9)
            << "slot " << i + 1;
        EXPECT_NEAR(model->slots[i].offsetMm, i % 2 == 0 ? offset : -offset, 1e-9)
            << "slot " << i + 1;
    }
    EXPECT_DOUBLE_EQ(model->wideMm, a);
    EXPECT_DOUBLE_EQ(model->narrowMm, b);
    EXPECT_EQ(model->designFrequencyMHz, 5800.0);
}

// What the chain refuses a model for, and which step refuses it: the
// calculation for a count it cannot share the power among, the layout for
// one no array of whole slots has or more slots than it lays out.
TEST(ArrayModel, the_design_chain_needs_a_whole_slot_count_from_one_to_the_most_laid_out)
{
    const std::string most = std::to_string(design::kMostSlotsLaidOut);
    const std::string tooMany = std::to_string(design::kMostSlotsLaidOut + 1);
    const struct {
        std::string slots;
        bool refusedByLayout; // otherwise by the calculation
    } cases[] = {{"0", false}, {"-3", false}, {"nan", false}, {"7.5", true}, {tooMany, true}};
    for (const auto& c : cases) {
        const auto model = testing::ModelFor({c.slots, "0.9", "0.4", "10368"});
        ASSERT_FALSE(model.has_value()) << c.slots;
        EXPECT_EQ(std::holds_alternative<std::string>(model.error()), c.refusedByLayout) << c.slots;
    }
    const auto largest = testing::ModelFor({most, "0.9", "0.4", "10368"});
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(largest->slots.size(), static_cast<std::size_t>(design::kMostSlotsLaidOut));
    EXPECT_TRUE(CheckModel(*largest).has_value());
}

// One slot cannot take all the power: at the side wall it takes 0.73.
TEST(ArrayModel, a_design_that_fails_says_which_quantity_failed)
{
    const auto model = testing::ModelFor({"1", "0.9", "0.4", "10368"});
    ASSERT_FALSE(model.has_value());
    ASSERT_TRUE(std::holds_alternative<CalculationError>(model.error()));
    EXPECT_EQ(std::get<CalculationError>(model.error()).where, ErrorSite(Quantity::OffsetAngle));
}

struct BadModel {
    std::string description;
    ArrayModel model;
    AnalysisFailure failure;

    friend void PrintTo(const BadModel& row, std::ostream* out) { *out << row.description; }
};

class RefusedModel : public ::testing::TestWithParam<BadModel> {};

TEST_P(RefusedModel, is_refused_with_its_reason)
{
    const auto analysis = Analyse(GetParam().model, {{}, {0.0, 1, 1}});
    ASSERT_FALSE(analysis.has_value());
    EXPECT_EQ(analysis.error().kind, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Models, RefusedModel,
    ::testing::Values(
        BadModel{"no slots", {22.86, 10.16, 10368.0, {}}, AnalysisFailure::NoSlots},
        BadModel{"no wide wall", {0.0, 10.16, 10368.0, {{9.0, 3.0}}}, AnalysisFailure::BadGuide},
        BadModel{
            "frequency not a number", {22.86, 10.16, NAN, {{9.0, 3.0}}}, AnalysisFailure::BadGuide},
        BadModel{"slot across the side wall",
                 {22.86, 10.16, 10368.0, {{9.0, 11.5}}},
                 AnalysisFailure::SlotOutsideGuide},
        BadModel{"slot behind the end plate",
                 {22.86, 10.16, 10368.0, {{-1.0, 3.0}}},
                 AnalysisFailure::SlotOutsideGuide},
        BadModel{"slots out of order",
                 {22.86, 10.16, 10368.0, {{28.0, 3.0}, {9.0, -3.0}}},
                 AnalysisFailure::SlotsOutOfOrder},
        BadModel{"design frequency below cutoff",
                 {22.86, 10.16, 6000.0, {{9.0, 3.0}}},
                 AnalysisFailure::DesignNotComputable}),
    pelorin::testing::ByDescription{});

} // namespace
} // namespace pelorin::analysis
