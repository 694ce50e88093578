#include "run_cli.h"

#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::cli {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::RunCli;

const std::vector<std::string> kDesign{"--slots", "8", "--waveguide", "WR-90", "--freq", "10368"};

std::vector<std::string> With(std::vector<std::string> extra)
{
    std::vector<std::string> args = kDesign;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// No byte of any argument may crash the program or leak into its output raw.
TEST(Robustness, invalid_utf8_never_crashes_and_never_reaches_the_output_raw)
{
    for (const std::string& bytes : {std::string("\xff"), std::string("8\xc3"),
                                     std::string("\xed\xa0\x80"), std::string("\x1b[31m8")}) {
        const auto json =
            RunCli({"--slots", bytes, "--waveguide", "WR-90", "--freq", "10368", "--json"});
        EXPECT_EQ(json.status, kExitCalculationFailed);
        // The parser refuses invalid UTF-8, so parsing proves the output valid.
        const auto parsed = nlohmann::json::parse(json.out);
        EXPECT_EQ(parsed["error"]["kind"], "NotANumber");
        EXPECT_EQ(parsed["error"]["field"], "--slots");

        const auto text =
            RunCli({"--slots", "8", "--waveguide", "WR-90" + bytes, "--freq", "10368"});
        EXPECT_EQ(text.status, kExitUsage);
        EXPECT_EQ(text.err.find(bytes), std::string::npos) << text.err;
        EXPECT_NE(text.err.find("\\x"), std::string::npos) << text.err;
    }
}

// A value the option was meant to have, not the next option, and not nothing.
TEST(Robustness, an_option_never_takes_an_empty_value_or_another_option)
{
    const char* valued[] = {"--slots", "--wide", "--narrow", "--freq", "--waveguide", "--svg"};
    for (const char* option : valued) {
        for (const std::string& value : {std::string(""), std::string("--json"),
                                         std::string("--layout"), std::string("--force=1")}) {
            const auto run = RunCli({option, value, "--json"});
            EXPECT_EQ(run.status, kExitUsage) << option << " " << value;
            EXPECT_EQ(run.out, "") << option << " " << value;
            EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
        }
    }
    EXPECT_FALSE(fs::exists("--json"));
    // A negative number is a value, not an option.
    EXPECT_EQ(
        RunCli({"--slots", "-10", "--wide", "0.9", "--narrow", "0.4", "--freq", "-10000"}).status,
        kExitSuccess);
}

// The same mistake always gets the same answer, before anything is printed.
TEST(Robustness, usage_rules_are_checked_before_calculating)
{
    const std::vector<std::vector<std::string>> designs{
        {"--wide", "1.872", "--narrow", "0.872", "--freq", "5800"}, // fails as a design
        {"--waveguide", "WR-90", "--freq", "10000"},                // computes
        {"--waveguide", "WR-90", "--freq", "6000"},                 // below cutoff
        {"--wide", "0.9", "--narrow", "0.4", "--freq", "not a number"},
    };
    for (auto args : designs) {
        args.insert(args.end(), {"--slots", "2.5", "--layout"});
        const auto run = RunCli(args);
        EXPECT_EQ(run.status, kExitUsage) << args[1];
        EXPECT_EQ(run.out, "") << args[1];
        EXPECT_NE(run.err.find("whole number of slots"), std::string::npos) << run.err;
    }
}

TEST(Robustness, messages_are_in_the_command_lines_own_words)
{
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--slots", "ten", "--waveguide", "WR-90", "--freq", "10000"},
         "pelorin-cli: error: --slots is not a number. Give a number such as 10."},
        {{"--slots", "10", "--waveguide", "WR-90", "--freq", "6000"},
         "pelorin-cli: error: --freq is below the cutoff frequency of the waveguide, 6,561.68MHz"},
        {{"--slots", "10", "--wide", "0.9", "--narrow", "-0.4", "--freq", "10000"},
         "pelorin-cli: error: --narrow is negative"},
        {{"--slots", "-10", "--wide", "0.9", "--narrow", "-0.4", "--freq", "-10000"},
         "pelorin-cli: error: --slots, --narrow and --freq are negative"},
        {{"--slots", "10", "--wide", "0.9", "--narrow", "0", "--freq", "10000"},
         "pelorin-cli: error: --narrow cannot be 0."},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.status, kExitCalculationFailed) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        for (const char* windowWords : {"Type", "shown", "empty", "Textbox"}) {
            EXPECT_EQ(run.err.find(windowWords), std::string::npos) << run.err;
        }
    }
}

TEST(Robustness, nonsense_that_computes_is_warned_of_without_changing_a_figure)
{
    const struct {
        std::vector<std::string> args;
        const char* code;
        const char* says;
    } cases[] = {
        {{"--slots", "-10", "--wide", "0.9", "--narrow", "0.4", "--freq", "-10000"},
         "negative-input",
         "The number of slots and the operating frequency are negative: the figures compute, "
         "but they are meaningless"},
        {{"--slots", "2.5", "--wide", "0.9", "--narrow", "0.4", "--freq", "10000"},
         "fractional-slot-count",
         "The number of slots, 2.50, is not a whole number"},
    };
    for (const auto& c : cases) {
        const auto text = RunCli(c.args);
        EXPECT_EQ(text.status, kExitSuccess) << c.code;
        EXPECT_NE(text.err.find("pelorin-cli: warning: " + std::string(c.says)), std::string::npos)
            << text.err;

        auto args = c.args;
        args.push_back("--json");
        const auto json = nlohmann::json::parse(RunCli(args).out);
        ASSERT_EQ(json["warnings"].size(), 1u) << json.dump();
        EXPECT_EQ(json["warnings"][0]["code"], c.code);
        EXPECT_EQ(json["results"].size(), 9u);
    }
    // Two negatives give the positive design's offset, warned of or not.
    const auto offsetLine = [](const CliRun& run) {
        const std::size_t start = run.out.find("Slot offset");
        return run.out.substr(start, run.out.find('\n', start) - start);
    };
    EXPECT_EQ(offsetLine(RunCli(
                  {"--slots", "-10", "--wide", "0.9", "--narrow", "0.4", "--freq", "-10000"})),
              offsetLine(RunCli(
                  {"--slots", "10", "--wide", "0.9", "--narrow", "0.4", "--freq", "10000"})));
}

