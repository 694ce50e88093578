#pragma once

#include "analysis/analysis.h"
#include "calc/design_values.h"
#include "design/layout.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::cli {

// "LOW:HIGH:STEP" in MHz, as typed: the frequencies, or why they are none.
std::expected<std::vector<double>, std::string> SweepFrom(std::string_view text);

// Why an analysis could not be made, in the command line's words.
std::string AnalysisErrorText(const analysis::AnalysisError& error);

// The short report: each figure, then what each model is and leaves out.
std::string AnalysisText(const analysis::Analysis& analysis, double designMHz);

// A figure to `decimals` places, never "-0.00".
std::string Fixed(double value, int decimals);

// A VSWR to three places, or "> 1000000" where it is held finite.
std::string VswrText(double vswr);

} // namespace pelorin::cli
