#include "drawing/svg.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <ostream>
#include <string>

namespace pelorin::drawing {

void PrintTo(SlotEnds ends, std::ostream* out)
{
    *out << (ends == SlotEnds::Round ? "round ends" : "square ends");
}

namespace {

using testing::InputFor;
using testing::MadeUpDesign;
using testing::Quoted;
using testing::RunCommand;

class Sheet : public testing::ScratchFolder, public ::testing::WithParamInterface<SlotEnds> {};

// Each slot's box on the sheet, in millimetres from the sheet's top left
// corner, worked out from the cutting list and the sheet's frame.
TEST_P(Sheet, is_true_size_in_millimetres_with_each_slot_in_its_place)
{
    const ShopDrawingInput input = InputFor(MadeUpDesign{8, 19.88, GetParam(), true});
    const auto shop = BuildShopDrawing(input);
    ASSERT_TRUE(shop) << shop.error();
    const Drawing sheet = SingleSheet(*shop);
    const auto bytes = RenderSvg(sheet);
    ASSERT_TRUE(bytes) << bytes.error();

    std::string slots;
    for (const SlotMark& slot : input.slots) {
        const double y = slot.side == SlotSide::Left ? slot.offsetMm : -slot.offsetMm;
        const double left = slot.centreMm - input.slotLengthMm / 2.0 - sheet.frame.minX;
        const double top = sheet.frame.maxY - (y + input.slotWidthMm / 2.0);
        slots += fmt::format("{}[{}, {}, {}, {}]", slots.empty() ? "" : ", ", left, top,
                             left + input.slotLengthMm, top + input.slotWidthMm);
    }
    const std::string expected =
        Save("expected.json", fmt::format(R"({{"width": {}, "height": {}, "slots": [{}]}})",
                                          sheet.frame.Width(), sheet.frame.Height(), slots));
    const std::string svg = Save("sheet.svg", *bytes);
    const auto run = RunCommand(fmt::format("{} {}/check_svg.py {} {}", DEBIAN_PYTHON, TEST_SCRIPTS,
                                            Quoted(svg), Quoted(expected)));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("8 slots checked, 0 problems"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Ends, Sheet, ::testing::Values(SlotEnds::Square, SlotEnds::Round),
                         [](const auto& row) {
                             return std::string(row.param == SlotEnds::Round ? "round" : "square");
                         });

} // namespace
} // namespace pelorin::drawing
