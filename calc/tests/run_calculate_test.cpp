/*
 * Tests RunCalculate as a user meets it: texts go in through RecordingFields, and the log, the
 * result texts, the error and the advice built from it are compared with what is expected.
 * Successful designs check the exact order of reads and writes; failing ones check which step
 * stopped, what was left in the fields and which input the advice points to. For the edges where a
 * divisor is exactly zero, helper functions search for the input double by double. The
 * DesignValues filled by a run are handed on to the advice.
 */
#include "calc/run_calculate.h"

#include "calc/design.h"
#include "calc/error_message.h"
#include "calc/parse_number.h"
#include "printing.h"
#include "recording_fields.h"

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace pelorin {
namespace {

using testing::RecordingFields;
using Log = std::vector<std::string>;

// The shortest text that reads back as exactly this double.
std::string ExactText(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(error, std::errc{});
    return std::string(buffer, end);
}

struct LogRow {
    const char* description;
    std::array<const char*, 4> inputs; // slots, wide, narrow, frequency
    bool completes;
    Log log;

    friend void PrintTo(const LogRow& row, std::ostream* out) { *out << row.description; }
};

class RunCalculateLog : public ::testing::TestWithParam<LogRow> {};

// Each input is read when the first step that needs it comes, and each
// result written as soon as it is known, so a failing read shows which
// inputs were reached.
TEST_P(RunCalculateLog, reads_each_input_when_needed_and_writes_each_result_when_known)
{
    const LogRow& row = GetParam();
    const auto& [slots, wide, narrow, freq] = row.inputs;
    RecordingFields fields(slots, wide, narrow, freq);
    ASSERT_EQ(RunCalculate(fields).has_value(), row.completes);
    EXPECT_EQ(fields.Log(), row.log);
}

// Text5 and Text6 depend on the wide dimension alone, 2 * 22.86 = 45.72 mm and 300 / 45.72 =
// 6.56168 GHz, so they are written before the frequency is read. That is why the last row, with
// its frequency empty, still expects both but no read of SlotsTextbox.
const LogRow kLogs[] = {
    {"x band design",
     {"10", "0.9", "0.4", "10000"},
     true,
     {
         "read WideTextbox",
         "read NarrowTextbox",
         "write Text5 45.72mm  1.80in",
         "write Text6 6,561.68MHz",
         "read FreqTextbox",
         "write Text7 30.00mm  1.18in",
         "write Text8 39.76mm  1.57in",
         "read SlotsTextbox",
         "write Text9 2.50mm  0.10in",
         "write Text10 15.00mm  0.59in",
         "write Text11 19.88mm  0.78in",
         "write Text12 1.99mm  0.08in",
         "write Text13 9.94mm  0.39in",
     }},
    {"c band design",
     {"8", "1.872", "0.872", "5800"},
     true,
     {
         "read WideTextbox",
         "read NarrowTextbox",
         "write Text5 95.10mm  3.74in",
         "write Text6 3,154.65MHz",
         "read FreqTextbox",
         "write Text7 51.72mm  2.04in",
         "write Text8 61.64mm  2.43in",
         "read SlotsTextbox",
         "write Text9 9.96mm  0.39in",
         "write Text10 25.86mm  1.02in",
         "write Text11 30.82mm  1.21in",
         "write Text12 3.08mm  0.12in",
         "write Text13 15.41mm  0.61in",
     }},
    {"x band design with the frequency empty",
     {"10", "0.9", "0.4", ""},
     false,
     {
         "read WideTextbox",
         "read NarrowTextbox",
         "write Text5 45.72mm  1.80in",
         "write Text6 6,561.68MHz",
         "read FreqTextbox",
     }},
};

INSTANTIATE_TEST_SUITE_P(Designs, RunCalculateLog, ::testing::ValuesIn(kLogs),
                         testing::ByDescription{});

TEST(RunCalculate, slot_offset_follows_the_inputs_that_enter_it)
{
    // Slots enter as 1 / N: for 2.5 the sine squared is 0.4 / 0.8809 = 0.454 and the offset 5.38
    // mm. With 10,000 slots it is 0.0001135 and the offset 0.0775 mm, shown as 0.08, while its
    // 0.00305 in rounds to 0.00. In the middle row the two negative signs cancel.
    const struct {
        const char* slots;
        const char* freq;
        const char* offset;
    } cases[] = {
        {"2.5", "10000", "5.38mm  0.21in"},
        {"-10", "-10000", "2.50mm  0.10in"},
        {"10,000", "10000", "0.08mm  0.00in"},
    };
    for (const auto& c : cases) {
        RecordingFields fields(c.slots, "0.9", "0.4", c.freq);
        ASSERT_TRUE(RunCalculate(fields).has_value()) << c.slots;
        EXPECT_EQ(fields.Result(ResultField::SlotOffset), c.offset) << c.slots;
    }
}

TEST(RunCalculate, running_twice_writes_the_same_texts)
{
    RecordingFields fields("10", "0.9", "0.4", "10000");
    ASSERT_TRUE(RunCalculate(fields).has_value());
    const Log first = fields.Log();
    fields.ClearLog();
    ASSERT_TRUE(RunCalculate(fields).has_value());
    EXPECT_EQ(fields.Log(), first);
}

// A front end's words for the fields, as the window names them.
const Wording kWords{{"the number of slots", "the internal wide dimension of the waveguide",
                      "the internal narrow dimension of the waveguide", "the operating frequency"},
                     "type"};

// The advice a front end gives after a failed run, knowing what the run
// learnt and which texts were blank.
ErrorAdvice AdviceAfter(const CalculationError& error, const DesignValues& values,
                        std::array<bool, 4> blank = {})
{
    // The blank flags stand in the order slots, wide, narrow, frequency, as the words in kWords
    // do; a caller that leaves them out says that no text was blank.
    return AdviceFor(error, {values, blank}, kWords);
}

// A message a user can act on: none of the program's own names, no
// infinity or NaN, and not the catch-all for failures that cannot happen.
void ExpectPlainWords(const ErrorAdvice& advice)
{
    const std::string message(advice.message);
    // The catch-all text is fetched by asking for advice on an overflow at SlotLength, with
    // nothing known and nothing blank. Its wording can change without touching this test, but
    // particular advice for that pair would take away what this compares with.
    EXPECT_NE(message, AdviceAfter({ErrorKind::Overflow, Quantity::SlotLength}, {}).message)
        << "no particular advice";
    // The search is for parts of words and minds the case, so a harmless word such as
    // "information" would fail on "inf" too; the messages have to do without such words.
    for (const char* internal : {"NotANumber", "DivisionByZero", "InvalidArgument", "Overflow",
                                 "Textbox", "Text5", "inf", "nan", "NaN", "Quantity"}) {
        EXPECT_EQ(message.find(internal), std::string::npos) << internal << " in: " << message;
    }
}

struct FailureRow {
    const char* description;
    const char* slots;
    const char* wide;
    const char* narrow;
    const char* freq;
    // Where the run stops, which can be a field or a quantity. 1e307 in is 2.54e308 mm and fails
    // at WideMm, while 5e306 in is 1.27e308 mm, which fits, and fails at CutoffWavelength when it
    // is doubled.
    CalculationError error;
    // Counted from the first ResultField, in the order of the enum: 2 when the frequency cannot be
    // read, 4 when the slot count cannot.
    int resultsWritten;
    // The input the advice must name, which need not be the place of the error: with -0.9 as wide
    // dimension the run fails at OffsetAngle, yet the wide field is the one to change.
    InputField fieldToChange;

    friend void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.description; }
};

class RunCalculateFailure : public ::testing::TestWithParam<FailureRow> {};

// A failure stops the run: the fields written before it keep their new
// texts and the rest keep what an earlier click left in them.
TEST_P(RunCalculateFailure, stops_at_the_first_failing_step_and_keeps_earlier_texts)
{
    const FailureRow& row = GetParam();
    RecordingFields fields(row.slots, row.wide, row.narrow, row.freq);
    // No run writes this word, so a field that still holds it was not written.
    fields.FillResults("earlier");

    DesignValues values;
    const auto outcome = RunCalculate(fields, values);

    ASSERT_FALSE(outcome.has_value()) << row.description;
    EXPECT_EQ(outcome.error(), row.error) << row.description;
    // Blank here means an empty text: the first character is already the terminator.
    const std::array<bool, 4> blank{*row.slots == '\0', *row.wide == '\0', *row.narrow == '\0',
                                    *row.freq == '\0'};
    const ErrorAdvice advice = AdviceAfter(outcome.error(), values, blank);
    EXPECT_EQ(advice.fieldToChange, row.fieldToChange) << row.description;
    ExpectPlainWords(advice);
    for (int i = 0; i <= static_cast<int>(ResultField::EndPlateDistance); ++i) {
        const auto field = static_cast<ResultField>(i);
        if (i < row.resultsWritten) {
            EXPECT_NE(fields.Result(field), "earlier") << row.description << ": " << Name(field);
        } else {
            EXPECT_EQ(fields.Result(field), "earlier") << row.description << ": " << Name(field);
        }
    }
}

// Short names for the table of failures below. Two of its rows reach the same error by different
// ways: a wide dimension of 1e-306 in gives a cutoff of about 5.9e306 GHz, which fits a double and
// fails only when shown in MHz, while 1e-310 in overflows already in the division.
constexpr auto kWide = InputField::WideTextbox;
constexpr auto kNarrow = InputField::NarrowTextbox;
constexpr auto kFreq = InputField::FreqTextbox;
constexpr auto kSlots = InputField::SlotsTextbox;
constexpr auto kNaN = ErrorKind::NotANumber;
constexpr auto kZero = ErrorKind::DivisionByZero;
constexpr auto kInvalid = ErrorKind::InvalidArgument;
constexpr auto kOver = ErrorKind::Overflow;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Steps, RunCalculateFailure, ::testing::Values(
        FailureRow{"every input empty", "", "", "", "", {kNaN, kWide}, 0, kWide},
        FailureRow{"empty narrow", "10", "0.9", "", "10000", {kNaN, kNarrow}, 0, kNarrow},
        FailureRow{"empty frequency", "10", "0.9", "0.4", "", {kNaN, kFreq}, 2, kFreq},
        FailureRow{"slot count in words", "ten", "0.9", "0.4", "10000", {kNaN, kSlots}, 4, kSlots},
        FailureRow{"decimal comma", "10", "0,9", "0.4", "10000", {kNaN, kWide}, 0, kWide},
        FailureRow{"wide beyond doubles", "10", "1e400", "0.4", "10000", {kOver, kWide}, 0, kWide},
        FailureRow{"narrow beyond doubles", "10", "0.9", "-1e400", "10000", {kOver, kNarrow}, 0, kNarrow},
        FailureRow{"frequency beyond doubles", "10", "0.9", "0.4", "1e400", {kOver, kFreq}, 2, kFreq},
        FailureRow{"slot count beyond doubles", "1e400", "0.9", "0.4", "10000", {kOver, kSlots}, 4, kSlots},
        FailureRow{"wide overflows in mm", "10", "1e307", "0.4", "10000", {kOver, Quantity::WideMm}, 0, kWide},
        FailureRow{"narrow overflows in mm", "10", "0.9", "1e307", "10000", {kOver, Quantity::NarrowMm}, 0, kNarrow},
        FailureRow{"cutoff wavelength overflows", "10", "5e306", "0.4", "10000", {kOver, Quantity::CutoffWavelength}, 0, kWide},
        FailureRow{"zero wide dimension", "10", "0", "0.4", "10000", {kZero, Quantity::CutoffFrequency}, 1, kWide},
        FailureRow{"subnormal wide dimension", "10", "1e-310", "0.4", "10000", {kOver, Quantity::CutoffFrequency}, 1, kWide},
        FailureRow{"cutoff too high to show in MHz", "10", "1e-306", "0.4", "10000", {kOver, Quantity::CutoffFrequency}, 1, kWide},
        FailureRow{"zero frequency", "10", "0.9", "0.4", "0", {kZero, Quantity::FreeSpaceWavelength}, 2, kFreq},
        FailureRow{"frequency underflows to zero in GHz", "10", "0.9", "0.4", "5e-324", {kZero, Quantity::FreeSpaceWavelength}, 2, kFreq},
        FailureRow{"frequency too small", "10", "0.9", "0.4", "1e-306", {kOver, Quantity::FreeSpaceWavelength}, 2, kFreq},
        FailureRow{"frequency below cutoff", "10", "0.9", "0.4", "6000", {kInvalid, Quantity::GuideWavelength}, 3, kFreq},
        FailureRow{"frequency so high its reciprocal squared overflows", "10", "0.9", "0.4", "1e160", {kOver, Quantity::GuideWavelength}, 3, kFreq},
        FailureRow{"zero slots", "0", "0.9", "0.4", "10000", {kZero, Quantity::SlotConductance}, 4, kSlots},
        FailureRow{"subnormal slot count", "1e-310", "0.9", "0.4", "10000", {kOver, Quantity::SlotConductance}, 4, kSlots},
        FailureRow{"zero narrow dimension", "10", "0.9", "0", "10000", {kZero, Quantity::ConductanceFactor}, 4, kNarrow},
        FailureRow{"subnormal narrow dimension", "10", "0.9", "1e-310", "10000", {kOver, Quantity::ConductanceFactor}, 4, kNarrow},
        FailureRow{"share too large for a vanishing conductance", "1e-10", "0.9", "1e300", "10000", {kOver, Quantity::SineSquared}, 4, kSlots},
        FailureRow{"too few slots", "1", "0.9", "0.4", "10000", {kInvalid, Quantity::OffsetAngle}, 4, kSlots},
        FailureRow{"negative wide dimension", "10", "-0.9", "0.4", "10000", {kInvalid, Quantity::OffsetAngle}, 4, kWide},
        FailureRow{"one negative input", "10", "0.9", "0.4", "-10000", {kInvalid, Quantity::OffsetAngle}, 4, kFreq},
        FailureRow{"three negative inputs", "-10", "0.9", "-0.4", "-10000", {kInvalid, Quantity::OffsetAngle}, 4, kSlots}),
    testing::ByDescription{});
