// An AFL++ target in persistent mode: each loop reads one input from
// standard input and runs one check of fuzz_checks.h over it. Which check is
// chosen when the target is built (PELORIN_FUZZ_CHECK).
#include "fuzz/fuzz_checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int __afl_persistent_loop(unsigned int);

// afl-fuzz looks for this marker to run the target in persistent mode.
__attribute__((used)) static volatile const char* kPersistentMarker = "##SIG_AFL_PERSISTENT##";

int main()
{
    // Files a fuzzed --svg writes land in a scratch folder, not the source tree.
    if (const char* scratch = std::getenv("PELORIN_FUZZ_SCRATCH"); scratch != nullptr) {
        if (::chdir(scratch) != 0) {
            return 1;
        }
    }
    std::string input;
    char buffer[4096];
    while (__afl_persistent_loop(10000) != 0) {
        input.clear();
        for (ssize_t n; (n = ::read(0, buffer, sizeof buffer)) > 0;) {
            input.append(buffer, static_cast<std::size_t>(n));
        }
        if (const auto problem = pelorin::fuzz::PELORIN_FUZZ_CHECK(input)) {
            std::fprintf(stderr, "%s\n", problem->c_str());
            std::abort(); // what afl-fuzz counts as a crash
        }
    }
    return 0;
}
