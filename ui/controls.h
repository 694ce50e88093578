#pragma once

#include "calc/fields.h"

#include <array>
#include <string_view>

namespace pelorin::ui {

// The window's controls as one table, in twips: the positions people know
// the window by. Everything about a control that is fixed lives here, but
// for the fields' names and captions, which the calculation's field tables
// hold for every front end.

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidthTwips = 9240;
inline constexpr int kClientHeightTwips = 6435;
inline constexpr std::string_view kWindowCaption = "Pelorin Program";

enum class ControlKind { Outline, Label, InputField, ResultField, Button };

struct Control {
    std::string_view name;
    ControlKind kind;
    int left;
    int top;
    int width;
    int height;
    std::string_view caption;   // labels and the button
    std::string_view describer; // fields: the label that names them
};

// A field's label, with the field's caption from the calculation's tables.
template <class Field>
constexpr Control LabelFor(Field field, int left, int top, int width, int height)
{
    const auto& described = Describe(field);
    return {described.label, ControlKind::Label, left, top, width, height, described.caption, ""};
}

constexpr Control InputControl(InputField field, int left, int top, int width, int height)
{
    const auto& described = Describe(field);
    return {described.control, ControlKind::InputField, left, top, width, height, "",
            described.label};
}

constexpr Control ResultControl(ResultField field, int left, int top, int width, int height)
{
    const auto& described = Describe(field);
    return {described.control, ControlKind::ResultField, left, top, width, height, "",
            described.label};
}

inline constexpr std::string_view kCalculateButton = "Command1";

inline constexpr auto kControls = std::to_array<Control>({
    // The outlines come first so that every other control lies above them.
    {"Shape1", ControlKind::Outline, 120, 360, 3975, 2775, "", ""},
    {"Shape2", ControlKind::Outline, 4320, 360, 4695, 5895, "", ""},

    LabelFor(InputField::SlotsTextbox, 360, 600, 2175, 375),
    InputControl(InputField::SlotsTextbox, 2880, 600, 855, 375),
    LabelFor(InputField::WideTextbox, 360, 1200, 2415, 495),
    InputControl(InputField::WideTextbox, 2880, 1200, 855, 375),
    LabelFor(InputField::NarrowTextbox, 360, 1800, 2295, 495),
    InputControl(InputField::NarrowTextbox, 2880, 1800, 855, 375),
    LabelFor(InputField::FreqTextbox, 360, 2400, 2295, 495),
    InputControl(InputField::FreqTextbox, 2880, 2400, 855, 375),
    {kCalculateButton, ControlKind::Button, 1200, 4440, 1695, 495, "Calculate", ""},

    LabelFor(ResultField::CutoffWavelength, 4560, 600, 2055, 375),
    ResultControl(ResultField::CutoffWavelength, 6600, 600, 2055, 375),
    LabelFor(ResultField::CutoffFrequency, 4680, 1200, 1935, 255),
    ResultControl(ResultField::CutoffFrequency, 6600, 1200, 2055, 375),
    LabelFor(ResultField::FreeSpaceWavelength, 4560, 1800, 1935, 375),
    ResultControl(ResultField::FreeSpaceWavelength, 6600, 1800, 2055, 375),
    LabelFor(ResultField::GuideWavelength, 4920, 2400, 1575, 375),
    ResultControl(ResultField::GuideWavelength, 6600, 2400, 2055, 375),
    LabelFor(ResultField::SlotOffset, 5280, 3000, 1095, 375),
    ResultControl(ResultField::SlotOffset, 6600, 3000, 2055, 375),
    LabelFor(ResultField::SlotLength, 5400, 3600, 975, 255),
    ResultControl(ResultField::SlotLength, 6600, 3600, 2055, 375),
    LabelFor(ResultField::SlotSpacing, 4920, 4200, 1575, 495),
    ResultControl(ResultField::SlotSpacing, 6600, 4200, 2055, 375),
    LabelFor(ResultField::SlotWidth, 5040, 4800, 1575, 255),
    ResultControl(ResultField::SlotWidth, 6600, 4800, 2055, 375),
    LabelFor(ResultField::EndPlateDistance, 4440, 5280, 2055, 735),
    ResultControl(ResultField::EndPlateDistance, 6600, 5400, 2055, 375),
});

// The keyboard focus order; the chain closes back on the first.
inline constexpr std::array<std::string_view, 5> kTabOrder{
    Name(InputField::SlotsTextbox), Name(InputField::WideTextbox), Name(InputField::NarrowTextbox),
    Name(InputField::FreqTextbox), kCalculateButton};

} // namespace pelorin::ui
