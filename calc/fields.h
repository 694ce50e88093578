#pragma once

#include "calc/enum_table.h"
#include "calc/quantity.h"

#include <array>
#include <string>
#include <string_view>

namespace pelorin {

// The window's input fields, named by their controls.
enum class InputField { SlotsTextbox, WideTextbox, NarrowTextbox, FreqTextbox, Count };

// The window's result fields, in the order a calculation writes them, named
// by what they show; each one's control (Text5 to Text13) is data in kResults.
enum class ResultField {
    CutoffWavelength,
    CutoffFrequency,
    FreeSpaceWavelength,
    GuideWavelength,
    SlotOffset,
    SlotLength,
    SlotSpacing,
    SlotWidth,
    EndPlateDistance,
    Count
};

// The only way the calculation reaches a window (or anything standing in
// for one), so that it builds and runs without a toolkit.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual std::string ReadInput(InputField field) = 0;
    virtual void WriteResult(ResultField field, std::string_view text) = 0;
};

// The window's captions are its own, spelling included ("dimenson",
// "norrow"): people know the window by them. Do not correct them.
struct InputDescriptor {
    InputField field;
    std::string_view control; // the field's control name
    std::string_view label;   // the label that names it
    std::string_view caption;
};

inline constexpr std::array<InputDescriptor, kCountOf<InputField>> kInputs{{
    {InputField::SlotsTextbox, "SlotsTextbox", "Label1", "Enter number of slots desired"},
    {InputField::WideTextbox, "WideTextbox", "Label2",
     "Enter internal wide dimenson of waveguide in inches"},
    {InputField::NarrowTextbox, "NarrowTextbox", "Label3",
     "Enter internal norrow dimension of waveguide in inches"},
    {InputField::FreqTextbox, "FreqTextbox", "Label4", "Enter desired operating frequency in MHz"},
}};
static_assert(CoversEveryValueInOrder(kInputs, &InputDescriptor::field));

// How a result is shown: a length in millimetres and inches, or a frequency
// held in GHz and shown in MHz.
enum class ResultKind { Length, Frequency, Count };

struct ResultKindDescriptor {
    ResultKind kind;
    std::string_view unit; // of the figure a machine reads
    double perHeldUnit;    // that unit per unit the calculation holds (mm, GHz)
};

inline constexpr std::array<ResultKindDescriptor, kCountOf<ResultKind>> kResultKinds{{
    {ResultKind::Length, "mm", 1.0},
    {ResultKind::Frequency, "MHz", 1000.0},
}};
static_assert(CoversEveryValueInOrder(kResultKinds, &ResultKindDescriptor::kind));

struct ResultDescriptor {
    ResultField field;
    std::string_view control;   // the field's control name
    std::string_view label;     // the label that names it in the window
    std::string_view caption;   // that label's text
    std::string_view plainName; // the result in plain words, where there is no label
    std::string_view key;       // its machine name, for JSON and files
    Quantity quantity;          // what the field shows
    ResultKind kind;
};

inline constexpr std::array<ResultDescriptor, kCountOf<ResultField>> kResults{{
    {ResultField::CutoffWavelength, "Text5", "Label6", "W.G. cutoff wavelength is:",
     "Cutoff wavelength", "cutoff_wavelength", Quantity::CutoffWavelength, ResultKind::Length},
    {ResultField::CutoffFrequency, "Text6", "Label5", "W.G. cutoff frequency is:",
     "Cutoff frequency", "cutoff_frequency", Quantity::CutoffFrequency, ResultKind::Frequency},
    {ResultField::FreeSpaceWavelength, "Text7", "Label7",
     "Free space wavelength is:", "Free space wavelength", "free_space_wavelength",
     Quantity::FreeSpaceWavelength, ResultKind::Length},
    {ResultField::GuideWavelength, "Text8", "Label8", "Guide wavelength is:", "Guide wavelength",
     "guide_wavelength", Quantity::GuideWavelength, ResultKind::Length},
    {ResultField::SlotOffset, "Text9", "Label9", "Slot offset from centerline is:",
     "Slot offset from centerline", "slot_offset", Quantity::SlotOffset, ResultKind::Length},
    {ResultField::SlotLength, "Text10", "Label10", "Slot length is:", "Slot length", "slot_length",
     Quantity::SlotLength, ResultKind::Length},
    {ResultField::SlotSpacing, "Text11", "Label11", "Slot vertical center to center spacing is:",
     "Slot spacing, center to center", "slot_spacing", Quantity::SlotSpacing, ResultKind::Length},
    {ResultField::SlotWidth, "Text12", "Label12", "Approx slot width is:",
     "Slot width (approximate)", "slot_width", Quantity::SlotWidth, ResultKind::Length},
    {ResultField::EndPlateDistance, "Text13", "Label13",
     "Waveguide end plate should be an odd multiple of------------- from end of top slot.",
     "End plate distance (odd multiples)", "end_plate_distance", Quantity::EndPlateDistance,
     ResultKind::Length},
}};
static_assert(CoversEveryValueInOrder(kResults, &ResultDescriptor::field));

constexpr const InputDescriptor& Describe(InputField field)
{
    return RowFor(kInputs, field);
}
constexpr const ResultDescriptor& Describe(ResultField field)
{
    return RowFor(kResults, field);
}
constexpr const ResultKindDescriptor& Describe(ResultKind kind)
{
    return RowFor(kResultKinds, kind);
}

// Programmers' names, for tests and machine-readable output; never shown to a user.
constexpr std::string_view Name(InputField field)
{
    return Describe(field).control;
}
constexpr std::string_view Name(ResultField field)
{
    return Describe(field).control;
}

} // namespace pelorin
