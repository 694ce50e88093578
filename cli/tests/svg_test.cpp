#include "run_cli.h"

#include "calc/design.h"
#include "cli/svg_template.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace pelorin::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

// A fresh folder per test, gone afterwards.
class SvgTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("pelorin-svg-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string PathOf(const char* name) const { return (folder_ / name).string(); }

    std::vector<std::string> FilesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static testing::CliRun Design(const std::string& path, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--slots", "8",    "--waveguide", "WR-187",
                                      "--freq",  "5800", "--svg",       path};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }

    fs::path folder_;
};

TEST_F(SvgTemplate, is_xml_at_true_scale_with_the_slots_where_the_layout_puts_them)
{
    const std::string path = PathOf("wr187.svg");
    const auto run = Design(path);
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    ASSERT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);

    const std::string svg = Read(path);
    std::smatch size;
    ASSERT_TRUE(std::regex_search(
        svg, size,
        std::regex(
            R"re(width="([0-9.]+)mm" height="([0-9.]+)mm" viewBox="0 0 ([0-9.]+) ([0-9.]+)")re")));
    EXPECT_EQ(size[1], size[3]); // one user unit is one millimetre
    EXPECT_EQ(size[2], size[4]);
    EXPECT_NE(svg.find("8 slots in WR-187, 1.872 x 0.872 in waveguide at 5800 MHz"),
              std::string::npos);
    EXPECT_NE(svg.find(">50 mm<"), std::string::npos);
    EXPECT_NE(svg.find("class=\"scale\" x=\"15.000\" y=\""), std::string::npos);
    EXPECT_NE(svg.find("width=\"50.800\" height=\"2.000\""), std::string::npos); // 2 in

    const double wide = *WideMm(1.872);
    const double free = *FreeSpaceWavelength(5800);
    const double guide = *GuideWavelength(free, *CutoffWavelength(wide));
    const double spacing = *SlotSpacing(guide);
    const double offset = 9.9608; // the layout's offset for this design, to 0.1 um
    const std::regex slotRect(
        R"re(<rect class="slot" x="([-0-9.]+)" y="([-0-9.]+)" width="([0-9.]+)" height="([0-9.]+)"/>)re");
    int slot = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), slotRect);
         it != std::sregex_iterator(); ++it, ++slot) {
        const double x = std::stod((*it)[1]) + std::stod((*it)[3]) / 2.0;
        const double y = std::stod((*it)[2]) + std::stod((*it)[4]) / 2.0;
        EXPECT_NEAR(x - kWallLeftMm, *EndPlateDistance(spacing) + slot * spacing, 2e-3) << slot;
        const double side = slot % 2 == 0 ? -1.0 : 1.0; // left, up the page, first
        EXPECT_NEAR(y - (kWallTopMm + wide / 2.0), side * offset, 2e-3) << slot;
        EXPECT_NEAR(std::stod((*it)[3]), *SlotLength(free), 1e-3);
        EXPECT_NEAR(std::stod((*it)[4]), *SlotWidth(guide), 1e-3);
    }
    EXPECT_EQ(slot, 8);
}

TEST_F(SvgTemplate, never_replaces_a_file_unless_forced)
{
    const std::string path = PathOf("kept.svg");
    std::ofstream(path) << "mine";
    const auto refused = Design(path);
    EXPECT_EQ(refused.status, kExitCalculationFailed);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(Read(path), "mine");
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"kept.svg"});

    const auto forced = Design(path, {"--force"});
    EXPECT_EQ(forced.status, kExitSuccess) << forced.err;
    EXPECT_EQ(Read(path).rfind("<?xml", 0), 0u);
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"kept.svg"});
}

TEST_F(SvgTemplate, an_unwritable_path_is_a_clear_error_that_leaves_no_file)
{
    for (const std::string& path : {PathOf("missing/folder/t.svg"), folder_.string()}) {
        const auto run = Design(path, {"--force"});
        EXPECT_EQ(run.status, kExitCalculationFailed) << path;
        EXPECT_NE(run.err.find("cannot write " + path), std::string::npos) << run.err;
    }
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(SvgTemplate, a_failing_design_writes_nothing)
{
    const auto run = RunCli(
        {"--slots", "1", "--waveguide", "WR-90", "--freq", "10000", "--svg", PathOf("t.svg")});
    EXPECT_EQ(run.status, kExitCalculationFailed);
    EXPECT_TRUE(FilesInFolder().empty());
}

} // namespace
} // namespace pelorin::cli
