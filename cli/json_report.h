#pragma once

#include "calc/calculation_error.h"
#include "calc/run_calculate.h"
#include "cli/option_fields.h"
#include "design/design_warnings.h"
#include "design/layout.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::cli {

struct Report {
    std::array<std::string, 4> inputs; // slots, wide, narrow, frequency texts
    std::optional<std::string> waveguide;
    const OptionFields& fields;
    const DesignValues& values;
    std::vector<design::DesignWarning> warnings;
    std::optional<CalculationError> failure;
    const design::Layout* layout; // when the cutting list was asked for
};

// One JSON object: the inputs, each result's value (mm or MHz) and text, the
// warnings, the failure with its kind, where it arose and its message, and
// the cutting list when there is one.
std::string JsonReport(const Report& report);

} // namespace pelorin::cli
