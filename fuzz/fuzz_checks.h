#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelorin::fuzz {

// What must hold for any input at all: each returns what went wrong, or
// nothing. A crash or an uncaught exception is wrong too, and shows as one.

// ParseNumber gives a finite number or a failure, and the number it gives
// reads back from its own shortest text as the same number.
std::optional<std::string> CheckParseNumber(std::string_view text);

// The whole command line, its arguments separated by NUL bytes: it returns a
// documented exit status and, asked for JSON, prints JSON that parses
// (unless it was asked for help or its version too).
std::optional<std::string> CheckCommandLine(std::string_view arguments);

// A measurement file, any bytes at all: the reader gives samples of finite,
// rising frequencies and finite S11, or an error naming the file.
std::optional<std::string> CheckTouchstone(std::string_view file);

} // namespace pelorin::fuzz
