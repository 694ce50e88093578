#pragma once

#include "calc/design_values.h"
#include "cli/options.h"
#include "cli/request.h"
#include "design/layout.h"

#include <optional>
#include <string>

namespace pelorin::cli {

// The usage rules that need the calculated design, checked once the nine
// figures are known and before anything is printed, written or simulated:
// slots that overlap or pass the end plate or side wall, a sweep wholly
// below cutoff, a tolerance the slots have no room for, and a drawing that
// cannot be drawn or would be too large. The problem in words, naming the
// option to change; nothing when the design can be built as asked.
std::optional<std::string> WhyNotBuildable(const Options& options, const Request& request,
                                           const DesignValues& values,
                                           const design::Layout& layout);

} // namespace pelorin::cli
