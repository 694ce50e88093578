#pragma once

// How far each mesh stands from converged: the share by which it reads a
// slot array's matched length long (the slots act short, so it reads their
// resonance that much high in frequency). Measured on 8 slots of WR-90 at
// 10368 MHz through a 1.27 mm wall, against the length the engine converges
// to as the slots' cells are refined (the README's convergence table). Each
// mesh's cells are set by the wavelength and the slot's width, so the share
// carries to other bands as an estimate, not a measurement.

#include "analysis/match.h"
#include "calc/enum_table.h"
#include "fullwave/job.h"

#include <array>
#include <optional>
#include <vector>

namespace pelorin::fullwave {

struct MeshError {
    Mesh mesh;
    double lengthShare; // the mesh's matched length over the converged one, less 1
};

inline constexpr std::array<MeshError, kCountOf<Mesh>> kMeshErrors{{
    {Mesh::Coarse, 0.0189},
    {Mesh::Normal, 0.0098},
    {Mesh::Fine, 0.0057},
}};
static_assert(CoversEveryValueInOrder(kMeshErrors, &MeshError::mesh));

constexpr double LengthShareOf(Mesh mesh)
{
    return RowFor(kMeshErrors, mesh).lengthShare;
}

// The length a mesh matches at, brought to the converged mesh's.
constexpr double ConvergedLengthMm(double meshLengthMm, Mesh mesh)
{
    return meshLengthMm / (1.0 + LengthShareOf(mesh));
}

// A frequency a mesh reads, brought likewise: a resonance, a band's edge.
constexpr double ConvergedMHz(double meshMHz, Mesh mesh)
{
    return meshMHz / (1.0 + LengthShareOf(mesh));
}

// What the converged mesh would read at `designMHz`, from a run on `mesh`:
// the run's VSWR where its frequencies, brought to the converged mesh's,
// meet the design frequency. None where the run's sweep does not reach.
std::optional<double> ConvergedVswrAt(const std::vector<analysis::MatchPoint>& match, Mesh mesh,
                                      double designMHz);

} // namespace pelorin::fullwave
