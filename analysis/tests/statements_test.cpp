#include "analysis/statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace pelorin::analysis {
namespace {

bool Said(std::string_view phrase)
{
    return std::ranges::any_of(kStatements, [&](std::string_view statement) {
        return statement.find(phrase) != std::string_view::npos;
    });
}

// What a builder must be told the figures leave out or assume.
TEST(Statements, say_what_the_models_assume_and_leave_out)
{
    for (std::string_view phrase :
         {"cut to resonate at the design frequency", "resonates low", "susceptance off resonance",
          "mutual coupling", "stagger", "wall loss", "large flat ground plane", "lower bound",
          "mismatch loss", "horizontally polarised"}) {
        EXPECT_TRUE(Said(phrase)) << phrase;
    }
}

// Reports are copied into spreadsheets and mail: plain ASCII only.
TEST(Statements, are_plain_ascii_sentences)
{
    for (std::string_view statement : kStatements) {
        EXPECT_TRUE(std::ranges::all_of(statement, [](char c) { return c >= ' ' && c <= '~'; }))
            << statement;
        EXPECT_EQ(statement.back(), '.') << statement;
    }
}

} // namespace
} // namespace pelorin::analysis
