/*
 * Runs the whole calculation on thousands of random inputs and checks what must hold whether a run
 * succeeds or fails. Three generators make mistyped texts, doubles of any size and plausible
 * designs; CheckOneRun then goes through the log of a RecordingFields, checking the order of reads
 * and writes and the form of each written text. The seeds are fixed, so a failing case comes up
 * again on the next run.
 */
#include "calc/run_calculate.h"

#include "recording_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace pelorin {
namespace {

using testing::RecordingFields;

// Texts of the characters people mistype numbers with.
std::string RandomText(std::mt19937_64& random)
{
    static constexpr std::string_view kAlphabet = "0123456789+-,.eE \tax";
    // Both bounds can be drawn: length 0 gives an empty text, and pick has to stop at size() - 1.
    std::uniform_int_distribution<std::size_t> length(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string text(length(random), ' ');
    for (char& c : text) {
        c = kAlphabet[pick(random)];
    }
    return text;
}

// Any finite double at all, written so that it reads back exactly.
std::string RandomDoubleText(std::mt19937_64& random)
{
    // NaN gets the loop started. Random bits spread the values evenly over the exponents instead
    // of crowding them near the largest, and the rare patterns for infinity or NaN are drawn
    // again.
    double value = NAN;
    while (!std::isfinite(value)) {
        value = std::bit_cast<double>(random());
    }
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Designs near the ones people build, so that many cases run to the end.
std::vector<std::string> RandomPlausibleInputs(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> slots(-2.0, 60.0);
    std::uniform_real_distribution<double> wide(-0.2, 7.0);
    std::uniform_real_distribution<double> ratio(0.3, 0.6);
    std::uniform_real_distribution<double> overCutoff(0.8, 2.5);
    const double w = wide(random);
    // The cutoff frequency in MHz times a random factor. For w = 0.9 the cutoff is 300 / 45.72 *
    // 1000 = 6561.68, so f lies between about 5249 and 16404, some of it below cutoff.
    const double f = 300.0 / (2.0 * w * 25.4) * 1000.0 * overCutoff(random);
    return {std::to_string(slots(random)), std::to_string(w), std::to_string(w * ratio(random)),
            std::to_string(f)};
}

const std::vector<std::string> kWriteOrder{"Text5",  "Text6",  "Text7",  "Text8", "Text9",
                                           "Text10", "Text11", "Text12", "Text13"};
const std::regex kLength(R"(-?\d{1,3}(,\d{3})*\.\d\dmm  -?\d{1,3}(,\d{3})*\.\d\din)");
const std::regex kFrequency(R"(-?\d{1,3}(,\d{3})*\.\d\dMHz)");

// Returns void because the ASSERT macros need it. They leave only this function, so the loops that
// call it test HasFatalFailure to stop.
void CheckOneRun(const std::vector<std::string>& inputs)
{
    RecordingFields fields(inputs[0], inputs[1], inputs[2], inputs[3]);
    const auto outcome = RunCalculate(fields);
    const std::string context = "inputs \"" + inputs[0] + "\" \"" + inputs[1] + "\" \"" +
                                inputs[2] + "\" \"" + inputs[3] + "\"";

    std::size_t writes = 0;
    std::vector<std::string> reads;
    for (const std::string& event : fields.Log()) {
        if (event.starts_with("read ")) {
            reads.push_back(event.substr(5));
            continue;
        }
        // Drops "write ", then splits at the first blank only, because the text has blanks of its
        // own: "Text5 45.72mm  1.80in" gives "Text5" and "45.72mm  1.80in".
        const std::string rest = event.substr(6);
        const std::string field = rest.substr(0, rest.find(' '));
        const std::string text = rest.substr(field.size() + 1);
        ASSERT_LT(writes, kWriteOrder.size()) << context;
        ASSERT_EQ(field, kWriteOrder[writes]) << context;
        ++writes;
        ASSERT_TRUE(std::regex_match(text, field == "Text6" ? kFrequency : kLength))
            << context << ": " << field << " \"" << text << '"';
    }
    const std::vector<std::string> allReads{"WideTextbox", "NarrowTextbox", "FreqTextbox",
                                            "SlotsTextbox"};
    ASSERT_LE(reads.size(), allReads.size()) << context;
    // The reads must be a beginning of the full list, as a failed run stops early; the size check
    // above keeps std::equal inside allReads.
    EXPECT_TRUE(std::equal(reads.begin(), reads.end(), allReads.begin())) << context;
    if (outcome.has_value()) {
        EXPECT_EQ(writes, kWriteOrder.size()) << context;
    } else {
        EXPECT_LT(writes, kWriteOrder.size()) << context;
    }
}

TEST(RunCalculateProperty, random_texts_fail_cleanly_or_fill_every_field_in_order)
{
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 20000 && !HasFatalFailure(); ++i) {
        CheckOneRun(
            {RandomText(random), RandomText(random), RandomText(random), RandomText(random)});
    }
}

TEST(RunCalculateProperty, doubles_across_the_whole_range_never_show_inf_nan_or_exponent)
{
    std::mt19937_64 random(4711);
    for (int i = 0; i < 20000 && !HasFatalFailure(); ++i) {
        CheckOneRun({RandomDoubleText(random), RandomDoubleText(random), RandomDoubleText(random),
                     RandomDoubleText(random)});
    }
}

TEST(RunCalculateProperty, plausible_designs_fail_cleanly_or_fill_every_field_in_order)
{
    std::mt19937_64 random(1955);
    int completed = 0;
    for (int i = 0; i < 20000 && !HasFatalFailure(); ++i) {
        const auto inputs = RandomPlausibleInputs(random);
        CheckOneRun(inputs);
        // CheckOneRun does not tell how the run ended, so it is done again to count the successes.
        RecordingFields fields(inputs[0], inputs[1], inputs[2], inputs[3]);
        completed += RunCalculate(fields).has_value() ? 1 : 0;
    }
    // The generator must reach the end of the calculation often, or the
    // check above says little about the later fields.
    EXPECT_GT(completed, 5000);
}

} // namespace
} // namespace pelorin
