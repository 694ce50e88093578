#pragma once

#include "calc/design_values.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::design {

enum class Side { Left, Right };

// One slot of the cutting list, counted from the end plate. A tapered
// array gives each slot its own offset and length.
struct SlotPlacement {
    int number;
    double distanceMm; // end plate to the slot's centre
    Side side;         // of the centreline, seen from the end plate
    double offsetMm;   // centreline to the slot's centre, not negative
    double lengthMm;
};

// The slots as cut, and the design's nominal figures: the uniform array's
// length and offset, which a tapered array's slots depart from.
struct Layout {
    double slotLengthMm;
    double slotWidthMm;
    double slotOffsetMm;
    double wideMm;
    std::vector<SlotPlacement> slots;
};

// Every slot has the layout's nominal length and offset: the cutting list
// can give them once.
bool EverySlotAlike(const Layout& layout);

// The shortest and longest slots' lengths: the nominal one for no slots.
struct LengthRange {
    double shortestMm;
    double longestMm;
};
LengthRange SlotLengthRange(const Layout& layout);

// The least and greatest slot offsets: the nominal one for no slots.
struct OffsetRange {
    double leastMm;
    double greatestMm;
};
OffsetRange SlotOffsetRange(const Layout& layout);

// The nominal length and every slot's set to `lengthMm`.
void CutEverySlot(Layout& layout, double lengthMm);

// The nominal length and every slot's made `factor` times as long, keeping
// a taper's proportions.
void ScaleEveryLength(Layout& layout, double factor);

// More slots than any array is built with would only flood the output.
inline constexpr int kMostSlotsLaidOut = 10000;

// Why a design with these inputs cannot be laid out, or nothing when it can:
// the slot count must be a whole number from 1 to kMostSlotsLaidOut and the
// dimensions and frequency positive. An input not known is not judged.
std::optional<std::string> WhyNoLayout(std::optional<double> slotCount,
                                       std::optional<double> wideInches,
                                       std::optional<double> narrowInches,
                                       std::optional<double> frequencyMHz);

// Where each slot of a completed design is cut: a spacing apart from the
// end-plate distance, on alternate sides, each at the design's offset and
// length. The slot count must be a whole, positive number and the design's
// dimensions positive; otherwise the reason, in words.
std::expected<Layout, std::string> LayOut(const DesignValues& values);

} // namespace pelorin::design
