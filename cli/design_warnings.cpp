#include "cli/design_warnings.h"

#include "calc/checked.h"
#include "calc/design.h"
#include "calc/result_text.h"

#include <cmath>

namespace pelorin::cli {
namespace {

// A multiple of a cutoff frequency in GHz, when it can be computed at all.
std::optional<double> Times(double factor, double ghz)
{
    const auto product = (Checked(factor) * std::fabs(ghz)).Result();
    return product ? std::optional(*product) : std::nullopt;
}

std::string Mhz(double ghz)
{
    return FormatFrequency(ghz).value_or("?");
}

} // namespace

std::vector<std::string> DesignWarnings(const DesignValues& values, double frequencyMHz)
{
    std::vector<std::string> warnings;
    const auto cutoff = values.Get(Quantity::CutoffFrequency);
    const auto wide = values.Get(Quantity::WideMm);
    const auto narrow = values.Get(Quantity::NarrowMm);
    if (!cutoff || !wide || !narrow) {
        return warnings;
    }
    const double ghz = std::fabs(frequencyMHz) / 1000.0;

    if (const auto nearCutoff = Times(1.25, *cutoff); nearCutoff && ghz < *nearCutoff) {
        warnings.push_back("The operating frequency is below 1.25 times the cutoff frequency (" +
                           Mhz(*nearCutoff) +
                           "): expect high loss and dispersion this near cutoff.");
    }
    if (const auto te20 = Times(2.0, *cutoff); te20 && ghz > *te20) {
        warnings.push_back("The operating frequency is above the cutoff of the TE20 mode (" +
                           Mhz(*te20) + "), which can then propagate too.");
    }
    if (std::fabs(*narrow) > std::fabs(*wide) / 2.0) {
        const auto te01 =
            (Checked(LightSpeedFactor) / (Checked(2.0) * std::fabs(*narrow))).Result();
        if (te01 && ghz > *te01) {
            warnings.push_back(
                "The narrow dimension is more than half the wide one, and the operating "
                "frequency is above the cutoff of the TE01 mode (" +
                Mhz(*te01) + "), which can then propagate too.");
        }
    }
    return warnings;
}

} // namespace pelorin::cli