// clang-format on

TEST(RunCalculate, a_failure_after_a_success_leaves_the_fields_it_did_not_reach)
{
    // Supplies the texts of a finished ten-slot design, which are then put into the fields of a
    // one-slot design, as if the slot count had been changed between two clicks.
    RecordingFields good("10", "0.9", "0.4", "10000");
    ASSERT_TRUE(RunCalculate(good).has_value());
    RecordingFields fields("1", "0.9", "0.4", "10000");
    for (int i = 0; i <= static_cast<int>(ResultField::EndPlateDistance); ++i) {
        const auto field = static_cast<ResultField>(i);
        fields.WriteResult(field, good.Result(field));
    }
    fields.ClearLog();
    ASSERT_FALSE(RunCalculate(fields).has_value());
    // One slot would need a sine squared of 1.135, above 1, so the run stops at OffsetAngle, after
    // the slot count is read and before another write.
    EXPECT_EQ(fields.Log().back(), "read SlotsTextbox");
    EXPECT_EQ(fields.Result(ResultField::SlotOffset), "2.50mm  0.10in");
    EXPECT_EQ(fields.Result(ResultField::EndPlateDistance), "9.94mm  0.39in");
}

// The difference under the guide-wavelength root, as plain doubles.
double UnderTheRoot(double frequencyMHz, double cutoffWavelength)
{
    // NearestWhere looks for an exact zero of this, so it must round like the real step: GHz
    // first, then the reciprocals, then the squares. The same formula in another order could be
    // zero at a different double, and the edge would be missed.
    const double freeSpace = 300.0 / (frequencyMHz / 1000.0);
    return std::pow(1.0 / freeSpace, 2.0) - std::pow(1.0 / cutoffWavelength, 2.0);
}

