#include "drawing/shop_drawing.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pelorin::drawing {
namespace {

using testing::InputFor;
using testing::MadeUpDesign;
using testing::ShopFor;

struct InputCase {
    const char* name;
    void (*spoil)(ShopDrawingInput&);
    const char* error;
    friend void PrintTo(const InputCase& row, std::ostream* out) { *out << row.name; }
};

class RefusedInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(RefusedInput, says_why_in_words)
{
    ShopDrawingInput input = InputFor(MadeUpDesign{});
    GetParam().spoil(input);
    const auto shop = BuildShopDrawing(input);
    ASSERT_FALSE(shop);
    EXPECT_EQ(shop.error(), GetParam().error);
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInput,
    ::testing::Values(
        InputCase{"no_slots", [](ShopDrawingInput& in) { in.slots.clear(); },
                  "cannot draw the template: there are no slots"},
        InputCase{"zero_length", [](ShopDrawingInput& in) { in.slotLengthMm = 0.0; },
                  "cannot draw the template: the slot's length and width must be positive "
                  "numbers"},
        InputCase{"width_not_a_number", [](ShopDrawingInput& in) { in.slotWidthMm = kNan; },
                  "cannot draw the template: the slot's length and width must be positive "
                  "numbers"},
        InputCase{"round_ends_wider_than_long",
                  [](ShopDrawingInput& in) {
                      in.ends = SlotEnds::Round;
                      in.slotWidthMm = in.slotLengthMm + 0.1;
                  },
                  "cannot draw round slot ends: the slot is wider than it is long"},
        InputCase{"outside_not_wider_than_inside",
                  [](ShopDrawingInput& in) { in.outsideWidthMm = in.insideWidthMm; },
                  "cannot draw the template: the outside width must be larger than the inside "
                  "width"},
        InputCase{"slot_past_the_wall", [](ShopDrawingInput& in) { in.slots[3].offsetMm = 10.5; },
                  "cannot draw slot 4: it reaches past the inside wall"},
        InputCase{"negative_offset", [](ShopDrawingInput& in) { in.slots[1].offsetMm = -1.0; },
                  "cannot draw slot 2: its distance and offset must be numbers, the distance "
                  "positive and the offset not negative"},
        InputCase{"centre_not_a_number", [](ShopDrawingInput& in) { in.slots[0].centreMm = kNan; },
                  "cannot draw slot 1: its distance and offset must be numbers, the distance "
                  "positive and the offset not negative"},
        InputCase{"a_slots_own_length_zero",
                  [](ShopDrawingInput& in) { in.slots[2].lengthMm = 0.0; },
                  "cannot draw slot 3: its length must be a positive number"},
        InputCase{"a_slots_own_length_not_a_number",
                  [](ShopDrawingInput& in) { in.slots[4].lengthMm = kNan; },
                  "cannot draw slot 5: its length must be a positive number"},
        InputCase{"round_ends_wider_than_a_slots_own_length",
                  [](ShopDrawingInput& in) {
                      in.ends = SlotEnds::Round;
                      in.slots[1].lengthMm = in.slotWidthMm - 0.1;
                  },
                  "cannot draw slot 2 with round ends: it is wider than it is long"}),
    [](const auto& row) { return std::string(row.param.name); });

// Where a text lies, as the drawing measures it.
Box TextBox(const Text& text)
{
    return TextExtent(text);
}

bool Overlap(const Box& a, const Box& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Texts that run into each other or off the sheet are what a person
// printing the template would see first.
void ExpectTextsApartAndOnTheSheet(const Drawing& drawing)
{
    std::vector<std::pair<std::string, Box>> boxes;
    for (const Shape& shape : drawing.shapes) {
        if (const auto* text = std::get_if<Text>(&shape.geometry); text && text->angleDeg == 0.0) {
            boxes.emplace_back(text->text, TextBox(*text));
        }
    }
    ASSERT_FALSE(boxes.empty());
    const Box& f = drawing.frame;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i].second;
        EXPECT_TRUE(b.minX >= f.minX && b.maxX <= f.maxX && b.minY >= f.minY && b.maxY <= f.maxY)
            << '"' << boxes[i].first << "\" is off the sheet";
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(Overlap(b, boxes[j].second))
                << '"' << boxes[i].first << "\" runs into \"" << boxes[j].first << '"';
        }
    }
}

