#include "cli/result_names.h"

#include <array>
#include <cstddef>

namespace pelorin::cli {

std::string_view ResultName(ResultField field)
{
    static constexpr std::array<std::string_view, 9> kNames{
        "Cutoff wavelength",
        "Cutoff frequency",
        "Free space wavelength",
        "Guide wavelength",
        "Slot offset from centerline",
        "Slot length",
        "Slot spacing, center to center",
        "Slot width (approximate)",
        "End plate distance (odd multiples)",
    };
    return kNames.at(static_cast<std::size_t>(field));
}

} // namespace pelorin::cli