// Steps outward one double at a time from a start until the test holds.
template <class Test>
std::optional<double> NearestWhere(double start, Test test, int steps = 100000)
{
    // Tries both sides in step, larger first, so the match with the fewest steps wins and a tie
    // goes up. The start itself is tried before its neighbours, and the result is empty when
    // nothing within the given steps holds.
    double up = start;
    double down = start;
    for (int step = 0; step < steps; ++step) {
        if (test(up)) {
            return up;
        }
        if (test(down)) {
            return down;
        }
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
    }
    return std::nullopt;
}

using Texts = std::array<std::string, 4>; // slots, wide, narrow, frequency

// WR-90 at the one frequency whose guide-wavelength root is exactly zero.
std::optional<Texts> FrequencyAtCutoff()
{
    // 45.72 mm, so the search starts at about 6561.68 MHz. Algebra puts the zero there, but each
    // division rounds, so the exact double has to be searched for.
    const double cutoff = 2.0 * (0.9 * 25.4);
    const auto atCutoff = NearestWhere(300.0 / cutoff * 1000.0,
                                       [&](double f) { return UnderTheRoot(f, cutoff) == 0.0; });
    if (!atCutoff) {
        return std::nullopt;
    }
    // Written exactly, as a shortened decimal could read back as a neighbouring double off the
    // edge.
    return Texts{"10", "0.9", "0.4", ExactText(*atCutoff)};
}

