#include "design/waveguides.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace pelorin::design {
namespace {

constexpr std::array<Waveguide, 13> kWaveguides{{
    {"WR-650", "6.500", "3.250"},
    {"WR-510", "5.100", "2.550"},
    {"WR-430", "4.300", "2.150"},
    {"WR-340", "3.400", "1.700"},
    {"WR-284", "2.840", "1.340"},
    {"WR-229", "2.290", "1.145"},
    {"WR-187", "1.872", "0.872"},
    {"WR-159", "1.590", "0.795"},
    {"WR-137", "1.372", "0.622"},
    {"WR-112", "1.122", "0.497"},
    {"WR-90", "0.900", "0.400"},
    {"WR-75", "0.750", "0.375"},
    {"WR-62", "0.622", "0.311"},
}};

std::string Normalised(std::string_view name)
{
    std::string key;
    for (const char c : name) {
        if (c != '-') {
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

} // namespace

std::span<const Waveguide> StandardWaveguides()
{
    return kWaveguides;
}

std::optional<Waveguide> FindWaveguide(std::string_view name)
{
    const std::string key = Normalised(name);
    const auto found = std::find_if(kWaveguides.begin(), kWaveguides.end(),
                                    [&](const Waveguide& w) { return Normalised(w.name) == key; });
    if (found == kWaveguides.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace pelorin::design
