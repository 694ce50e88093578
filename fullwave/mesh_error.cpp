#include "fullwave/mesh_error.h"

#include "analysis/line.h"

namespace pelorin::fullwave {

std::optional<double> ConvergedVswrAt(const std::vector<analysis::MatchPoint>& match, Mesh mesh,
                                      double designMHz)
{
    // The converged mesh reads at f what this one reads at f (1 + share).
    const double mhz = designMHz * (1.0 + LengthShareOf(mesh));
    for (std::size_t i = 1; i < match.size(); ++i) {
        if (match[i - 1].mhz <= mhz && mhz <= match[i].mhz) {
            const double t = (mhz - match[i - 1].mhz) / (match[i].mhz - match[i - 1].mhz);
            const double reflection = (1 - t) * match[i - 1].reflection + t * match[i].reflection;
            return analysis::Vswr(reflection);
        }
    }
    return std::nullopt;
}

} // namespace pelorin::fullwave
