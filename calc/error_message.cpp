/*
 * Turns a failed calculation into a message for the user and the input to change. AdviceFor tries
 * its cases in a fixed order: an input that did not convert, negative inputs behind a failed
 * offset angle, the kRows table, and last kUnexpected. The chosen case supplies a template, and
 * Filler replaces the placeholders with the front end's wording and the computed cutoff frequency.
 * Nothing is kept between calls, and the returned message owns its text.
 */
#include "calc/error_message.h"

#include "calc/result_text.h"
#include "calc/words.h"

#include <cmath>
#include <optional>
#include <vector>

namespace pelorin {
namespace {

// An input can stand in a row twice: as the place of the failure and as the field to change.
constexpr auto kSlots = InputField::SlotsTextbox;
constexpr auto kWide = InputField::WideTextbox;
constexpr auto kNarrow = InputField::NarrowTextbox;
constexpr auto kFreq = InputField::FreqTextbox;

// A message is a template: {Field} is the field to change, {wide} the wide
// dimension, {Give} the front end's verb, {cutoff} the cutoff frequency.
struct Row {
    ErrorKind kind;
    // An input or a computed quantity. AdviceFor compares it together with kind, so the same
    // quantity can have one row per kind of failure.
    ErrorSite where;
    std::string_view text;
    // Also supplies the name for {Field}. It differs from where when a computed step failed: an
    // overflow in CutoffWavelength is put down to the wide dimension.
    InputField fieldToChange;
};

// Added only when a text is present but does not convert; a blank field needs no hint about
// commas.
constexpr std::string_view kDecimals =
    " Use a full stop for decimals; commas may only separate thousands.";

// How to give each input, for a text that is not a number.
constexpr std::array<std::string_view, kCountOf<InputField>> kExamples{
    "{Give} a number such as 10.",
    "{Give} it in inches, such as 0.9.",
    "{Give} it in inches, such as 0.4.",
    "{Give} it in MHz, such as 10000.",
};

// Every other failure a calculation can end with.
constexpr std::array kRows{
    Row{ErrorKind::Overflow, kSlots,
        "{Field} is too large to calculate with. {Give} a smaller number.", kSlots},
    Row{ErrorKind::Overflow, kWide,
        "{Field} is too large to calculate with. {Give} a smaller dimension in inches.", kWide},
    Row{ErrorKind::Overflow, kNarrow,
        "{Field} is too large to calculate with. {Give} a smaller dimension in inches.", kNarrow},
    Row{ErrorKind::Overflow, kFreq,
        "{Field} is too large to calculate with. {Give} a lower frequency in MHz.", kFreq},
    Row{ErrorKind::Overflow, Quantity::WideMm,
        "{Field} is too large to calculate with. {Give} a smaller dimension in inches.", kWide},
    Row{ErrorKind::Overflow, Quantity::NarrowMm,
        "{Field} is too large to calculate with. {Give} a smaller dimension in inches.", kNarrow},
    Row{ErrorKind::Overflow, Quantity::CutoffWavelength,
        "{Field} is too large to calculate the cutoff wavelength. {Give} a smaller dimension in "
        "inches.",
        kWide},
    Row{ErrorKind::DivisionByZero, Quantity::CutoffFrequency,
        "{Field} cannot be 0. {Give} the inside width of the broad wall in inches.", kWide},
    Row{ErrorKind::Overflow, Quantity::CutoffFrequency,
        "{Field} is too small to calculate the cutoff frequency. {Give} a larger dimension in "
        "inches.",
        kWide},
    Row{ErrorKind::DivisionByZero, Quantity::FreeSpaceWavelength,
        "{Field} cannot be 0 or so close to 0. {Give} the frequency in MHz.", kFreq},
    Row{ErrorKind::Overflow, Quantity::FreeSpaceWavelength,
        "{Field} is too small to calculate the free space wavelength. {Give} the frequency in "
        "MHz.",
        kFreq},
    Row{ErrorKind::InvalidArgument, Quantity::GuideWavelength,
        "{Field} is below the cutoff frequency of the waveguide, {cutoff}, so the waveguide "
        "cannot carry it. {Give} a frequency above the cutoff frequency, or use a wider "
        "waveguide.",
        kFreq},
    Row{ErrorKind::DivisionByZero, Quantity::GuideWavelength,
        "{Field} is exactly the cutoff frequency of the waveguide, {cutoff}, where the guide "
        "wavelength has no finite value. {Give} a frequency above the cutoff frequency.",
        kFreq},
    Row{ErrorKind::Overflow, Quantity::GuideWavelength,
        "{Field} is too high to calculate the guide wavelength. {Give} a lower frequency in MHz.",
        kFreq},
    Row{ErrorKind::DivisionByZero, Quantity::SlotConductance,
        "{Field} cannot be 0. {Give} the number of slots in the array, such as 10.", kSlots},
    Row{ErrorKind::Overflow, Quantity::SlotConductance,
        "{Field} is too close to 0 to calculate with. {Give} the number of slots in the array, "
        "such as 10.",
        kSlots},
    Row{ErrorKind::DivisionByZero, Quantity::ConductanceFactor,
        "{Field} cannot be 0. {Give} the inside height of the waveguide in inches.", kNarrow},
    Row{ErrorKind::Overflow, Quantity::ConductanceFactor,
        "{Field} is too small compared with {wide}. {Give} a larger narrow dimension in inches.",
        kNarrow},
    Row{ErrorKind::Overflow, Quantity::SineSquared,
        "{Field} is too small for a waveguide of these dimensions. {Give} a larger number of "
        "slots.",
        kSlots},
    Row{ErrorKind::InvalidArgument, Quantity::OffsetAngle,
        "No slot offset can give every slot its share of the power: there are too few slots for "
        "this waveguide and frequency. Use more slots.",
        kSlots},
    Row{ErrorKind::DivisionByZero, Quantity::OffsetAngle,
        "With this number of slots, each slot would have to sit against the side wall of the "
        "waveguide. Use more slots.",
        kSlots},
};

// Steps that cannot fail for finite values still get an honest answer.
constexpr Row kUnexpected{ErrorKind::Overflow, kSlots,
                          "The calculation could not be completed with these values. Check the "
                          "four values entered and try again.",
                          kSlots};

class Filler {
public:
    // Keeps references only, so facts and wording must outlive the filler. AdviceFor meets this by
    // using it as a local.
    Filler(const FailureFacts& facts, const Wording& wording) : facts_(facts), wording_(wording) {}

