#pragma once

#include <string>
#include <string_view>

namespace pelorin {

// The window's input fields, named by their controls.
enum class InputField { SlotsTextbox, WideTextbox, NarrowTextbox, FreqTextbox };

// The window's result fields, in the order a calculation writes them.
enum class ResultField { Text5, Text6, Text7, Text8, Text9, Text10, Text11, Text12, Text13 };

// The only way the calculation reaches a window (or anything standing in
// for one), so that it builds and runs without a toolkit.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual std::string ReadInput(InputField field) = 0;
    virtual void WriteResult(ResultField field, std::string_view text) = 0;
};

// Programmers' names, for tests and machine-readable output; never shown to a user.
std::string_view Name(InputField field);
std::string_view Name(ResultField field);

} // namespace pelorin
