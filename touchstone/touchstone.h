#pragma once

// One-port S-parameters in Touchstone 1.1, the form VNAs save and scikit-rf,
// Qucs and every RF tool read: "# MHz S RI R 50", a frequency and the real
// and imaginary parts of S11 on each line, comments after "!".

#include <complex>
#include <span>
#include <string>
#include <vector>

namespace pelorin::touchstone {

struct Sample {
    double mhz;
    std::complex<double> s11;
};

// The file's text: each comment on its own "!" line (a line break inside
// one starts another), then the option line and the samples, in rising
// frequency as given, every figure to 12 significant digits.
std::string OnePortFile(std::span<const std::string> comments, std::span<const Sample> samples);

} // namespace pelorin::touchstone
