#pragma once

// A longitudinal slot in the broad wall of a rectangular guide, as it will
// be cut: its length, width, offset and the wall it is cut through. Its
// admittance comes from a Galerkin moment method for the field in the slot:
//
// - the aperture field on the slot's inner and outer faces, across the slot
//   and uniform over its width, as a sum of sinusoids along the slot;
// - inside the guide, the guide's Green's function as a sum of its modes;
// - through the wall, the slot as a short guide of its own cross-section,
//   whose modes are those same sinusoids, coupling the two faces;
// - outside, a half space over a flat, infinite ground plane.
//
// Left out: wall loss, the tube's finite outside, and every other slot.

#include <complex>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace pelorin::slot {

struct Guide {
    double wideMm;   // a, inside
    double narrowMm; // b, inside
};

struct Cut {
    double lengthMm;
    double widthMm;
    double offsetMm; // of the slot's centre from the broad wall's centreline
    double wallMm;   // the thickness the slot is cut through
};

// How finely the method is carried out. The guide's sums are converged to
// about 1e-4 (their slow part is summed in closed form, see admittance.cpp).
// The sinusoids converge more slowly, as the field's edge behaviour at the
// slot's ends asks: from 5 to 12 of them the resonant length moves by under
// 0.2 % through a 1.27 mm wall of WR-90, and by 0.6 % through a 0.05 mm one.
struct Accuracy {
    int slotModes = 5;         // sinusoids along the slot, in each face
    int modesAcross = 0;       // guide modes across the broad wall; 0: 40 a / w
    int modesAlongNarrow = 40; // guide modes across the narrow wall, for the end terms
};

// The slot's admittance as a shunt element of the guide's TE10 line,
// normalised to the guide's admittance: y = g + jb, for the incident wave's
// reference plane at the slot's centre.
std::complex<double> Admittance(const Guide& guide, const Cut& cut, double frequencyMHz,
                                const Accuracy& accuracy = {});

// The slot's response to a line voltage of 1 at its centre (the incident
// wave and the reflected one): its admittance, and the field the method
// finds on its outer and inner faces, the coefficient of each sinusoid
// sin(p pi u / L), p from 1, in the method's own units; u runs from the end
// the incident wave reaches first.
struct Response {
    std::complex<double> admittance;
    std::vector<std::complex<double>> outerField;
    std::vector<std::complex<double>> innerField{};
};

Response Respond(const Guide& guide, const Cut& cut, double frequencyMHz,
                 const Accuracy& accuracy = {});

// The same slot, the cut's own offset aside, at each of these offsets: the
// half space's part and the guide's modes are found once for them all, so
// that each further offset costs a small fraction of a response.
std::vector<Response> RespondAtOffsets(const Guide& guide, const Cut& cut,
                                       std::span<const double> offsetsMm, double frequencyMHz,
                                       const Accuracy& accuracy = {});

// The outer face's field as the one sinusoid sin(pi u / L) that radiates as
// it does broadside: the odd sinusoids' amplitudes weighted by their moments.
std::complex<double> RadiatingVoltage(const Response& response);

// The length at which the slot's susceptance vanishes at this frequency, its
// offset, width and wall, to 1e-5 of the free-space wavelength; or why there
// is none between 0.35 and 0.6 of it.
std::expected<double, std::string> ResonantLengthMm(const Guide& guide, double widthMm,
                                                    double offsetMm, double wallMm,
                                                    double frequencyMHz,
                                                    const Accuracy& accuracy = {});

// The speed of light the method uses, in mm per microsecond (m/s / 1e3), so
// that a wavelength in mm is this over the frequency in MHz.
inline constexpr double kLightMmPerMicrosecond = 299'792.458;

} // namespace pelorin::slot
