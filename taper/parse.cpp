#include "taper/taper.h"

#include "calc/enum_table.h"
#include "calc/words.h"
#include "taper/villeneuve.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace pelorin::taper {
namespace {

// Pieces joined by appending: g++ 12 at -O3 takes "literal" + string for
// an overlapping copy.
std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (const std::string_view part : parts) {
        joined += part;
    }
    return joined;
}

constexpr std::array<KindWords, kCountOf<Kind>> kKinds{{
    {Kind::Uniform, "uniform", "uniform", false, false},
    {Kind::Taylor, "taylor", "Taylor", true, true},
    {Kind::Chebyshev, "chebyshev", "Dolph-Chebyshev", true, false},
    {Kind::Villeneuve, "villeneuve", "Villeneuve", true, true},
}};
static_assert(CoversEveryValueInOrder(kKinds, &KindWords::kind));

constexpr std::string_view kForms = "write uniform, taylor:SLL[:NBAR], villeneuve:SLL[:NBAR] or "
                                    "chebyshev:SLL, SLL in dB such as 25";

std::string Shortest(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> Fields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto colon = text.find(':', start);
        fields.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Plain decimals only: from_chars alone would take "1e2", "inf" and "nan".
std::optional<double> Decimal(std::string_view text)
{
    const auto point = text.find('.');
    const auto whole = text.substr(0, point);
    const auto fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    if (whole.size() + fraction.size() == 0 || !AllDigits(whole) || !AllDigits(fraction)) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::expected<double, std::string> SidelobeLevel(std::string_view text)
{
    if (text.empty()) {
        return std::unexpected("the sidelobe level is missing: write it in dB below the beam, "
                               "such as taylor:25 or chebyshev:30");
    }
    if (text.front() == '-' && Decimal(text.substr(1))) {
        return std::unexpected(Joined({"write the sidelobe level as a positive number of dB below "
                                       "the beam, such as 25, not ",
                                       text}));
    }
    if (const auto level = Decimal(text)) {
        return *level;
    }
    return std::unexpected(Joined({"\"", text,
                                   "\" is not a sidelobe level: write it in dB below the beam, as "
                                   "a plain number such as 25 or 27.5"}));
}

// "write taylor:SLL:NBAR, such as taylor:30:6", for the kind at hand.
std::string WriteNbar(std::string_view name)
{
    return Joined({"write ", name, ":SLL:NBAR, such as ", name, ":30:6"});
}

std::expected<int, std::string> Nbar(std::string_view text, std::string_view name)
{
    int nbar = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), nbar);
    if (text.empty() || !AllDigits(text) || error != std::errc() ||
        end != text.data() + text.size()) {
        return std::unexpected(Joined({"n-bar is a whole number from ", std::to_string(kLeastNbar),
                                       " to ", std::to_string(kMostNbar), ": ", WriteNbar(name)}));
    }
    return nbar;
}

const KindWords* KindNamed(std::string_view lowered)
{
    const auto row = std::find_if(kKinds.begin(), kKinds.end(),
                                  [&](const KindWords& k) { return k.name == lowered; });
    return row == kKinds.end() ? nullptr : &*row;
}

std::expected<Taper, std::string> Fielded(const std::vector<std::string_view>& fields)
{
    const KindWords* kind = KindNamed(Lowercased(fields.front()));
    if (kind == nullptr) {
        return std::unexpected(std::string(kForms));
    }
    if (!kind->level) {
        if (fields.size() > 1) {
            return std::unexpected("uniform takes no numbers: write uniform");
        }
        return Taper{};
    }
    if (fields.size() > (kind->nbar ? 3u : 2u)) {
        return std::unexpected(
            kind->nbar ? Joined({kind->name, " takes the sidelobe level and n-bar at most: write ",
                                 kind->name, ":SLL or ", kind->name, ":SLL:NBAR, such as ",
                                 kind->name, ":30:6"})
                       : Joined({kind->name, " takes one number, the sidelobe level: write ",
                                 kind->name, ":SLL, such as ", kind->name, ":30"}));
    }
    const auto level = SidelobeLevel(fields.size() > 1 ? fields[1] : "");
    if (!level) {
        return std::unexpected(level.error());
    }
    Taper taper{kind->kind, *level, Taper{}.nbar};
    if (fields.size() > 2) {
        const auto nbar = Nbar(fields[2], kind->name);
        if (!nbar) {
            return std::unexpected(nbar.error());
        }
        taper.nbar = *nbar;
    }
    return taper;
}

// Taylor's and Villeneuve's: from a uniform array's first sidelobe, with
// an n-bar.
std::expected<void, std::string> CheckNbarDesign(const Taper& taper)
{
    const KindWords& kind = Words(taper.kind);
    const double level = taper.sidelobeDb;
    if (!(level >= kLeastTaylorDb && level <= kMostSidelobeDb)) {
        return std::unexpected(
            Joined({"a ", kind.title, " taper's sidelobes are from ", Shortest(kLeastTaylorDb),
                    " to ", Shortest(kMostSidelobeDb), " dB below the beam, not ", Shortest(level),
                    " (a uniform array's are already 13.26 dB down): write ", kind.name,
                    ":SLL with SLL in that range, or uniform"}));
    }
    if (taper.nbar < kLeastNbar || taper.nbar > kMostNbar) {
        return std::unexpected(Joined({"n-bar is a whole number from ", std::to_string(kLeastNbar),
                                       " to ", std::to_string(kMostNbar), ", not ",
                                       std::to_string(taper.nbar), ": ", WriteNbar(kind.name)}));
    }
    return {};
}

