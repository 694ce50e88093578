#include "slot/response_grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pelorin::slot {
namespace {

// The grid stands in for the slot model through a whole design: between its
// nodes it must give the model's admittance and field closely enough that
// a designed slot's length is right to well under a micrometre. The model
// itself ripples in the offset by about 2e-5, from its sums over the guide's
// modes, so that is as close as any grid can come.
TEST(ResponseGrid, reads_the_slot_model_between_its_nodes)
{
    const Guide wr90{22.86, 10.16};
    const ResponseGrid grid(wr90, 1.87, 1.27, 10368.0, {0.05, 9.56}, {12.8, 15.2});
    for (const double offset : {0.13, 0.77, 2.31, 4.54, 6.9, 9.2}) {
        for (const double length : {13.1, 13.77, 14.35}) {
            const slot::Response model = slot::Respond(wr90, {length, 1.87, offset, 1.27}, 10368.0);
            const auto read = grid.At(offset, length);
            const double size = std::abs(model.admittance);
            EXPECT_NEAR(std::abs(read.admittance - model.admittance) / size, 0.0, 4e-5)
                << offset << " mm, " << length << " mm";
            EXPECT_NEAR(std::abs(read.voltage / slot::RadiatingVoltage(model) - 1.0), 0.0, 4e-5);
            // The other side: the same admittance, the field turned over.
            const slot::Response mirror =
                slot::Respond(wr90, {length, 1.87, -offset, 1.27}, 10368.0);
            EXPECT_NEAR(
                std::abs(grid.At(-offset, length).voltage / slot::RadiatingVoltage(mirror) - 1.0),
                0.0, 4e-5);
        }
    }
}

} // namespace
} // namespace pelorin::slot