class ShopLayout : public ::testing::TestWithParam<MadeUpDesign> {};

TEST_P(ShopLayout, keeps_texts_apart_and_on_the_sheet)
{
    const ShopDrawing shop = ShopFor(GetParam());
    ExpectTextsApartAndOnTheSheet(shop.sheet);
    ExpectTextsApartAndOnTheSheet(SingleSheet(shop));
    for (const Drawing& page : TablePages(shop.cuttingList, *ParsePaper("letter"))) {
        ExpectTextsApartAndOnTheSheet(page);
    }
}

// A sparse and a crowded guide, with and without the wall known, and slots
// that differ, each with its offset dimensioned where it fits.
INSTANTIATE_TEST_SUITE_P(Designs, ShopLayout,
                         ::testing::Values(MadeUpDesign{3, 35.0, SlotEnds::Square, true},
                                           MadeUpDesign{30, 19.88, SlotEnds::Round, true},
                                           MadeUpDesign{100, 10.0, SlotEnds::Square, false},
                                           MadeUpDesign{6, 19.88, SlotEnds::Square, true, true},
                                           MadeUpDesign{30, 19.88, SlotEnds::Round, false, true},
                                           MadeUpDesign{100, 10.0, SlotEnds::Square, true, true}));

TEST(CuttingList, gives_millimetres_to_a_hundredth_and_inches_to_a_thousandth)
{
    const ShopDrawing shop = ShopFor(MadeUpDesign{});
    ASSERT_EQ(shop.cuttingList.rows.size(), 10U);
    // 9.94 + 19.88 mm = 29.82 mm = 1.17402 in.
    EXPECT_EQ(shop.cuttingList.rows[1],
              (std::vector<std::string>{"2", "29.82", "1.174", "right", "2.50", "0.098"}));
    EXPECT_EQ(shop.cuttingList.heading[1],
              "slot length 14.47 mm (0.570 in), width 1.99 mm (0.078 in), square ends");
}

TEST(CuttingList, gives_each_slots_own_offset_and_length_when_the_slots_differ)
{
    const ShopDrawing shop = ShopFor(MadeUpDesign{6, 19.88, SlotEnds::Round, true, true});
    ASSERT_EQ(shop.cuttingList.rows.size(), 6U);
    EXPECT_EQ(shop.cuttingList.rows[1],
              (std::vector<std::string>{"2", "29.82", "1.174", "right", "1.86", "0.073", "14.36",
                                        "0.565"}));
    EXPECT_EQ(shop.cuttingList.rows[5],
              (std::vector<std::string>{"6", "109.34", "4.305", "right", "4.50", "0.177", "14.60",
                                        "0.575"}));
    EXPECT_EQ(shop.cuttingList.columns.at(6).heading, "length mm");
    EXPECT_EQ(shop.cuttingList.columns.at(7).heading, "length in");
    EXPECT_EQ(shop.cuttingList.heading[1],
              "slot width 1.99 mm (0.078 in), round ends; each slot's own offset and length");
}

// A slot differing from the rest in only its length or only its offset is
// enough for each slot's to be listed; alike slots keep today's columns.
TEST(CuttingList, lists_lengths_when_any_slot_has_its_own)
{
    const struct {
        const char* name;
        void (*change)(ShopDrawingInput&);
        std::size_t columns;
    } cases[] = {
        {"alike", [](ShopDrawingInput&) {}, 6},
        {"each slot's own length, the same as the rest",
         [](ShopDrawingInput& in) {
             for (SlotMark& slot : in.slots) {
                 slot.lengthMm = in.slotLengthMm;
             }
         },
         6},
        {"one slot longer", [](ShopDrawingInput& in) { in.slots[3].lengthMm = 15.0; }, 8},
        {"one slot further out", [](ShopDrawingInput& in) { in.slots[3].offsetMm = 3.0; }, 8},
    };
    for (const auto& c : cases) {
        ShopDrawingInput input = InputFor(MadeUpDesign{});
        c.change(input);
        EXPECT_EQ(SlotsAlike(input), c.columns == 6) << c.name;
        const Table table = CuttingListTable(input);
        EXPECT_EQ(table.columns.size(), c.columns) << c.name;
        for (const auto& row : table.rows) {
            EXPECT_EQ(row.size(), c.columns) << c.name;
        }
    }
}

