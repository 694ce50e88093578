#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>

namespace pelorin::testing {

// A row's text as a test name, which GoogleTest allows only letters, digits
// and underscores: "-.5" becomes "minus_point_5", "" "empty", so that CTest
// lists every row by what it checks.
inline std::string RowName(std::string_view text)
{
    static constexpr std::array<std::pair<char, std::string_view>, 7> kWords{{
        {'.', "point"},
        {'-', "minus"},
        {'+', "plus"},
        {',', "comma"},
        {' ', "blank"},
        {'\t', "tab"},
        {'_', "underscore"},
    }};
    std::string name;
    const auto word = [&](std::string_view w) {
        if (!name.empty() && name.back() != '_') {
            name += '_';
        }
        name += w;
        name += '_';
    };
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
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

// A number exactly as it reads back, as a test name: 0x1p49 + 0.125 is
// "562949953421312_point_125", not six rounded digits.
inline std::string RowName(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return RowName(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

// Names each row of INSTANTIATE_TEST_SUITE_P by its description.
struct ByDescription {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return RowName(info.param.description);
    }
};

} // namespace pelorin::testing