// The conductance factor of a design whose other steps are known good.
double ConductanceFactorAt(double frequencyMHz)
{
    // Each * needs a result that holds a value, so the frequency must lie above the WR-90 cutoff
    // of about 6562 MHz; the caller uses 10000 and up.
    const double wide = *WideMm(0.9);
    const double cutoff = *CutoffWavelength(wide);
    const double free = *FreeSpaceWavelength(frequencyMHz);
    const double guide = *GuideWavelength(free, cutoff);
    return *ConductanceFactor(guide, free, wide, *NarrowMm(0.4), *CosineFactor(free, guide));
}

// A WR-90 design whose slot count's share divides to exactly 1. Not every
// design has one, so try frequencies until one does.
std::optional<Texts> SlotCountForTheFullSine()
{
    for (double frequency = 10000.0; frequency < 10100.0; frequency += 1.0) {
        const double factor = ConductanceFactorAt(frequency);
        // 1 / n over the factor is 1 at n = 1 / factor, about 1.135 at 10000 MHz. Rounding can
        // jump over 1, and further from the start the quotient only moves away from it, so a few
        // steps are enough before the next frequency is tried.
        const auto slots = NearestWhere(
            1.0 / factor,
            [&](double n) { return *SineSquared(*SlotConductance(n), factor) == 1.0; }, 8);
        if (slots) {
            return Texts{ExactText(*slots), "0.9", "0.4", ExactText(frequency)};
        }
    }
    return std::nullopt;
}