    // Works through the template once, left to right. Inserted text is not scanned again, so
    // braces in a front end's wording would come out as they are.
    std::string Fill(std::string_view text, InputField field) const
    {
        std::string filled;
        while (!text.empty()) {
            const std::size_t open = text.find('{');
            // When there is no opening brace, open is npos and this search also gives npos, so one
            // check below covers both.
            const std::size_t close = text.find('}', open);
            // Without a complete placeholder the rest is copied as it stands. The break is needed
            // because text is not shortened on this path.
            if (open == std::string_view::npos || close == std::string_view::npos) {
                filled += text;
                break;
            }
            filled += text.substr(0, open);
            // For "{Field} is empty.", open is 0 and close is 6, so the token is the five
            // characters between them and the next pass starts at " is empty."
            filled += Token(text.substr(open + 1, close - open - 1), field);
            text.remove_prefix(close + 1);
        }
        return filled;
    }

private:
    std::string Token(std::string_view token, InputField field) const
    {
        // {Field} is capitalised because the templates put it at the start of a sentence; {wide}
        // stands inside one and keeps the front end's spelling.
        if (token == "Field") {
            return Capitalised(std::string(Name(field)));
        }
        if (token == "wide") {
            return std::string(Name(kWide));
        }
        if (token == "Give") {
            return Capitalised(std::string(wording_.give));
        }
        if (token == "cutoff") {
            // The frequency is missing if the calculation stopped before computing it, and
            // formatting fails if the step from GHz to MHz overflows. A held 6.5 becomes
            // "6,500.00MHz".
            if (const auto ghz = facts_.values.Get(Quantity::CutoffFrequency)) {
                if (auto mhz = FormatFrequency(*ghz)) {
                    return *std::move(mhz);
                }
            }
            // Chosen to fit between the commas of the templates, so the sentence still reads whole
            // without a figure.
            return "as computed";
        }
        // An unknown token loses its braces but stays visible, so a misspelt placeholder shows up
        // in the message.
        return std::string(token);
    }

