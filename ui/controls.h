#pragma once

#include <array>
#include <string_view>

namespace pelorin::ui {

// The window's controls as one table, in twips: the positions people know
// the window by. Everything about a control that is fixed lives here.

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

inline constexpr std::array<Control, 29> kControls{{
    // The outlines come first so that every other control lies above them.
    {"Shape1", ControlKind::Outline, 120, 360, 3975, 2775, "", ""},
    {"Shape2", ControlKind::Outline, 4320, 360, 4695, 5895, "", ""},

    {"Label1", ControlKind::Label, 360, 600, 2175, 375, "Enter number of slots desired", ""},
    {"SlotsTextbox", ControlKind::InputField, 2880, 600, 855, 375, "", "Label1"},
    {"Label2", ControlKind::Label, 360, 1200, 2415, 495,
     "Enter internal wide dimenson of waveguide in inches", ""},
    {"WideTextbox", ControlKind::InputField, 2880, 1200, 855, 375, "", "Label2"},
    {"Label3", ControlKind::Label, 360, 1800, 2295, 495,
     "Enter internal norrow dimension of waveguide in inches", ""},
    {"NarrowTextbox", ControlKind::InputField, 2880, 1800, 855, 375, "", "Label3"},
    {"Label4", ControlKind::Label, 360, 2400, 2295, 495, "Enter desired operating frequency in MHz",
     ""},
    {"FreqTextbox", ControlKind::InputField, 2880, 2400, 855, 375, "", "Label4"},
    {"Command1", ControlKind::Button, 1200, 4440, 1695, 495, "Calculate", ""},

    {"Label6", ControlKind::Label, 4560, 600, 2055, 375, "W.G. cutoff wavelength is:", ""},
    {"Text5", ControlKind::ResultField, 6600, 600, 2055, 375, "", "Label6"},
    {"Label5", ControlKind::Label, 4680, 1200, 1935, 255, "W.G. cutoff frequency is:", ""},
    {"Text6", ControlKind::ResultField, 6600, 1200, 2055, 375, "", "Label5"},
    {"Label7", ControlKind::Label, 4560, 1800, 1935, 375, "Free space wavelength is:", ""},
    {"Text7", ControlKind::ResultField, 6600, 1800, 2055, 375, "", "Label7"},
    {"Label8", ControlKind::Label, 4920, 2400, 1575, 375, "Guide wavelength is:", ""},
    {"Text8", ControlKind::ResultField, 6600, 2400, 2055, 375, "", "Label8"},
    {"Label9", ControlKind::Label, 5280, 3000, 1095, 375, "Slot offset from centerline is:", ""},
    {"Text9", ControlKind::ResultField, 6600, 3000, 2055, 375, "", "Label9"},
    {"Label10", ControlKind::Label, 5400, 3600, 975, 255, "Slot length is:", ""},
    {"Text10", ControlKind::ResultField, 6600, 3600, 2055, 375, "", "Label10"},
    {"Label11", ControlKind::Label, 4920, 4200, 1575, 495,
     "Slot vertical center to center spacing is:", ""},
    {"Text11", ControlKind::ResultField, 6600, 4200, 2055, 375, "", "Label11"},
    {"Label12", ControlKind::Label, 5040, 4800, 1575, 255, "Approx slot width is:", ""},
    {"Text12", ControlKind::ResultField, 6600, 4800, 2055, 375, "", "Label12"},
    {"Label13", ControlKind::Label, 4440, 5280, 2055, 735,
     "Waveguide end plate should be an odd multiple of------------- from end of top slot.", ""},
    {"Text13", ControlKind::ResultField, 6600, 5400, 2055, 375, "", "Label13"},
}};

// The keyboard focus order; the chain closes back on the first.
inline constexpr std::array<std::string_view, 5> kTabOrder{
    "SlotsTextbox", "WideTextbox", "NarrowTextbox", "FreqTextbox", "Command1"};

} // namespace pelorin::ui
