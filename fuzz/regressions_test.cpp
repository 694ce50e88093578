#include "fuzz/fuzz_checks.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pelorin::fuzz {
namespace {

namespace fs = std::filesystem;

struct Case {
    std::string target; // the folder: parse_number, command_line or touchstone
    fs::path file;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const char* target : {"parse_number", "command_line", "touchstone"}) {
        const fs::path folder = fs::path(PELORIN_REGRESSIONS) / target;
        if (!fs::exists(folder)) {
            continue; // nothing found for this target yet
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            cases.push_back({target, entry.path()});
        }
    }
    std::sort(cases.begin(), cases.end(),
              [](const Case& a, const Case& b) { return a.file < b.file; });
    return cases;
}

class FuzzRegression : public ::testing::TestWithParam<Case> {};

// Each of these inputs once crashed the program or broke one of the checks.
TEST_P(FuzzRegression, passes_the_check_it_once_failed)
{
    std::ifstream in(GetParam().file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << GetParam().file;
    const std::string& target = GetParam().target;
    const auto problem = target == "parse_number" ? CheckParseNumber(bytes.str())
                         : target == "touchstone" ? CheckTouchstone(bytes.str())
                                                  : CheckCommandLine(bytes.str());
    EXPECT_EQ(problem, std::nullopt) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegression, ::testing::ValuesIn(Cases()), [](const auto& row) {
    return row.param.target + "_" + pelorin::testing::RowName(row.param.file.stem().string());
});

} // namespace
} // namespace pelorin::fuzz
