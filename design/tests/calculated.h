#pragma once

#include "calc/run_calculate.h"
#include "calc/text_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace pelorin::design::testing {

// A design as a builder types it: the slot count, the guide's inside
// dimensions in inches and the frequency in MHz.
struct DesignTexts {
    std::string slots;
    std::string wide;
    std::string narrow;
    std::string freq;
};

struct Calculation {
    std::expected<void, CalculationError> outcome;
    DesignValues values; // as far as the calculation got
};

// A Calculate of the typed texts, as every front end runs it.
inline Calculation Calculate(const DesignTexts& design)
{
    TextFields fields({design.slots, design.wide, design.narrow, design.freq});
    Calculation calculation;
    calculation.outcome = RunCalculate(fields, calculation.values);
    return calculation;
}

// The shortest text that reads back as exactly this number.
inline std::string Typed(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(error, std::errc{});
    return std::string(buffer, end);
}

// A design by the textbook formulas, in mm: light speed taken as 3e8 m/s
// and, in the slot offset, Stevenson's conductance of a broad-wall slot
// with the design method's 3.14159 for pi, each slot taking 1 / N.
struct ClosedForm {
    double wideMm;
    double narrowMm;
    double freeSpaceMm; // lambda0 = c / f
    double guideMm;     // lambda_g = 1 / sqrt(1 / lambda0^2 - 1 / (2a)^2)
    double offsetMm;    // x = a / pi' * asin(sqrt(1 / (N G)))

    ClosedForm(double slots, double wideInches, double narrowInches, double mhz)
        : wideMm(wideInches * 25.4), narrowMm(narrowInches * 25.4),
          freeSpaceMm(300.0 / (mhz / 1000.0)),
          guideMm(1.0 /
                  std::sqrt(1.0 / (freeSpaceMm * freeSpaceMm) - 1.0 / (4.0 * wideMm * wideMm)))
    {
        constexpr double pi = 3.14159;
        const double cosine = std::cos(pi * freeSpaceMm / (2.0 * guideMm));
        const double conductance =
            2.09 * (wideMm / narrowMm) * (guideMm / freeSpaceMm) * cosine * cosine;
        offsetMm = wideMm / pi * std::asin(std::sqrt(1.0 / (slots * conductance)));
    }
};

} // namespace pelorin::design::testing
