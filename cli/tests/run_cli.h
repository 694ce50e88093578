#pragma once

#include "cli/app.h"

#include <sstream>
#include <string>
#include <vector>

namespace pelorin::cli::testing {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in this process, as `pelorin-cli ARGS...` would.
inline CliRun RunCli(std::vector<std::string> args)
{
    args.insert(args.begin(), "pelorin-cli");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

} // namespace pelorin::cli::testing