    // Hides the namespace's Name functions inside this class, so messages get the front end's
    // words and not the control names.
    std::string_view Name(InputField field) const
    {
        return wording_.fields.at(static_cast<std::size_t>(field));
    }

    const FailureFacts& facts_;
    const Wording& wording_;
};

// A text that would not convert: blank, or present but not a number.
ErrorAdvice NotANumber(InputField field, const FailureFacts& facts, const Filler& filler)
{
    // The error kind is the same for blank and malformed texts; only this flag, set by the caller,
    // tells them apart.
    const bool blank = facts.blank.at(static_cast<std::size_t>(field));
    // kExamples has no key column, so its order must follow InputField; two swapped rows would
    // still compile.
    const std::string example(kExamples.at(static_cast<std::size_t>(field)));
    const std::string text = blank ? "{Field} is empty. " + example
                                   : "{Field} is not a number. " + example + std::string(kDecimals);
    return {filler.Fill(text, field), field};
}

// The share of power comes out negative exactly when an odd number of the
// inputs are: name them, and send the user to the first in tab order.
std::optional<ErrorAdvice> NegativeInputs(const FailureFacts& facts, const Wording& wording,
                                          const Filler& filler)
{
    std::vector<InputField> negative;
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < kCountOf<InputField>; ++i) {
        const auto value = facts.values.Input(static_cast<InputField>(i));
        // An input that was never read has no value and is skipped. signbit also counts -0.0,
        // which is what ParseNumber returns for "-0".
        if (value && std::signbit(*value)) {
            negative.push_back(static_cast<InputField>(i));
            names.push_back(wording.fields.at(i));
        }
    }
    // With no negative input the caller goes on to the table, whose row for this failure blames
    // too few slots.
    if (negative.empty()) {
        return std::nullopt;
    }
    // The names are joined in before filling, so {Give} is the only placeholder the template
    // itself brings. If only the frequency is negative the verb is "is"; if all four inputs are,
    // it is "are" and the user is sent to the number of slots.
    const std::string text = Capitalised(ListInWords(names)) +
                             (negative.size() == 1 ? " is" : " are") +
                             " negative, so no slot offset can give every slot its share of the "
                             "power. {Give} every value as a positive number.";
    return ErrorAdvice{filler.Fill(text, negative.front()), negative.front()};
}

} // namespace

ErrorAdvice AdviceFor(const CalculationError& error, const FailureFacts& facts,
                      const Wording& wording)
{
    const Filler filler(facts, wording);
    // The check on the alternative keeps std::get from throwing. A NotANumber error at a computed
    // quantity would match no row and end at kUnexpected.
    if (error.kind == ErrorKind::NotANumber && std::holds_alternative<InputField>(error.where)) {
        return NotANumber(std::get<InputField>(error.where), facts, filler);
    }
    // Must come before the table search: kRows has a row for this same pair, which would tell the
    // user to add slots when the real trouble is a minus sign.
    if (error == CalculationError{ErrorKind::InvalidArgument, Quantity::OffsetAngle}) {
        if (auto negative = NegativeInputs(facts, wording, filler)) {
            return *std::move(negative);
        }
    }
    // Each pair of kind and place occurs once in kRows, so the order of the rows does not affect
    // the result.
    for (const Row& row : kRows) {
        if (row.kind == error.kind && row.where == error.where) {
            return {filler.Fill(row.text, row.fieldToChange), row.fieldToChange};
        }
    }
    // Reached, for example, by an overflow in SlotLength, which has no row. The kind and place
    // stored in kUnexpected are not compared with anything.
    return {filler.Fill(kUnexpected.text, kUnexpected.fieldToChange), kUnexpected.fieldToChange};
}

} // namespace pelorin
