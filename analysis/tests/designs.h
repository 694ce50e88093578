#pragma once

#include "analysis/array_model.h"

#include <gtest/gtest.h>

#include <string>

namespace pelorin::analysis::testing {

// A design as a builder states it: guide inside dimensions in inches, a
// frequency and a slot count.
struct NamedDesign {
    std::string name;
    DesignInputs inputs;
};

inline ArrayModel Laid(const DesignInputs& inputs)
{
    const auto figures = DesignFiguresFor(inputs);
    EXPECT_TRUE(figures.has_value());
    return figures ? LayOutArray(*figures) : ArrayModel{};
}

inline ArrayModel Wr90(int slots)
{
    return Laid({static_cast<double>(slots), 0.9, 0.4, 10368.0});
}

inline const NamedDesign kDesigns[] = {
    {"wr90_8_slots_10368_mhz", {8.0, 0.9, 0.4, 10368.0}},
    {"wr90_16_slots_10368_mhz", {16.0, 0.9, 0.4, 10368.0}},
    {"wr90_100_slots_10368_mhz", {100.0, 0.9, 0.4, 10368.0}},
    {"wr90_10_slots_10000_mhz", {10.0, 0.9, 0.4, 10000.0}},
    {"wr62_20_slots_15000_mhz", {20.0, 0.622, 0.311, 15000.0}},
    {"wr112_6_slots_8000_mhz", {6.0, 1.122, 0.497, 8000.0}},
    {"wr430_4_slots_2400_mhz", {4.0, 4.3, 2.15, 2400.0}},
};

inline std::string DesignName(const ::testing::TestParamInfo<NamedDesign>& info)
{
    return info.param.name;
}

} // namespace pelorin::analysis::testing