// The design values alone, whatever the number of elements.
std::expected<void, std::string> CheckDesign(const Taper& taper)
{
    const double level = taper.sidelobeDb;
    switch (taper.kind) {
    case Kind::Uniform:
        return {};
    case Kind::Taylor:
    case Kind::Villeneuve:
        return CheckNbarDesign(taper);
    case Kind::Chebyshev:
        if (!(level >= kLeastChebyshevDb && level <= kMostSidelobeDb)) {
            return std::unexpected(Joined(
                {"a Dolph-Chebyshev taper's sidelobes are from ", Shortest(kLeastChebyshevDb),
                 " to ", Shortest(kMostSidelobeDb), " dB below the beam, not ", Shortest(level),
                 ": write chebyshev:SLL with SLL in that range"}));
        }
        return {};
    case Kind::Count:
        break;
    }
    return std::unexpected(std::string("no such taper: ") + std::string(kForms));
}

// Villeneuve's n-bar counts zeros of the N-element array factor, of which
// there are N / 2 each side of the beam, and the end elements must keep the
// sign of the rest.
std::expected<void, std::string> CheckVilleneuveElements(const Taper& taper, int elements)
{
    const std::string n = std::to_string(elements);
    if (elements < kLeastVilleneuveElements) {
        return std::unexpected(
            Joined({"a Villeneuve taper needs at least ", std::to_string(kLeastVilleneuveElements),
                    " elements (its n-bar, from ", std::to_string(kLeastNbar),
                    ", is at most half their number), not ", n,
                    ": write taylor:SLL or chebyshev:SLL instead"}));
    }
    const int most = elements / 2; // below kMostNbar, which CheckDesign holds n-bar to
    if (taper.nbar > most) {
        const std::string level = Shortest(taper.sidelobeDb);
        return std::unexpected(Joined(
            {"a Villeneuve taper of ", n, " elements takes n-bar ", std::to_string(kLeastNbar),
             " to ", std::to_string(most), " (at most half their number), not ",
             std::to_string(taper.nbar), ": write villeneuve:", level, ":", std::to_string(most),
             elements % 2 == 0 ? Joined({", which is chebyshev:", level}) : ""}));
    }
    const auto amplitudes = VilleneuveAmplitudes(taper.sidelobeDb, taper.nbar, elements);
    if (*std::min_element(amplitudes.begin(), amplitudes.end()) <= 0.0) {
        return std::unexpected(Joined(
            {"a Villeneuve taper of ", n, " elements, ", Shortest(taper.sidelobeDb),
             " dB and n-bar ", std::to_string(taper.nbar),
             ", would drive its end elements in antiphase to the rest, which the slots cannot "
             "be given: write a smaller n-bar or a higher sidelobe level in dB"}));
    }
    return {};
}

} // namespace

std::expected<Taper, std::string> ParseTaper(std::string_view text, std::string_view option)
{
    const auto prefixed = [&](const std::string& why) {
        return std::unexpected(std::string(option) + ": " + why);
    };
    const auto taper = Fielded(Fields(Trimmed(text)));
    if (!taper) {
        return prefixed(taper.error());
    }
    if (const auto checked = CheckDesign(*taper); !checked) {
        return prefixed(checked.error());
    }
    return taper;
}

std::expected<void, std::string> Check(const Taper& taper, int elements)
{
    if (elements < 1 || elements > kMostElements) {
        return std::unexpected("a taper is for 1 to " + std::to_string(kMostElements) +
                               " elements, not " + std::to_string(elements));
    }
    if (const auto design = CheckDesign(taper); !design) {
        return design;
    }
    if (taper.kind == Kind::Villeneuve) {
        return CheckVilleneuveElements(taper, elements);
    }
    return {};
}

const KindWords& Words(Kind kind)
{
    return kind == Kind::Count ? kKinds.front() : RowFor(kKinds, kind);
}

std::string Describe(const Taper& taper)
{
    const KindWords& kind = Words(taper.kind);
    if (!kind.level) {
        return std::string(kind.title);
    }
    std::string words = Joined({kind.title, ", ", Shortest(taper.sidelobeDb), " dB sidelobes"});
    return kind.nbar ? words + ", n-bar " + std::to_string(taper.nbar) : words;
}

std::string Written(const Taper& taper)
{
    const KindWords& kind = Words(taper.kind);
    if (!kind.level) {
        return std::string(kind.name);
    }
    std::string written = Joined({kind.name, ":", Shortest(taper.sidelobeDb)});
    return kind.nbar ? written + ":" + std::to_string(taper.nbar) : written;
}

} // namespace pelorin::taper
