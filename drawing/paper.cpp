#include "drawing/paper.h"

#include "calc/words.h"
#include "drawing/figures.h"

#include <paper.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace pelorin::drawing {
namespace {

struct KnownPaper {
    std::string_view name;
    double widthMm;
    double heightMm;
};

constexpr std::array<KnownPaper, 4> kPapers{{
    {"a4", 210.0, 297.0},
    {"letter", 8.5 * MmPerInch, 11.0 * MmPerInch},
    {"a3", 297.0, 420.0},
    {"tabloid", 11.0 * MmPerInch, 17.0 * MmPerInch},
}};

constexpr double kMmPerPoint = MmPerInch / 72.0;

PaperSize A4()
{
    return PaperSize{"a4", 210.0, 297.0};
}

} // namespace

std::expected<PaperSize, std::string> ParsePaper(std::string_view name)
{
    const std::string lowered = Lowercased(name);
    for (const KnownPaper& paper : kPapers) {
        if (paper.name == lowered) {
            return PaperSize{std::string(paper.name), paper.widthMm, paper.heightMm};
        }
    }
    return std::unexpected("unknown paper size \"" + std::string(name) +
                           "\": choose a4, letter, a3 or tabloid");
}

PaperSize SystemPaper()
{
    paperinit();
    // systempapername() hands over a string it allocated, or none when no
    // paper size is configured.
    const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
    PaperSize size = A4();
    if (name != nullptr) {
        if (auto known = ParsePaper(name.get())) {
            size = *known;
        } else if (const struct paper* info = paperinfo(name.get()); info != nullptr) {
            size = PaperSize{Lowercased(papername(info)), paperpswidth(info) * kMmPerPoint,
                             paperpsheight(info) * kMmPerPoint};
        }
    }
    paperdone();
    return size;
}

std::optional<std::string> UnknownSystemPaper()
{
    paperinit();
    const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
    std::optional<std::string> unknown;
    if (name != nullptr && !ParsePaper(name.get()) && paperinfo(name.get()) == nullptr) {
        unknown = name.get();
    }
    paperdone();
    return unknown;
}

} // namespace pelorin::drawing
