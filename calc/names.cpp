/*
 * Gives the programmers' names of inputs, results, quantities and error kinds as text. Each enum
 * has its own table, and the overloads of Name pass the matching one to Lookup, which uses the
 * enumerator's value as the position. The order of a table must therefore follow its enum. The
 * views point at string literals, so callers may keep them.
 */
#include "calc/calculation_error.h"

#include <array>
#include <cstddef>

namespace pelorin {
namespace {

// at() throws std::out_of_range for a value past the table, such as InputField::Count, which is 4
// in a table of four.
template <class Enum, std::size_t N>
std::string_view Lookup(const std::array<std::string_view, N>& names, Enum value)
{
    return names.at(static_cast<std::size_t>(value));
}

constexpr std::array<std::string_view, 4> kInputNames{"SlotsTextbox", "WideTextbox",
                                                      "NarrowTextbox", "FreqTextbox"};

// These are control names, not descriptions: ResultField::SlotOffset has value 4 and gives
// "Text9".
constexpr std::array<std::string_view, 9> kResultNames{
    "Text5", "Text6", "Text7", "Text8", "Text9", "Text10", "Text11", "Text12", "Text13"};

// The size is written out, so a seventeenth quantity needs both a new size and a new name here.
constexpr std::array<std::string_view, 16> kQuantityNames{"WideMm",
                                                          "NarrowMm",
                                                          "CutoffWavelength",
                                                          "CutoffFrequency",
                                                          "FreeSpaceWavelength",
                                                          "GuideWavelength",
                                                          "SlotConductance",
                                                          "CosineFactor",
                                                          "ConductanceFactor",
                                                          "SineSquared",
                                                          "OffsetAngle",
                                                          "SlotOffset",
                                                          "SlotLength",
                                                          "SlotSpacing",
                                                          "SlotWidth",
                                                          "EndPlateDistance"};

constexpr std::array<std::string_view, 4> kKindNames{"NotANumber", "DivisionByZero",
                                                     "InvalidArgument", "Overflow"};

} // namespace

std::string_view Name(InputField field)
{
    return Lookup(kInputNames, field);
}
std::string_view Name(ResultField field)
{
    return Lookup(kResultNames, field);
}
std::string_view Name(Quantity quantity)
{
    return Lookup(kQuantityNames, quantity);
}
std::string_view Name(ErrorKind kind)
{
    return Lookup(kKindNames, kind);
}

std::string_view Name(const ErrorSite& where)
{
    // The lambda picks the overload by the type the variant holds. Every alternative needs an
    // exact overload: without one, the value would convert back to ErrorSite and this function
    // would call itself without end.
    return std::visit([](auto site) { return Name(site); }, where);
}

} // namespace pelorin
