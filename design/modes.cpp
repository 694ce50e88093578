#include "design/modes.h"

#include "calc/checked.h"
#include "calc/design.h"

#include <cmath>

namespace pelorin::design {
namespace {

std::optional<double> Value(const Checked& checked)
{
    return checked.Result() ? std::optional(*checked.Result()) : std::nullopt;
}

} // namespace

// TE20 has half the dominant mode's cutoff wavelength.
std::optional<double> Te20CutoffGHz(const DesignValues& values)
{
    const auto cutoff = values.Get(Quantity::CutoffFrequency);
    return cutoff ? Value(Checked(2.0) * std::fabs(*cutoff)) : std::nullopt;
}

// TE01's cutoff wavelength is twice the narrow dimension.
std::optional<double> Te01CutoffGHz(const DesignValues& values)
{
    const auto narrow = values.Get(Quantity::NarrowMm);
    return narrow ? Value(Checked(LightSpeedFactor) / (Checked(2.0) * std::fabs(*narrow)))
                  : std::nullopt;
}

std::optional<double> OperatingGHz(const DesignValues& values)
{
    const auto mhz = values.Input(InputField::FreqTextbox);
    return mhz ? std::optional(std::fabs(*mhz) / 1000.0) : std::nullopt;
}

} // namespace pelorin::design
