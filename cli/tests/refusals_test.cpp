#include "run_cli.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace pelorin::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

const std::vector<std::string> kEightSlots{"--slots", "8",      "--waveguide",
                                           "WR-90",   "--freq", "10368"};

std::vector<std::string> With(const std::vector<std::string>& design,
                              std::vector<std::string> extra)
{
    std::vector<std::string> args = design;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Runs with environment variables set for the one run.
class Environment {
public:
    explicit Environment(std::vector<std::pair<std::string, std::string>> variables)
        : variables_(std::move(variables))
    {
        for (const auto& [name, value] : variables_) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~Environment()
    {
        for (const auto& variable : variables_) {
            ::unsetenv(variable.first.c_str());
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> variables_;
};

class Refusals : public pelorin::testing::ScratchFolder {};

// Work that would never end, or end in nonsense, is refused before it
// starts: exit 2, nothing printed and nothing written, with the option to
// change named.
TEST_F(Refusals, bounded_work_is_refused_before_anything_is_done)
{
    const std::vector<std::string> huge{"--slots",  "8",   "--wide", "1e7",
                                        "--narrow", "4e6", "--freq", "0.001"};
    const std::vector<std::string> big{"--slots",  "8",  "--wide", "100",
                                       "--narrow", "40", "--freq", "60"};
    const struct {
        std::vector<std::string> args;
        std::string paper; // PAPERSIZE, the system's paper
        const char* says;
    } cases[] = {
        {With(kEightSlots, {"--slot-length", "1e9", "--template", PathOf("x.pdf")}), "",
         "--slot-length: 1e+09 mm slots are longer than the 18.69 mm between slot centres"},
        {With(kEightSlots, {"--slot-length", "1e308", "--template", PathOf("x.pdf")}), "",
         "--slot-length: 1e+308 mm slots"},
        {With(kEightSlots, {"--slot-length", "100", "--layout"}), "", "neighbouring slots would"},
        {{"--slots", "1", "--waveguide", "WR-90", "--freq", "9300", "--slot-length", "25", "--csv",
          PathOf("x.csv")},
         "",
         "--slot-length: 25.00 mm slots would pass the end plate"},
        {{"--slots", "1", "--waveguide", "WR-90", "--freq", "9740", "--csv", PathOf("x.csv")},
         "",
         "--freq: the slots' outer edges, 11.72 mm from the centreline, pass the side wall at "
         "11.43 mm"},
        {With(kEightSlots,
              {"--slot-length", "1e-300", "--slot-ends", "round", "--template", PathOf("x.pdf")}),
         "", "--slot-ends round: 0.00 mm slots are shorter than their 1.87 mm width"},
        {With(kEightSlots, {"--wall", "1e-300", "--template", PathOf("x.pdf")}), "", "--wall: "},
        {With(kEightSlots, {"--tolerance", "10", "--analyse"}), "", "--tolerance is so large"},
        {With(kEightSlots, {"--sweep", "1000:2000:10", "--analyse"}), "",
         "--sweep: every frequency of it is at or below the guide's cutoff, 6561.68 MHz"},
        {With(big, {"--template", PathOf("x.pdf")}), "",
         "--template: the drawing would take 7104 pages of a4 paper, more than the 1000"},
        {With(huge, {"--report", PathOf("x.pdf")}), "", "--report: the drawing would take"},
        {With(huge, {"--template", PathOf("x.svg")}), "",
         "--template: the drawing would be 1579925 m long, more than the 1000 m"},
        {With(huge, {"--template", PathOf("x.dxf")}), "", "--template: the drawing would be"},
        {With(kEightSlots, {"--template", PathOf("x.pdf")}), "a7",
         "--template: a7 paper (74.00 x 105.00 mm) is too small for a page of the drawing"},
    };
    for (const auto& c : cases) {
        const Environment paper(c.paper.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                                : std::vector<std::pair<std::string, std::string>>{
                                                      {"PAPERSIZE", c.paper}});
        for (const bool json : {false, true}) {
            auto args = c.args;
            if (json) {
                args.push_back("--json");
            }
            const auto run = RunCli(args);
            EXPECT_EQ(run.status, kExitUsage) << c.says;
            EXPECT_EQ(run.out, "") << c.says;
            EXPECT_TRUE(run.err.starts_with("pelorin-cli: error: ")) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_TRUE(FilesInFolder().empty()) << c.says;
        }
    }
}

// A slot that only comes near the side wall is built, with a warning in
// every output.
TEST_F(Refusals, a_slot_near_the_side_wall_is_a_warning_in_every_output)
{
    const std::vector<std::string> near{"--slots", "1", "--waveguide", "WR-90", "--freq", "9700"};
    const auto text = RunCli(With(near, {"--layout"}));
    ASSERT_EQ(text.status, kExitSuccess) << text.err;
    EXPECT_NE(text.err.find("pelorin-cli: warning: The slots' outer edges, 11.17 mm from the "
                            "centreline, are within 0.26 mm of the side wall"),
              std::string::npos)
        << text.err;
    const auto json = nlohmann::json::parse(RunCli(With(near, {"--json"})).out);
    bool warned = false;
    for (const auto& warning : json["warnings"]) {
        warned = warned || warning["code"] == "slot-near-side-wall";
    }
    EXPECT_TRUE(warned) << json["warnings"].dump();
    EXPECT_EQ(RunCli(kEightSlots).err, "") << "a slot in the middle of the wall is no warning";
}

// Every file option is checked before any work: two that name one file are
// a usage error, and a file that cannot be written stops the run before the
// first file is written or the engine starts.
TEST_F(Refusals, files_are_checked_together_before_any_work)
{
    fs::create_directory(PathOf("folder"));
    fs::create_directory_symlink(PathOf("folder"), PathOf("alias"));
    Save("folder/kept.pdf", "the user's own");
    fs::create_hard_link(PathOf("folder/kept.pdf"), PathOf("hard.pdf"));
    const std::string runs = PathOf("runs");
    const Environment engine({{"PELORIN_FULLWAVE_SCRIPT", STUB_ENGINE},
                              {"XDG_CACHE_HOME", PathOf("cache")},
                              {"COUNT_FILE", runs}});
    const std::vector<std::string> fullWave{"--verify", "--mesh", "coarse"};

    const struct {
        std::vector<std::string> files;
        int status;
        const char* says;
    } cases[] = {
        {{"--template", PathOf("a.pdf"), "--report", PathOf("a.pdf"), "--force"},
         kExitUsage,
         "--template and --report both name"},
        {{"--template", PathOf("folder/kept.pdf"), "--report", PathOf("alias/kept.pdf"), "--force"},
         kExitUsage,
         "--template and --report both name"},
        {{"--template", PathOf("folder/new.pdf"), "--report", PathOf("alias/new.pdf")},
         kExitUsage,
         "--template and --report both name"},
        {{"--template", PathOf("hard.pdf"), "--report", PathOf("folder/kept.pdf"), "--force"},
         kExitUsage,
         "--template and --report both name"},
        {{"--plots", PathOf("a.pdf"), "--report", PathOf("a.pdf")},
         kExitUsage,
         "--plots and --report both name"},
        {{"--template", PathOf("a.pdf"), "--report", PathOf("folder/kept.pdf")},
         kExitCalculationFailed,
         "kept.pdf: it already exists; give --force to replace it"},
        {{"--template", PathOf("a.pdf"), "--csv", PathOf("missing/a.csv")},
         kExitCalculationFailed,
         "a.csv: the folder "},
        {{"--template", PathOf("a.pdf"), "--csv", PathOf("folder"), "--force"},
         kExitCalculationFailed,
         "folder: it is a directory; give the path of a regular file"},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(With(With(kEightSlots, fullWave), c.files));
        EXPECT_EQ(run.status, c.status) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(PathOf("a.pdf"))) << c.says;
        EXPECT_FALSE(fs::exists(PathOf("folder/new.pdf"))) << c.says;
        EXPECT_EQ(Read(PathOf("folder/kept.pdf")), "the user's own") << c.says;
        EXPECT_FALSE(fs::exists(runs)) << c.says << ": the engine ran first";
    }
}

// Every file the program writes is checked before any work: one already
// there stops the run before the first line, each option's file and the
// Smith chart's beside the plots alike.
TEST_F(Refusals, every_output_file_is_checked_before_anything_is_printed)
{
    const struct {
        std::vector<std::string> options;
        const char* existing;
    } cases[] = {
        {{"--template", PathOf("t.pdf")}, "t.pdf"},
        {{"--svg", PathOf("t.svg")}, "t.svg"},
        {{"--csv", PathOf("c.csv")}, "c.csv"},
        {{"--plots", PathOf("p.pdf")}, "p.pdf"},
        {{"--plots", PathOf("p.pdf")}, "p-smith.pdf"},
        {{"--report", PathOf("r.pdf")}, "r.pdf"},
        {{"--touchstone", PathOf("s.s1p")}, "s.s1p"},
        {{"--pattern-csv", PathOf("pattern.csv")}, "pattern.csv"},
    };
    for (const auto& c : cases) {
        Save(c.existing, "the user's own");
        const auto run = RunCli(With(With(kEightSlots, {"--analyse"}), c.options));
        EXPECT_EQ(run.status, kExitCalculationFailed) << c.existing;
        EXPECT_EQ(run.out, "") << c.existing;
        EXPECT_NE(run.err.find(std::string(c.existing) + ": it already exists"), std::string::npos)
            << run.err;
        EXPECT_EQ(Read(PathOf(c.existing)), "the user's own");
        EXPECT_EQ(FilesInFolder().size(), 1U) << c.existing << ": another file was written";
        fs::remove(PathOf(c.existing));
    }
}

// A report's charts that cannot fit its paper are refused before the engine
// runs, not after minutes of it; a paper that holds them is no refusal.
TEST_F(Refusals, a_report_paper_too_small_for_its_charts_is_refused_before_the_engine)
{
    const std::string runs = PathOf("runs");
    const Environment engine({{"PELORIN_FULLWAVE_SCRIPT", STUB_ENGINE},
                              {"XDG_CACHE_HOME", PathOf("cache")},
                              {"COUNT_FILE", runs}});
    const auto report = With(kEightSlots, {"--verify", "--mesh", "coarse", "--slot-length", "14",
                                           "--report", PathOf("r.pdf")});
    {
        const Environment paper({{std::string("PAPERSIZE"), std::string("a6")}});
        const auto run = RunCli(report);
        EXPECT_EQ(run.status, kExitUsage) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("--report: a6 paper (105.00 x 148.00 mm) is too small for the "
                               "report's charts: "),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(runs)) << "the engine ran first";
        EXPECT_FALSE(fs::exists(PathOf("r.pdf")));
    }
    Save("vna.s1p", "# MHz S RI R 50\n10300 0.1 0.0\n10400 0.05 0.0\n");
    const Environment paper({{std::string("PAPERSIZE"), std::string("a5")}});
    const auto run = RunCli(With(report, {"--measured", PathOf("vna.s1p")}));
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_TRUE(fs::exists(PathOf("r.pdf")));
}

// The builder's measurement is never an output: an option that names its
// file, by any path to it, is a usage error before any work, --force or not.
TEST_F(Refusals, the_measurement_is_never_written_over)
{
    const std::string trace = "# MHz S RI R 50\n10300 0.1 0.0\n10400 0.05 0.0\n";
    Save("vna.s1p", trace);
    fs::create_directory(PathOf("folder"));
    fs::create_hard_link(PathOf("vna.s1p"), PathOf("folder/link.s1p"));
    for (const auto& [option, path] : std::vector<std::pair<std::string, std::string>>{
             {"--touchstone", PathOf("vna.s1p")},
             {"--touchstone", PathOf("folder/../vna.s1p")},
             {"--touchstone", PathOf("folder/link.s1p")},
             {"--csv", PathOf("vna.s1p")},
             {"--pattern-csv", PathOf("vna.s1p")},
             {"--svg", PathOf("vna.s1p")}}) {
        const auto run =
            RunCli(With(kEightSlots, {"--measured", PathOf("vna.s1p"), option, path, "--force"}));
        EXPECT_EQ(run.status, kExitUsage) << option << " " << path;
        EXPECT_NE(run.err.find("--measured and " + option + " both name"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "") << option;
        EXPECT_EQ(Read(PathOf("vna.s1p")), trace) << option << " " << path;
    }
}

// The full-wave engine's environment and its answers are checked, never
// trusted: a fault is a message and exit 1, with the JSON's error object,
// nothing is cached and no escape sequence reaches the terminal.
TEST_F(Refusals, a_hostile_environment_or_engine_is_an_error_not_an_abort)
{
    Save("not-a-folder", "a file");
    const std::vector<std::string> verify =
        With(kEightSlots, {"--verify", "--mesh", "coarse", "--slot-length", "14", "--json"});
    const struct {
        std::vector<std::pair<std::string, std::string>> environment;
        const char* says; // empty: the run succeeds
    } cases[] = {
        {{{"TMPDIR", "/nonexistent"}},
         "cannot make a work folder in /nonexistent (TMPDIR): No such file or directory"},
        {{{"TMPDIR", PathOf("not-a-folder")}}, "(TMPDIR): Not a directory"},
        {{{"TMPDIR", ""}}, ""},
        {{{"XDG_CACHE_HOME", PathOf("not-a-folder")}}, ""},
        {{{"STUB_PROGRESS_LINE", R"({"stage": 5, "timestep": "x", "max_timesteps": [1]})"}}, ""},
        {{{"STUB_PROGRESS_LINE",
           R"({"stage": "run", "timestep": 1e308, "max_timesteps": 1e-308})"}},
         ""},
        {{{"STUB_RESULT_PATCH",
           R"({"slot_voltages": [{"number": 1e300, "magnitude": 1, "phase_deg": 0}]})"}},
         "the engine's result cannot be used: a slot number is not a whole number in range"},
        {{{"STUB_RESULT_PATCH",
           R"({"slot_voltages": [{"number": 9, "magnitude": 1, "phase_deg": 0}]})"}},
         "it names a slot the array does not have"},
        {{{"STUB_REVERSE_SWEEP", "1"}}, "its sweep is not in order of rising frequency"},
        {{{"STUB_S11_SCALE", "2"}}, "it reflects more than it was sent (|S11| = 1."},
        {{{"STUB_RESULT_PATCH", R"({"mesh": {"name": "coarse\u001b[2J", "cells": 5}})"}},
         "it is of another mesh than the one asked for"},
        {{{"STUB_RESULT_PATCH", R"({"model": "\u001b]0;owned\u0007"})"}},
         "its text holds control characters"},
        {{{"STUB_RESULT_PATCH", R"({"directivity_dbi": "high"})"}},
         "the directivity is not a finite number"},
        {{{"STUB_RESULT_PATCH",
           R"({"tube_cut": {"angles_deg": [10, 5], "relative_db": [0, -1]}})"}},
         "its pattern's angles are not in order from -180 to 180 degrees"},
        {{{"STUB_RESULT_PATCH", R"({"tube_cut": {"angles_deg": [0, 5], "relative_db": [0]}})"}},
         "its pattern has not one level for each angle"},
    };
    for (const auto& c : cases) {
        auto environment = c.environment;
        environment.push_back({"PELORIN_FULLWAVE_SCRIPT", STUB_ENGINE});
        if (environment.front().first != "XDG_CACHE_HOME") {
            environment.push_back({"XDG_CACHE_HOME", PathOf("cache")});
        }
        const Environment set(environment);
        const auto run = RunCli(verify);
        const std::string says = c.says;
        ASSERT_TRUE(nlohmann::json::accept(run.out)) << says << run.out;
        const auto json = nlohmann::json::parse(run.out);
        if (says.empty()) {
            EXPECT_EQ(run.status, kExitSuccess) << environment.front().second << run.err;
            EXPECT_TRUE(json["error"].is_null()) << json["error"].dump();
        } else {
            EXPECT_EQ(run.status, kExitCalculationFailed) << says;
            EXPECT_EQ(json["error"]["kind"], "FullWaveFailed") << says;
            const std::string message = json["error"]["message"];
            EXPECT_NE(message.find(says), std::string::npos) << message;
            EXPECT_EQ(message.find('\x1b'), std::string::npos) << says;
            const fs::path cache = PathOf("cache/pelorin/fullwave");
            if (fs::is_directory(cache)) {
                // The two port checks, which passed, and not the array's run.
                EXPECT_LE(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 2)
                    << says;
            }
        }
        fs::remove_all(PathOf("cache")); // so no case takes another's result
    }
    // A missing work folder, like a missing engine, is found before any
    // line is printed: the text is the message alone.
    const Environment set({{"TMPDIR", "/nonexistent"}, {"PELORIN_FULLWAVE_SCRIPT", STUB_ENGINE}});
    const auto text = RunCli(With(kEightSlots, {"--verify", "--csv", PathOf("c.csv")}));
    EXPECT_EQ(text.status, kExitCalculationFailed);
    EXPECT_EQ(text.out, "");
    EXPECT_NE(text.err.find("cannot make a work folder in /nonexistent"), std::string::npos)
        << text.err;
    EXPECT_FALSE(fs::exists(PathOf("c.csv")));
}

// An option that is malformed or out of range is a usage error whether or
// not the run uses it, its range stated: it would otherwise pass unseen
// until the day it was used.
TEST(OptionRefusals, a_malformed_option_is_refused_even_where_unused)
{
    const struct {
        std::vector<std::string> extra;
        const char* says;
    } cases[] = {
        {{"--metal", "garbage"},
         "--metal: give copper, brass, aluminium or silver, or the walls' "
         "conductivity in S/m, from 1e5 to 1e9"},
        {{"--metal", "1e3", "--analyse"},
         "--metal: give copper, brass, aluminium or silver, or "
         "the walls' conductivity in S/m, from 1e5 to 1e9"},
        {{"--sweep", "garbage"}, "--sweep: give LOW:HIGH:STEP in MHz"},
        {{"--sweep", "10900:9800:5"}, "--sweep: give LOW:HIGH:STEP in MHz"},
        {{"--tolerance", "-1"}, "--tolerance: give the machining tolerance in mm, 0 or more"},
        {{"--runs", "0"}, "--runs: give a whole number of runs from 1 to"},
        {{"--seed", "x"}, "--seed: give a whole number from 0 to 2^64 - 1"},
        {{"--min-offset", "1e9"},
         "--min-offset: give the least offset worth machining in mm, "
         "above 0 and below 11.43 (half the guide's inside width)"},
        {{"--min-offset", "0.5in"}, "below 11.43"},
        {{"--min-offset", "0"}, "above 0 and below 11.43"},
        {{"--jobs", "2000"}, "--jobs: give a whole number of threads from 1 to 1024"},
        {{"--wall", "2000mm"}, "--wall: give the wall thickness, from 0.01 mm to under 1000 mm"},
        {{"--plate", "1000"},
         "--plate: give the end plate's thickness in mm, from 0 to under "
         "1000"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = With(kEightSlots, c.extra);
        const auto run = RunCli(args);
        EXPECT_EQ(run.status, kExitUsage) << c.extra.front() << " " << c.extra[1];
        EXPECT_EQ(run.out, "") << c.extra.front();
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // Within range, the same options pass unused.
    const auto fine = RunCli(With(kEightSlots, {"--metal", "brass", "--sweep", "9800:10900:5",
                                                "--min-offset", "11.4", "--jobs", "1024"}));
    EXPECT_EQ(fine.status, kExitSuccess) << fine.err;
}

// A slot too shallow to machine is told which way the sidelobe level gives
// it more power: Taylor's taper evens towards higher sidelobes, but a
// Dolph-Chebyshev taper of high sidelobes (1 dB, the least) raises its end
// slots above the rest, and is evened by lower ones.
TEST(OptionRefusals, a_shallow_slot_is_told_the_way_that_deepens_it)
{
    const struct {
        const char* slots;
        const char* taper;
        const char* says;
        const char* never;
    } cases[] = {
        {"16", "chebyshev:1", "ask for lower sidelobes (a larger SLL)", "smaller SLL"},
        {"16", "chebyshev:60", "ask for higher sidelobes (a smaller SLL)", "larger SLL"},
        {"40", "taylor:60", "ask for higher sidelobes (a smaller SLL)", "larger SLL"},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(
            {"--slots", c.slots, "--waveguide", "WR-90", "--freq", "10368", "--taper", c.taper});
        EXPECT_EQ(run.status, kExitCalculationFailed) << c.taper;
        EXPECT_NE(run.err.find("would need an offset of"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(c.never), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("or use fewer slots, or give a smaller --min-offset"),
                  std::string::npos)
            << run.err;
    }
}

} // namespace
} // namespace pelorin::cli
