#pragma once

#include <ostream>

namespace pelorin::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitCalculationFailed = 1;
inline constexpr int kExitUsage = 2;

// The whole command: parses the options, calculates as the window does, and
// prints to the streams given. Returns the exit status.
int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

} // namespace pelorin::cli
