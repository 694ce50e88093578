#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace pelorin::testing {

// A row's text as a test name, which GoogleTest allows only letters, digits
// and underscores: "-.5" becomes "minus_point_5" and "" "empty", so that
// CTest lists every row by what it checks. Blanks separate words; a literal
// name spells them too, for rows where a blank is what the row is about.
inline std::string RowName(std::string_view text, bool literal = false)
{
    static constexpr std::array<std::pair<char, std::string_view>, 8> kWords{{
        {'.', "point"},
        {'-', "minus"},
        {'+', "plus"},
        {',', "comma"},
        {' ', "blank"},
        {'\t', "tab"},
        {'/', "over"},
        {'*', "times"},
    }};
    std::string name;
    const auto word = [&](std::string_view w) {
        if (!name.empty() && name.back() != '_') {
            name += '_';
        }
        name += w;
        if (!w.empty()) {
            name += '_';
        }
    };
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            name += c;
            continue;
        }
        if (!literal && std::string_view(" ()'\":;").find(c) != std::string_view::npos) {
            word("");
            continue;
        }
        std::string other = "x" + std::to_string(static_cast<unsigned char>(c));
        for (const auto& [symbol, spelled] : kWords) {
            if (symbol == c) {
                other = spelled;
            }
        }
        word(other);
    }
    if (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name.empty() ? "empty" : name;
}

// A number as a test name: exactly, where its binary fraction is short
// (0x1p49 + 0.125 is "562949953421312_point_125", the tie it is about),
// otherwise in the shortest digits that read back as it ("1_point_005").
inline std::string RowName(double value)
{
    int fractionBits = 0;
    while (fractionBits <= 30 &&
           std::ldexp(value, fractionBits) != std::trunc(std::ldexp(value, fractionBits))) {
        ++fractionBits;
    }
    char buffer[128];
    const auto end = fractionBits <= 30 && std::fabs(value) < 0x1p60
                         ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::fixed, fractionBits)
                               .ptr
                         : std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return RowName(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

inline std::string LiteralRowName(std::string_view text)
{
    return RowName(text, true);
}

// Names each row of INSTANTIATE_TEST_SUITE_P by its description.
struct ByDescription {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return RowName(info.param.description);
    }
};

} // namespace pelorin::testing
