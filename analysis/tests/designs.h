#pragma once

#include "analysis/array_model.h"
#include "design_chain.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pelorin::analysis::testing {

// A design as a builder states it, named by what it is.
struct NamedDesign {
    std::string description;
    DesignTexts texts;

    friend void PrintTo(const NamedDesign& row, std::ostream* out) { *out << row.description; }
};

inline ArrayModel Laid(const DesignTexts& design)
{
    const auto model = ModelFor(design);
    EXPECT_TRUE(model.has_value()) << design.slots << " slots, " << design.wide << " x "
                                   << design.narrow << " in at " << design.freq << " MHz";
    return model.value_or(ArrayModel{});
}

inline ArrayModel Wr90(int slots)
{
    return Laid({std::to_string(slots), "0.9", "0.4", "10368"});
}

inline const NamedDesign kDesigns[] = {
    {"WR90 8 slots at 10368 MHz", {"8", "0.9", "0.4", "10368"}},
    {"WR90 16 slots at 10368 MHz", {"16", "0.9", "0.4", "10368"}},
    {"WR90 100 slots at 10368 MHz", {"100", "0.9", "0.4", "10368"}},
    {"WR90 10 slots at 10000 MHz", {"10", "0.9", "0.4", "10000"}},
    {"WR62 20 slots at 15000 MHz", {"20", "0.622", "0.311", "15000"}},
    {"WR112 6 slots at 8000 MHz", {"6", "1.122", "0.497", "8000"}},
    {"WR430 4 slots at 2400 MHz", {"4", "4.3", "2.15", "2400"}},
};

} // namespace pelorin::analysis::testing
