#pragma once

// The array a front end analyses, made the way a front end makes it: a
// Calculate over the typed texts, the cutting list of that design, and the
// run library's view of it as the analysis' model. The analysis library
// itself knows neither the design nor a run, so the tests and the benchmark
// do this here. No GoogleTest, so that the benchmark can use it too.

#include "analysis/array_model.h"
#include "calc/run_calculate.h"
#include "calc/text_fields.h"
#include "design/layout.h"
#include "run/shapes.h"

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace pelorin::analysis::testing {

// A design as a builder types it: the slot count, the guide's inside
// dimensions in inches and the frequency in MHz.
struct DesignTexts {
    std::string slots;
    std::string wide;
    std::string narrow;
    std::string freq;
};

// Where the chain stopped: the calculation's failure, or the layout's reason.
using ChainFailure = std::variant<CalculationError, std::string>;

inline std::expected<ArrayModel, ChainFailure> ModelFor(const DesignTexts& design,
                                                        DesignValues& values)
{
    TextFields fields({design.slots, design.wide, design.narrow, design.freq});
    if (const auto calculated = RunCalculate(fields, values); !calculated) {
        return std::unexpected(ChainFailure(calculated.error()));
    }
    auto layout = design::LayOut(values);
    if (!layout) {
        return std::unexpected(ChainFailure(std::move(layout).error()));
    }
    return run::ArrayModelOf(values, *layout);
}

inline std::expected<ArrayModel, ChainFailure> ModelFor(const DesignTexts& design)
{
    DesignValues values;
    return ModelFor(design, values);
}

} // namespace pelorin::analysis::testing