// The texts on the sheet that dimension an offset: level figures alone
// between the inside walls, where the slots' labels are words and the
// ordinates stand upright above the tube.
std::vector<std::string> OffsetTexts(const ShopDrawingInput& input)
{
    const auto shop = BuildShopDrawing(input);
    EXPECT_TRUE(shop) << shop.error();
    std::vector<std::string> found;
    for (const Shape& shape : shop ? shop->sheet.shapes : std::vector<Shape>{}) {
        const auto* text = std::get_if<Text>(&shape.geometry);
        if (text && text->angleDeg == 0.0 && std::fabs(text->at.y) < input.insideWidthMm / 2.0 &&
            !text->text.empty() &&
            text->text.find_first_not_of("0123456789.") == std::string::npos) {
            found.push_back(text->text);
        }
    }
    return found;
}

// Every slot's offset is dimensioned beside it, alike or not, so that each
// page of a tiled sheet that holds a slot holds an offset: between the
// centreline and the slot's centre where the figure fits, else beside the
// centreline; before the slot where its neighbour or the tube's end
// leaves no room after it.
TEST(Sheet, dimensions_every_slots_offset_where_it_fits)
{
    ShopDrawingInput alike = InputFor(MadeUpDesign{6, 19.88});
    for (SlotMark& slot : alike.slots) {
        slot.offsetMm = 3.5;
    }
    EXPECT_EQ(OffsetTexts(alike), std::vector<std::string>(6, "3.50"));
    EXPECT_EQ(OffsetTexts(InputFor(MadeUpDesign{6, 19.88, SlotEnds::Square, true, true})),
              (std::vector<std::string>{"1.20", "1.86", "2.52", "3.18", "3.84", "4.50"}));
    // Slots 24 mm apart on a side leave room for every figure, before slot
    // 6 where the tube's end leaves none after it; 20 mm apart, 14.5 mm
    // long, they leave 5.5 mm between them: none beside slot 1's small
    // offset, which the cutting list gives.
    EXPECT_EQ(OffsetTexts(InputFor(MadeUpDesign{6, 12.0, SlotEnds::Square, true, true})),
              (std::vector<std::string>{"1.20", "1.86", "2.52", "3.18", "3.84", "4.50"}));
    EXPECT_EQ(OffsetTexts(InputFor(MadeUpDesign{6, 10.0, SlotEnds::Square, true, true})),
              (std::vector<std::string>{"1.86", "2.52", "3.18", "3.84", "4.50"}));
}

TEST(CuttingList, spreads_over_pages_and_keeps_every_row)
{
    const ShopDrawing shop = ShopFor(MadeUpDesign{100, 10.0});
    const auto pages = TablePages(shop.cuttingList, *ParsePaper("a4"));
    EXPECT_GT(pages.size(), 1U);
    std::vector<std::string> numbers;
    for (const Drawing& page : pages) {
        for (const Shape& shape : page.shapes) {
            const auto* text = std::get_if<Text>(&shape.geometry);
            // The slot column is right-aligned at its right edge.
            if (text && !text->bold && text->hAlign == HAlign::Right &&
                text->text.find_first_not_of("0123456789") == std::string::npos &&
                text->at.x < 30.0) {
                numbers.push_back(text->text);
            }
        }
    }
    ASSERT_EQ(numbers.size(), 100U);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(numbers[static_cast<std::size_t>(i)], std::to_string(i + 1));
    }
}

} // namespace
} // namespace pelorin::drawing
