#include "design/waveguides.h"

#include "calc/parse_number.h"
#include "calc/words.h"
#include "published_guides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

namespace pelorin::design {
namespace {

using testing::kPublishedGuides;
using testing::PublishedGuide;

// A dimension as the standard tables print it: inches to the thousandth.
bool ToTheThousandth(std::string_view text)
{
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::ranges::all_of(part, [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
    };
    const std::size_t point = text.find('.');
    return point != std::string_view::npos && digits(text.substr(0, point)) &&
           text.size() - point == 4 && digits(text.substr(point + 1));
}

class StandardGuide : public ::testing::TestWithParam<PublishedGuide> {};

TEST_P(StandardGuide, has_the_published_inside_and_outside_dimensions_and_names)
{
    const PublishedGuide& published = GetParam();
    const auto guide = FindWaveguide(published.name);
    ASSERT_TRUE(guide.has_value());
    EXPECT_EQ(guide->name, published.name);
    EXPECT_EQ(guide->aliases[0], published.wg);
    EXPECT_EQ(guide->aliases[1], published.r);
    // The inside dimensions are typed into the calculation, so they must be
    // texts that read as the published figures.
    EXPECT_TRUE(ToTheThousandth(guide->wideInches)) << guide->wideInches;
    EXPECT_TRUE(ToTheThousandth(guide->narrowInches)) << guide->narrowInches;
    EXPECT_EQ(ParseNumber(guide->wideInches).value_or(NAN), published.wideInches);
    EXPECT_EQ(ParseNumber(guide->narrowInches).value_or(NAN), published.narrowInches);
    EXPECT_DOUBLE_EQ(guide->outsideWideInches, published.outsideWideInches);
    EXPECT_DOUBLE_EQ(guide->outsideNarrowInches, published.outsideNarrowInches);
}

// A standard tube's wall is as thick on the narrow sides as on the broad ones.
TEST_P(StandardGuide, has_walls_of_one_thickness_all_round)
{
    const auto guide = FindWaveguide(GetParam().name);
    ASSERT_TRUE(guide.has_value());
    const double broad = (guide->outsideNarrowInches - *ParseNumber(guide->narrowInches)) / 2.0;
    const double side = (guide->outsideWideInches - *ParseNumber(guide->wideInches)) / 2.0;
    EXPECT_GT(broad, 0.0);
    EXPECT_NEAR(broad, side, 1e-9);
}

TEST_P(StandardGuide, is_found_by_each_of_its_names_in_any_case_with_or_without_a_hyphen)
{
    const PublishedGuide& published = GetParam();
    for (const std::string name : {published.name, published.wg, published.r}) {
        std::string bare = name;
        std::erase(bare, '-');
        const std::size_t digit = bare.find_first_of("0123456789");
        const std::string hyphenated = bare.substr(0, digit) + "-" + bare.substr(digit);
        for (const std::string& spelling :
             {name, bare, hyphenated, Lowercased(name), Lowercased(bare), Lowercased(hyphenated)}) {
            const auto guide = FindWaveguide(spelling);
            ASSERT_TRUE(guide.has_value()) << spelling;
            EXPECT_EQ(guide->name, published.name) << spelling;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Eia, StandardGuide, ::testing::ValuesIn(kPublishedGuides),
                         testing::ByGuideName{});

TEST(Waveguides, the_table_holds_every_published_size_once_largest_first)
{
    const auto guides = StandardWaveguides();
    ASSERT_EQ(guides.size(), std::size(kPublishedGuides));
    for (std::size_t i = 0; i < guides.size(); ++i) {
        EXPECT_EQ(guides[i].name, kPublishedGuides[i].name) << i;
    }
    // No name of one size may be a spelling of another's.
    std::set<std::string> names;
    for (const Waveguide& guide : guides) {
        for (const std::string_view name : {guide.name, guide.aliases[0], guide.aliases[1]}) {
            std::string key = Lowercased(name);
            std::erase(key, '-');
            EXPECT_TRUE(names.insert(key).second) << name;
        }
    }
}

// Near misses of real names: a size that does not exist, a series letter
// without its size, a WG name without its suffix, an R number of another
// series.
TEST(Waveguides, a_name_that_is_no_standard_guide_is_not_found)
{
    for (const char* unknown : {"", "-", "WR", "WG", "R", "WR-91", "WR9", "WR-900", "WG9", "WG11",
                                "WG100", "WG28", "R16", "R10", "R1000", "X-90", "90", "WR-90A"}) {
        EXPECT_FALSE(FindWaveguide(unknown).has_value()) << unknown;
    }
}

} // namespace
} // namespace pelorin::design
