#pragma once

#include "calc/run_calculate.h"

#include <expected>
#include <string>
#include <vector>

namespace pelorin::cli {

enum class Side { Left, Right };

// One slot of the cutting list, counted from the end plate.
struct SlotPlacement {
    int number;
    double distanceMm; // end plate to the slot's centre
    Side side;         // of the centreline, seen from the end plate
};

struct Layout {
    double slotLengthMm;
    double slotWidthMm;
    double slotOffsetMm;
    double wideMm;
    std::vector<SlotPlacement> slots;
};

// More slots than any array is built with would only flood the output.
inline constexpr int kMostSlotsLaidOut = 10000;

// The slot count must be a whole, positive number and the design complete
// with positive dimensions; otherwise the reason, in words.
std::expected<Layout, std::string> LayOut(double slotCount, const DesignValues& values);

// The cutting list as text, distances and sizes in millimetres and inches.
std::string LayoutText(const Layout& layout);

} // namespace pelorin::cli