TEST(Robustness, the_json_states_its_schema_and_names_every_unit_in_its_keys)
{
    const auto run = RunCli(With({"--layout", "--json"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["schema"], 2);
    EXPECT_EQ(json["program"], "pelorin-cli 0.1.0");
    EXPECT_EQ(json["inputs"]["waveguide"], "WR-90");
    EXPECT_EQ(json["inputs"]["wide"]["typed"], "0.900");
    EXPECT_EQ(json["inputs"]["wide"]["value_in"], 0.9);
    EXPECT_EQ(json["inputs"]["slots"]["value"], 8.0);
    // Every number anywhere sits under a key that ends in its unit, or is a
    // count, a number or the schema.
    const std::function<void(const nlohmann::json&, const std::string&)> walk =
        [&](const nlohmann::json& node, const std::string& key) {
            if (node.is_object()) {
                for (const auto& [name, child] : node.items()) {
                    walk(child, name);
                }
            } else if (node.is_array()) {
                for (const auto& child : node) {
                    walk(child, key);
                }
            } else if (node.is_number()) {
                const bool unitless = key == "value" || key == "number" || key == "schema" ||
                                      key.ends_with("vswr"); // a ratio
                EXPECT_TRUE(unitless || key.ends_with("_mm") || key.ends_with("_mhz") ||
                            key.ends_with("_in"))
                    << key;
            }
        };
    walk(json, "");
    for (const auto& result : json["results"]) {
        EXPECT_FALSE(result["key"].get<std::string>().empty());
        EXPECT_FALSE(result.contains("unit"));
    }
}

// A stream whose device has failed, as standard output on a full disk.
class FailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Robustness, a_failed_write_to_standard_output_is_an_error)
{
    for (const auto& args : {With({"--json"}), With({}), std::vector<std::string>{"--help"},
                             std::vector<std::string>{"--list-waveguides"}}) {
        std::vector<const char*> argv{"pelorin-cli"};
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        FailingBuffer failing;
        std::ostream out(&failing);
        std::ostringstream err;
        const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
        EXPECT_EQ(status, kExitCalculationFailed) << args.front();
        EXPECT_NE(err.str().find("pelorin-cli: error: cannot write to standard output"),
                  std::string::npos)
            << err.str();
    }
}

using TemplateFile = pelorin::testing::ScratchFolder;

TEST_F(TemplateFile, links_pipes_and_devices_are_refused_even_when_forced)
{
    std::ofstream(PathOf("target")) << "precious";
    fs::create_symlink(PathOf("target"), PathOf("link"));
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    for (const std::string& path : {PathOf("link"), PathOf("pipe"), std::string("/dev/full")}) {
        const auto run = RunCli(With({"--svg", path, "--force"}));
        EXPECT_EQ(run.status, kExitCalculationFailed) << path;
        EXPECT_NE(run.err.find("cannot write " + path), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_symlink(PathOf("link")));
    EXPECT_TRUE(fs::is_fifo(PathOf("pipe")));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    std::ifstream in(PathOf("target"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);
}

TEST_F(TemplateFile, the_json_carries_a_template_that_could_not_be_written)
{
    const std::string path = PathOf("missing/t.svg");
    const auto run = RunCli(With({"--svg", path, "--json"}));
    EXPECT_EQ(run.status, kExitCalculationFailed);
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_TRUE(json["error"].is_object()) << run.out;
    EXPECT_EQ(json["error"]["kind"], "FileNotWritten");
    EXPECT_EQ(json["error"]["field"], "--svg");
    EXPECT_NE(json["error"]["message"].get<std::string>().find("cannot write " + path),
              std::string::npos);
    EXPECT_EQ(json["results"].size(), 9u);
}

// Control characters in an input never reach the file: it shows the numbers.
TEST_F(TemplateFile, the_template_is_valid_xml_whatever_the_input_held)
{
    const std::vector<std::string> design{"--slots", "8\f",    "--waveguide",
                                          "WR-90",   "--freq", "\v10,368 "};
    const std::string svg = PathOf("t.svg");
    auto args = design;
    args.insert(args.end(), {"--svg", svg});
    ASSERT_EQ(RunCli(args).status, kExitSuccess);
    EXPECT_EQ(std::system(("xmllint --noout '" + svg + "'").c_str()), 0);

    // Both keep the texts as text, and neither lets a control character in.
    std::ifstream svgIn(svg);
    const std::string svgText(std::istreambuf_iterator<char>(svgIn), {});
    EXPECT_NE(svgText.find("8 slots in WR-90, 0.9 x 0.4 in waveguide at 10368 MHz"),
              std::string::npos);
    EXPECT_EQ(svgText.find('\f'), std::string::npos);
    const std::string dxf = PathOf("t.dxf");
    args = design;
    args.insert(args.end(), {"--template", dxf});
    ASSERT_EQ(RunCli(args).status, kExitSuccess);
    std::ifstream in(dxf);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("8 slots in WR-90, 0.9 x 0.4 in waveguide at 10368 MHz"),
              std::string::npos);
    EXPECT_EQ(text.find('\f'), std::string::npos);
}

} // namespace
} // namespace pelorin::cli
