#pragma once

#include <cctype>
#include <span>
#include <string>
#include <string_view>

namespace pelorin {

// "a", "a and b", "a, b and c": names in a sentence.
inline std::string ListInWords(std::span<const std::string_view> names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

// A text that starts a sentence.
inline std::string Capitalised(std::string text)
{
    if (!text.empty()) {
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    }
    return text;
}

// A text in lower case, ASCII letters only: for names, keywords and units
// to compare, never for a text shown back as it was typed.
inline std::string Lowercased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

} // namespace pelorin
