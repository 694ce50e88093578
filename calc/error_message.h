#pragma once

#include "calc/calculation_error.h"
#include "calc/design_values.h"
#include "calc/enum_table.h"

#include <array>
#include <string>
#include <string_view>

namespace pelorin {

// How a front end names what a message speaks of: the window by its labels'
// words, the command line by its options.
struct Wording {
    std::array<std::string_view, kCountOf<InputField>> fields; // "the number of slots", "--slots"
    std::string_view give;                                     // "type", "give"
};

// What a message may say beyond the failure itself: the inputs read and
// quantities computed before it, and which input texts were blank.
struct FailureFacts {
    const DesignValues& values;
    std::array<bool, kCountOf<InputField>> blank{};
};

// What to tell the user about a failed calculation, in plain words, and
// which input they most likely have to change. One table for every front
// end, so that they all say the same thing, each in its own words.
struct ErrorAdvice {
    std::string message;
    InputField fieldToChange;
};

ErrorAdvice AdviceFor(const CalculationError& error, const FailureFacts& facts,
                      const Wording& wording);

} // namespace pelorin
