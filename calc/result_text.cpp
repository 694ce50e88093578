#include "calc/result_text.h"

#include "calc/checked.h"
#include "calc/design.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <utility>

namespace pelorin {
namespace {

// Room for the integer digits of the largest double, a sign and decimals.
using DigitBuffer = std::array<char, 420>;

std::string_view FixedDigits(DigitBuffer& buffer, double value, int decimals)
{
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    (void)error; // the buffer holds any finite double
    return {buffer.data(), end};
}

// A value lies exactly halfway between two cent figures only when it is an
// odd number of eighths (x.125, x.375, x.625, x.875).
bool IsTieAtCents(double value)
{
    if (!(std::fabs(value) < 0x1p53)) {
        return false;
    }
    const double eighths = value * 8.0; // exact: a power of two
    return eighths == std::trunc(eighths) && std::fmod(eighths, 2.0) != 0.0;
}

// Two-decimal digits of |value|, exactly rounded, ties away from zero.
std::string MagnitudeInCents(double value)
{
    DigitBuffer buffer;
    const double magnitude = std::fabs(value);
    if (!IsTieAtCents(value)) {
        return std::string(FixedDigits(buffer, magnitude, 2));
    }
    // to_chars rounds a tie to even. A tie has exactly three decimals ending
    // in 25 or 75, so dropping the 5 and raising the cent digit never carries.
    std::string digits(FixedDigits(buffer, magnitude, 3));
    digits.pop_back();
    ++digits.back();
    return digits;
}

std::string Grouped(std::string_view integerDigits)
{
    std::string grouped;
    for (std::size_t i = 0; i < integerDigits.size(); ++i) {
        if (i != 0 && (integerDigits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += integerDigits[i];
    }
    return grouped;
}

} // namespace

std::string FormatNumber(double value)
{
    const std::string digits = MagnitudeInCents(value);
    const bool showsZero = digits.find_first_not_of("0.") == std::string::npos;
    const std::size_t point = digits.find('.');
    std::string text = std::signbit(value) && !showsZero ? "-" : "";
    text += Grouped(std::string_view(digits).substr(0, point));
    text += std::string_view(digits).substr(point);
    return text;
}

std::expected<std::string, ErrorKind> FormatLength(double mm)
{
    const auto inches = (Checked(mm) / MmPerInch).Result();
    if (!inches) {
        return std::unexpected(inches.error());
    }
    return FormatNumber(mm) + "mm  " + FormatNumber(*inches) + "in";
}

std::expected<std::string, ErrorKind> FormatFrequency(double ghz)
{
    const auto mhz = (Checked(ghz) * 1000.0).Result();
    if (!mhz) {
        return std::unexpected(mhz.error());
    }
    return FormatNumber(*mhz) + "MHz";
}

Expected<std::string> ResultText(ResultField field, double value)
{
    const ResultDescriptor& result = Describe(field);
    auto text = result.kind == ResultKind::Frequency ? FormatFrequency(value) : FormatLength(value);
    if (!text) {
        return std::unexpected(CalculationError{text.error(), result.quantity});
    }
    return *std::move(text);
}

} // namespace pelorin
