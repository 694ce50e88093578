#pragma once

#include <string_view>

#ifndef PELORIN_VERSION
#define PELORIN_VERSION "unknown"
#endif

namespace pelorin::cli {

// The program as it names itself in --version, the JSON and every drawing.
inline constexpr std::string_view kProgramName = "pelorin-cli";
inline constexpr std::string_view kProgramVersion = PELORIN_VERSION;

} // namespace pelorin::cli
