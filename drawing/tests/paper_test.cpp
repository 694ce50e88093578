#include "drawing/paper.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pelorin::drawing {
namespace {

struct PaperCase {
    const char* typed;
    const char* name;
    double widthMm;
    double heightMm;
    friend void PrintTo(const PaperCase& row, std::ostream* out) { *out << row.typed; }
};

class PaperNames : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperNames, give_the_portrait_size_in_millimetres)
{
    const auto paper = ParsePaper(GetParam().typed);
    ASSERT_TRUE(paper) << paper.error();
    EXPECT_EQ(paper->name, GetParam().name);
    EXPECT_NEAR(paper->widthMm, GetParam().widthMm, 1e-9);
    EXPECT_NEAR(paper->heightMm, GetParam().heightMm, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, PaperNames,
                         ::testing::Values(PaperCase{"a4", "a4", 210.0, 297.0},
                                           PaperCase{"A4", "a4", 210.0, 297.0},
                                           PaperCase{"Letter", "letter", 215.9, 279.4},
                                           PaperCase{"a3", "a3", 297.0, 420.0},
                                           PaperCase{"TABLOID", "tabloid", 279.4, 431.8}),
                         [](const auto& row) { return std::string(row.param.typed); });

TEST(PaperNamesRefused, say_which_sizes_there_are)
{
    for (const char* typed : {"legal", "a5", "", "a4 "}) {
        const auto paper = ParsePaper(typed);
        ASSERT_FALSE(paper) << typed;
        EXPECT_EQ(paper.error(), "unknown paper size \"" + std::string(typed) +
                                     "\": choose a4, letter, a3 or tabloid");
    }
}

// Sets (or clears) an environment variable for one test and puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class SystemPaperSize : public testing::ScratchFolder {};

TEST_F(SystemPaperSize, follows_the_papersize_file)
{
    const std::string file = Save("papersize", "letter\n");
    const ScopedEnv size("PAPERSIZE", nullptr);
    const ScopedEnv conf("PAPERCONF", file.c_str());
    EXPECT_EQ(SystemPaper().name, "letter");
}

TEST_F(SystemPaperSize, follows_the_environment_first)
{
    const std::string file = Save("papersize", "letter\n");
    const ScopedEnv size("PAPERSIZE", "a3");
    const ScopedEnv conf("PAPERCONF", file.c_str());
    EXPECT_EQ(SystemPaper().name, "a3");
}

TEST_F(SystemPaperSize, is_a4_where_none_is_set)
{
    const ScopedEnv size("PAPERSIZE", nullptr);
    const ScopedEnv conf("PAPERCONF", (folder_ / "none").c_str());
    const PaperSize paper = SystemPaper();
    EXPECT_EQ(paper.name, "a4");
    EXPECT_DOUBLE_EQ(paper.widthMm, 210.0);
}

TEST_F(SystemPaperSize, takes_a_size_libpaper_knows_by_its_dimensions)
{
    const ScopedEnv size("PAPERSIZE", "legal");
    const PaperSize paper = SystemPaper();
    EXPECT_EQ(paper.name, "legal");
    EXPECT_NEAR(paper.widthMm, 215.9, 0.01);
    EXPECT_NEAR(paper.heightMm, 355.6, 0.01);
}

} // namespace
} // namespace pelorin::drawing
