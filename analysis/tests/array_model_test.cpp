#include "analysis/analysis.h"
#include "analysis/array_model.h"
#include "designs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pelorin::analysis {
namespace {

TEST(ArrayModel, slots_are_laid_out_as_the_cutting_list_lays_them)
{
    const DesignFigures figures{22.86, 10.16, 10368.0, 9.3, 18.7, -3.1, 5};
    const ArrayModel model = LayOutArray(figures);
    ASSERT_EQ(model.slots.size(), 5u);
    for (std::size_t i = 0; i < model.slots.size(); ++i) {
        EXPECT_DOUBLE_EQ(model.slots[i].centreMm, 9.3 + static_cast<double>(i) * 18.7);
        EXPECT_DOUBLE_EQ(model.slots[i].offsetMm, i % 2 == 0 ? 3.1 : -3.1);
    }
    EXPECT_EQ(model.wideMm, 22.86);
    EXPECT_EQ(model.narrowMm, 10.16);
    EXPECT_EQ(model.designFrequencyMHz, 10368.0);
}

TEST(ArrayModel, design_figures_need_a_whole_slot_count)
{
    for (double count : {0.0, -3.0, 7.5, std::nan("")}) {
        const auto figures = DesignFiguresFor({count, 0.9, 0.4, 10368.0});
        ASSERT_FALSE(figures.has_value()) << count;
        EXPECT_EQ(figures.error().kind, AnalysisFailure::NotWholeSlotCount);
    }
}

// One slot cannot take all the power: at the side wall it takes 0.73.
TEST(ArrayModel, a_design_that_fails_says_which_quantity_failed)
{
    const auto figures = DesignFiguresFor({1.0, 0.9, 0.4, 10368.0});
    ASSERT_FALSE(figures.has_value());
    EXPECT_EQ(figures.error().kind, AnalysisFailure::DesignNotComputable);
    ASSERT_TRUE(figures.error().calculation.has_value());
    EXPECT_EQ(figures.error().calculation->where, ErrorSite(Quantity::OffsetAngle));
}

struct BadModel {
    std::string name;
    ArrayModel model;
    AnalysisFailure failure;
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
        BadModel{"no_slots", {22.86, 10.16, 10368.0, {}}, AnalysisFailure::NoSlots},
        BadModel{"no_wide_wall", {0.0, 10.16, 10368.0, {{9.0, 3.0}}}, AnalysisFailure::BadGuide},
        BadModel{
            "frequency_not_a_number", {22.86, 10.16, NAN, {{9.0, 3.0}}}, AnalysisFailure::BadGuide},
        BadModel{"slot_across_the_side_wall",
                 {22.86, 10.16, 10368.0, {{9.0, 11.5}}},
                 AnalysisFailure::SlotOutsideGuide},
        BadModel{"slot_behind_the_end_plate",
                 {22.86, 10.16, 10368.0, {{-1.0, 3.0}}},
                 AnalysisFailure::SlotOutsideGuide},
        BadModel{"slots_out_of_order",
                 {22.86, 10.16, 10368.0, {{28.0, 3.0}, {9.0, -3.0}}},
                 AnalysisFailure::SlotsOutOfOrder},
        BadModel{"design_frequency_below_cutoff",
                 {22.86, 10.16, 6000.0, {{9.0, 3.0}}},
                 AnalysisFailure::DesignNotComputable}),
    [](const auto& row) { return row.param.name; });

} // namespace
} // namespace pelorin::analysis
