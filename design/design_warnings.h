#pragma once

#include "calc/design_values.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelorin::design {

// A design that computes but will work badly, with a code that stays the
// same when the wording changes.
struct DesignWarning {
    std::string_view code;
    std::string text;
};

// Every warning that applies to a design computed as far as its cutoff, in
// the order of the warning table.
std::vector<DesignWarning> DesignWarnings(const DesignValues& values);

} // namespace pelorin::design
