#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::drawing {

// A sheet of paper, portrait, in millimetres.
struct PaperSize {
    std::string name; // as the user names it: "a4", "letter"
    double widthMm;
    double heightMm;
};

// "a4", "letter", "a3" or "tabloid", in any case; anything else is refused
// with a sentence that names the sizes there are.
std::expected<PaperSize, std::string> ParsePaper(std::string_view name);

// The system's paper size from libpaper (PAPERSIZE, PAPERCONF or
// /etc/papersize), A4 where none is set or libpaper does not know the name.
PaperSize SystemPaper();

// The system's paper name where one is set but libpaper does not know it,
// so that SystemPaper fell back to A4; nothing otherwise.
std::optional<std::string> UnknownSystemPaper();

} // namespace pelorin::drawing
