#include "cli/text_safety.h"

#include <fmt/format.h>

#include <cstddef>

namespace pelorin::cli {
namespace {

// The length of the valid UTF-8 sequence that starts the text, or 0. Refuses
// overlong forms, surrogates and code points beyond U+10FFFF, as the
// standard does.
std::size_t SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool IsControl(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) {
        return lead < 0x20 || lead == 0x7F;
    }
    // C1 controls, U+0080 to U+009F, are two bytes C2 80 to C2 9F.
    return lead == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

} // namespace

std::string Printable(std::string_view text)
{
    std::string shown;
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        if (length == 0 || IsControl(text.substr(0, length))) {
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bytes; ++i) {
                shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i]));
            }
            text.remove_prefix(bytes);
            continue;
        }
        shown += text.substr(0, length);
        text.remove_prefix(length);
    }
    return shown;
}

std::string XmlEscaped(std::string_view text)
{
    std::string escaped;
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
        text.remove_prefix(sequence.size());
        if (length == 0 || (IsControl(sequence) && sequence != "\t" && sequence != "\n")) {
            escaped += "\uFFFD";
        } else if (sequence == "<") {
            escaped += "&lt;";
        } else if (sequence == ">") {
            escaped += "&gt;";
        } else if (sequence == "&") {
            escaped += "&amp;";
        } else if (sequence == "\"") {
            escaped += "&quot;";
        } else {
            escaped += sequence;
        }
    }
    return escaped;
}

} // namespace pelorin::cli
