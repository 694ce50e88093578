#include "touchstone/touchstone.h"

#include <fmt/format.h>

namespace pelorin::touchstone {

std::string OnePortFile(std::span<const std::string> comments, std::span<const Sample> samples)
{
    std::string text;
    for (const std::string& comment : comments) {
        std::size_t start = 0;
        while (start <= comment.size()) {
            const std::size_t end = std::min(comment.find('\n', start), comment.size());
            text += "! " + comment.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    text += "# MHz S RI R 50\n";
    for (const Sample& sample : samples) {
        text += fmt::format("{:.12g} {:.12g} {:.12g}\n", sample.mhz, sample.s11.real(),
                            sample.s11.imag());
    }
    return text;
}

} // namespace pelorin::touchstone
