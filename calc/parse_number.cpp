#include "calc/parse_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>

namespace pelorin {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over the text, consuming one piece of the grammar at a time.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return position_ == text_.size(); }

    bool Take(char c)
    {
        if (AtEnd() || text_[position_] != c) {
            return false;
        }
        ++position_;
        return true;
    }

    bool TakeOneOf(std::string_view chars)
    {
        if (AtEnd() || chars.find(text_[position_]) == std::string_view::npos) {
            return false;
        }
        ++position_;
        return true;
    }

    std::string_view TakeDigits()
    {
        const std::size_t start = position_;
        while (!AtEnd() && IsDigit(text_[position_])) {
            ++position_;
        }
        return text_.substr(start, position_ - start);
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// The integer digits with their thousands separators removed, or a failure
// when a comma stands anywhere but between groups of three after a leading
// group of one to three digits that does not start with 0.
std::expected<std::string, ErrorKind> IntegerDigits(Scanner& scanner)
{
    std::string digits(scanner.TakeDigits());
    if (digits.empty() || digits.size() > 3) {
        return digits; // too long to be a leading group: no comma may follow
    }
    while (scanner.Take(',')) {
        if (digits.front() == '0') {
            return std::unexpected(ErrorKind::NotANumber); // "0,900" is a decimal comma
        }
        const std::string_view group = scanner.TakeDigits();
        if (group.size() != 3) {
            return std::unexpected(ErrorKind::NotANumber);
        }
        digits += group;
    }
    return digits;
}

// The decimal exponent of the leading significant digit, enough to tell a
// number too large for a double from one too small for it.
long long Magnitude(std::string_view integer, std::string_view fraction, long long exponent)
{
    const std::size_t lead = integer.find_first_not_of('0');
    if (lead != std::string_view::npos) {
        return static_cast<long long>(integer.size() - lead) - 1 + exponent;
    }
    const std::size_t fractionLead = fraction.find_first_not_of('0');
    return -static_cast<long long>(fractionLead) - 1 + exponent;
}

// Saturates far beyond any double's exponent, so a huge exponent text
// cannot overflow the count.
long long ExponentValue(std::string_view digits, bool negative)
{
    long long value = 0;
    for (const char c : digits) {
        value = std::min(value * 10 + (c - '0'), 1'000'000'000LL);
    }
    return negative ? -value : value;
}

} // namespace

std::expected<double, ErrorKind> ParseNumber(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return std::unexpected(ErrorKind::NotANumber);
    }
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);

    Scanner scanner(text);
    const bool negative = scanner.Take('-');
    if (!negative) {
        scanner.Take('+');
    }
    const auto integer = IntegerDigits(scanner);
    if (!integer) {
        return std::unexpected(integer.error());
    }
    const std::string_view fraction = scanner.Take('.') ? scanner.TakeDigits() : std::string_view{};
    if (integer->empty() && fraction.empty()) {
        return std::unexpected(ErrorKind::NotANumber);
    }
    long long exponent = 0;
    std::string_view exponentDigits;
    if (scanner.TakeOneOf("eE")) {
        const bool negativeExponent = scanner.Take('-');
        if (!negativeExponent) {
            scanner.Take('+');
        }
        exponentDigits = scanner.TakeDigits();
        if (exponentDigits.empty()) {
            return std::unexpected(ErrorKind::NotANumber);
        }
        exponent = ExponentValue(exponentDigits, negativeExponent);
    }
    if (!scanner.AtEnd()) {
        return std::unexpected(ErrorKind::NotANumber);
    }

    // A plain form that from_chars takes whole: it does the exactly rounded
    // conversion, and never looks at the locale.
    std::string plain = integer->empty() ? "0" : *integer;
    if (!fraction.empty()) {
        plain += '.';
        plain += fraction;
    }
    if (!exponentDigits.empty()) {
        plain += exponent < 0 ? "e-" : "e";
        plain += exponentDigits;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error == std::errc::result_out_of_range) {
        if (Magnitude(*integer, fraction, exponent) > 0) {
            return std::unexpected(ErrorKind::Overflow);
        }
        value = 0.0; // underflow is no failure
    } else if (error != std::errc{} || end != plain.data() + plain.size()) {
        return std::unexpected(ErrorKind::NotANumber);
    }
    return negative ? -value : value;
}

} // namespace pelorin
