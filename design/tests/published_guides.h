#pragma once

#include "testing/row_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pelorin::design::testing {

// The EIA rectangular waveguides from WR-650 down to WR-10 as the standard
// tables give them, largest first: inside and outside dimensions in inches,
// with the British WG and IEC R names of each size.
struct PublishedGuide {
    const char* name;
    const char* wg;
    const char* r;
    double wideInches;
    double narrowInches;
    double outsideWideInches;
    double outsideNarrowInches;

    friend void PrintTo(const PublishedGuide& row, std::ostream* out) { *out << row.name; }
};

inline constexpr PublishedGuide kPublishedGuides[] = {
    {"WR-650", "WG6", "R14", 6.500, 3.250, 6.660, 3.410},
    {"WR-510", "WG7", "R18", 5.100, 2.550, 5.260, 2.710},
    {"WR-430", "WG8", "R22", 4.300, 2.150, 4.460, 2.310},
    {"WR-340", "WG9A", "R26", 3.400, 1.700, 3.560, 1.860},
    {"WR-284", "WG10", "R32", 2.840, 1.340, 3.000, 1.500},
    {"WR-229", "WG11A", "R40", 2.290, 1.145, 2.418, 1.273},
    {"WR-187", "WG12", "R48", 1.872, 0.872, 2.000, 1.000},
    {"WR-159", "WG13", "R58", 1.590, 0.795, 1.718, 0.923},
    {"WR-137", "WG14", "R70", 1.372, 0.622, 1.500, 0.750},
    {"WR-112", "WG15", "R84", 1.122, 0.497, 1.250, 0.625},
    {"WR-90", "WG16", "R100", 0.900, 0.400, 1.000, 0.500},
    {"WR-75", "WG17", "R120", 0.750, 0.375, 0.850, 0.475},
    {"WR-62", "WG18", "R140", 0.622, 0.311, 0.702, 0.391},
    {"WR-51", "WG19", "R180", 0.510, 0.255, 0.590, 0.335},
    {"WR-42", "WG20", "R220", 0.420, 0.170, 0.500, 0.250},
    {"WR-34", "WG21", "R260", 0.340, 0.170, 0.420, 0.250},
    {"WR-28", "WG22", "R320", 0.280, 0.140, 0.360, 0.220},
    {"WR-22", "WG23", "R400", 0.224, 0.112, 0.304, 0.192},
    {"WR-19", "WG24", "R500", 0.188, 0.094, 0.268, 0.174},
    {"WR-15", "WG25", "R620", 0.148, 0.074, 0.228, 0.154},
    {"WR-12", "WG26", "R740", 0.122, 0.061, 0.202, 0.141},
    {"WR-10", "WG27", "R900", 0.100, 0.050, 0.180, 0.130},
};

// WR-90 is WR90 to people too.
struct ByGuideName {
    std::string operator()(const ::testing::TestParamInfo<PublishedGuide>& info) const
    {
        std::string name = info.param.name;
        std::erase(name, '-');
        return pelorin::testing::RowName(name);
    }
};

} // namespace pelorin::design::testing
