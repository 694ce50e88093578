#include "calc/error_message.h"

#include <array>

namespace pelorin {
namespace {

constexpr auto kSlots = InputField::SlotsTextbox;
constexpr auto kWide = InputField::WideTextbox;
constexpr auto kNarrow = InputField::NarrowTextbox;
constexpr auto kFreq = InputField::FreqTextbox;

struct Row {
    ErrorKind kind;
    ErrorSite where;
    ErrorAdvice advice;
};

// Every failure a calculation can end with.
const std::array kRows{
    Row{ErrorKind::NotANumber,
        kSlots,
        {"The number of slots is empty or not a number. Type a number such as 10. Use a full "
         "stop for decimals; commas may only separate thousands.",
         kSlots}},
    Row{ErrorKind::NotANumber,
        kWide,
        {"The internal wide dimension of the waveguide is empty or not a number. Type it in "
         "inches, such as 0.9. Use a full stop for decimals; commas may only separate "
         "thousands.",
         kWide}},
    Row{ErrorKind::NotANumber,
        kNarrow,
        {"The internal narrow dimension of the waveguide is empty or not a number. Type it in "
         "inches, such as 0.4. Use a full stop for decimals; commas may only separate "
         "thousands.",
         kNarrow}},
    Row{ErrorKind::NotANumber,
        kFreq,
        {"The operating frequency is empty or not a number. Type it in MHz, such as 10000. Use "
         "a full stop for decimals; commas may only separate thousands.",
         kFreq}},
    Row{ErrorKind::Overflow,
        kSlots,
        {"The number of slots is too large to calculate with. Type a smaller number.", kSlots}},
    Row{ErrorKind::Overflow,
        kWide,
        {"The internal wide dimension of the waveguide is too large to calculate with. Type a "
         "smaller dimension in inches.",
         kWide}},
    Row{ErrorKind::Overflow,
        kNarrow,
        {"The internal narrow dimension of the waveguide is too large to calculate with. Type a "
         "smaller dimension in inches.",
         kNarrow}},
    Row{ErrorKind::Overflow,
        kFreq,
        {"The operating frequency is too large to calculate with. Type a lower frequency in "
         "MHz.",
         kFreq}},
    Row{ErrorKind::Overflow,
        Quantity::WideMm,
        {"The internal wide dimension of the waveguide is too large to calculate with. Type a "
         "smaller dimension in inches.",
         kWide}},
    Row{ErrorKind::Overflow,
        Quantity::NarrowMm,
        {"The internal narrow dimension of the waveguide is too large to calculate with. Type a "
         "smaller dimension in inches.",
         kNarrow}},
    Row{ErrorKind::Overflow,
        Quantity::CutoffWavelength,
        {"The internal wide dimension of the waveguide is too large to calculate the cutoff "
         "wavelength. Type a smaller dimension in inches.",
         kWide}},
    Row{ErrorKind::DivisionByZero,
        Quantity::CutoffFrequency,
        {"The internal wide dimension of the waveguide cannot be 0. Type the inside width of "
         "the broad wall in inches.",
         kWide}},
    Row{ErrorKind::Overflow,
        Quantity::CutoffFrequency,
        {"The internal wide dimension of the waveguide is too small to calculate the cutoff "
         "frequency. Type a larger dimension in inches.",
         kWide}},
    Row{ErrorKind::DivisionByZero,
        Quantity::FreeSpaceWavelength,
        {"The operating frequency cannot be 0 or so close to 0. Type the frequency in MHz.",
         kFreq}},
    Row{ErrorKind::Overflow,
        Quantity::FreeSpaceWavelength,
        {"The operating frequency is too small to calculate the free space wavelength. Type "
         "the frequency in MHz.",
         kFreq}},
    Row{ErrorKind::InvalidArgument,
        Quantity::GuideWavelength,
        {"The operating frequency is below the cutoff frequency of the waveguide, so the "
         "waveguide cannot carry it. Type a frequency above the cutoff frequency shown, or use "
         "a wider waveguide.",
         kFreq}},
    Row{ErrorKind::DivisionByZero,
        Quantity::GuideWavelength,
        {"The operating frequency is exactly the cutoff frequency of the waveguide, where the "
         "guide wavelength has no finite value. Type a frequency above the cutoff frequency "
         "shown.",
         kFreq}},
    Row{ErrorKind::Overflow,
        Quantity::GuideWavelength,
        {"The operating frequency is too high to calculate the guide wavelength. Type a lower "
         "frequency in MHz.",
         kFreq}},
    Row{ErrorKind::DivisionByZero,
        Quantity::SlotConductance,
        {"The number of slots cannot be 0. Type the number of slots in the array, such as 10.",
         kSlots}},
    Row{ErrorKind::Overflow,
        Quantity::SlotConductance,
        {"The number of slots is too close to 0 to calculate with. Type the number of slots in "
         "the array, such as 10.",
         kSlots}},
    Row{ErrorKind::DivisionByZero,
        Quantity::ConductanceFactor,
        {"The internal narrow dimension of the waveguide cannot be 0. Type the inside height "
         "of the waveguide in inches.",
         kNarrow}},
    Row{ErrorKind::Overflow,
        Quantity::ConductanceFactor,
        {"The internal narrow dimension of the waveguide is too small compared with the wide "
         "dimension. Type a larger narrow dimension in inches.",
         kNarrow}},
    Row{ErrorKind::Overflow,
        Quantity::SineSquared,
        {"The number of slots is too small for a waveguide of these dimensions. Type a larger "
         "number of slots.",
         kSlots}},
    Row{ErrorKind::InvalidArgument,
        Quantity::OffsetAngle,
        {"No slot offset can give every slot its share of the power: there are too few slots "
         "for this waveguide and frequency, or an odd number of the values entered is "
         "negative. Use more slots, and enter every value as a positive number.",
         kSlots}},
    Row{ErrorKind::DivisionByZero,
        Quantity::OffsetAngle,
        {"With this number of slots, each slot would have to sit against the side wall of the "
         "waveguide. Use more slots.",
         kSlots}},
};

// Steps that cannot fail for finite values still get an honest answer.
constexpr ErrorAdvice kUnexpected{
    "The calculation could not be completed with these values. Check the four values entered "
    "and try again.",
    kSlots};

} // namespace

ErrorAdvice AdviceFor(const CalculationError& error)
{
    for (const Row& row : kRows) {
        if (row.kind == error.kind && row.where == error.where) {
            return row.advice;
        }
    }
    return kUnexpected;
}

} // namespace pelorin
