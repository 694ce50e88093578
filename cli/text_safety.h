#pragma once

#include <string>
#include <string_view>

namespace pelorin::cli {

// A text as it may be shown on a terminal: valid UTF-8 without control
// characters stays as it is; every other byte becomes \xNN, so that a
// stray byte in an argument can neither garble nor steer the terminal.
std::string Printable(std::string_view text);

// A text as it may stand in XML character data or an attribute: markup
// escaped, and every byte XML cannot hold (control characters, invalid
// UTF-8) replaced by U+FFFD, so the file always parses.
std::string XmlEscaped(std::string_view text);

} // namespace pelorin::cli