struct EdgeRow {
    const char* description;
    // A function rather than ready texts, so the search runs inside the test and finding nothing
    // is a failed assertion there.
    std::optional<Texts> (*inputs)();
    CalculationError error;
    InputField fieldToChange;

    friend void PrintTo(const EdgeRow& row, std::ostream* out) { *out << row.description; }
};

class RunCalculateEdge : public ::testing::TestWithParam<EdgeRow> {};

// Exactly at an edge a step divides by zero rather than fail as beyond it,
// and the advice still names the input to change.
TEST_P(RunCalculateEdge, exactly_at_the_edge_is_a_division_by_zero)
{
    const EdgeRow& row = GetParam();
    const std::optional<Texts> texts = row.inputs();
    // Guards the * below: a search that finds nothing says nothing about RunCalculate, but must
    // not pass unnoticed.
    ASSERT_TRUE(texts.has_value()) << "no input lies exactly at the edge: " << row.description;
    const auto& [slots, wide, narrow, freq] = *texts;
    RecordingFields fields(slots, wide, narrow, freq);
    DesignValues values;
    const auto outcome = RunCalculate(fields, values);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), row.error);
    EXPECT_EQ(AdviceAfter(outcome.error(), values).fieldToChange, row.fieldToChange);
    ExpectPlainWords(AdviceAfter(outcome.error(), values));
}

// A frequency below cutoff makes the difference under the root negative, an InvalidArgument in the
// table of failures; at cutoff it is 0, and dividing by its root is a division by zero. A sine
// squared above 1 and one of exactly 1 differ in the same way.
INSTANTIATE_TEST_SUITE_P(Edges, RunCalculateEdge,
                         ::testing::Values(EdgeRow{"frequency exactly at cutoff",
                                                   FrequencyAtCutoff,
                                                   {kZero, Quantity::GuideWavelength},
                                                   kFreq},
                                           EdgeRow{"slot count that needs the full sine",
                                                   SlotCountForTheFullSine,
                                                   {kZero, Quantity::OffsetAngle},
                                                   kSlots}),
                         testing::ByDescription{});

TEST(RunCalculate, keeps_every_quantity_it_computes_and_none_after_a_failure)
{
    RecordingFields good("10", "0.9", "0.4", "10000");
    DesignValues values;
    ASSERT_TRUE(RunCalculate(good, values).has_value());
    for (int i = 0; i <= static_cast<int>(Quantity::EndPlateDistance); ++i) {
        EXPECT_TRUE(values.Get(static_cast<Quantity>(i)).has_value())
            << Name(static_cast<Quantity>(i));
    }
    // Exact equality, because both sides come from one formula and the same angle; 22.86 is the
    // wide dimension of 0.9 in, in millimetres.
    EXPECT_EQ(values.Get(Quantity::SlotOffset),
              *SlotOffset(22.86, *values.Get(Quantity::OffsetAngle)));
    EXPECT_NEAR(*values.Get(Quantity::GuideWavelength), 39.755379, 5e-7);

    // With one slot the sine squared, 1 / 0.8808995, is still computed and kept. OffsetAngle
    // refuses it as above 1, so neither the angle nor the later slot length is stored.
    RecordingFields tooFew("1", "0.9", "0.4", "10000");
    DesignValues partial;
    ASSERT_FALSE(RunCalculate(tooFew, partial).has_value());
    EXPECT_NEAR(*partial.Get(Quantity::SineSquared), 1.1352032, 5e-8);
    EXPECT_FALSE(partial.Get(Quantity::OffsetAngle).has_value());
    EXPECT_FALSE(partial.Get(Quantity::SlotLength).has_value());
}

} // namespace
} // namespace pelorin
