#include "touchstone/touchstone.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace pelorin::touchstone {
namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])) != 0) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])) == 0) {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

std::optional<double> Number(std::string_view word)
{
    double value = 0.0;
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc{} || at != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

enum class Format { RealImaginary, MagnitudeAngle, DecibelAngle };

struct Options {
    double hzPerUnit = 1e9; // the format's defaults: GHz S MA R 50
    Format format = Format::MagnitudeAngle;
};

// The option line's words after "#", in any order and case.
std::optional<std::string> ReadOptions(const std::vector<std::string_view>& words, Options& options)
{
    constexpr std::array<std::pair<std::string_view, double>, 4> kUnits{
        {{"hz", 1.0}, {"khz", 1e3}, {"mhz", 1e6}, {"ghz", 1e9}}};
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string word = Lower(words[i]);
        if (const auto unit =
                std::ranges::find(kUnits, word, &std::pair<std::string_view, double>::first);
            unit != kUnits.end()) {
            options.hzPerUnit = unit->second;
        } else if (word == "ri" || word == "ma" || word == "db") {
            options.format = word == "ri"   ? Format::RealImaginary
                             : word == "ma" ? Format::MagnitudeAngle
                                            : Format::DecibelAngle;
        } else if (word == "s") {
            continue;
        } else if (word == "y" || word == "z" || word == "h" || word == "g") {
            return fmt::format("holds {}-parameters, not S-parameters", words[i]);
        } else if (word == "r") {
            if (i + 1 >= words.size() || !Number(words[i + 1]) || !(*Number(words[i + 1]) > 0.0)) {
                return std::string("has no positive reference resistance after R");
            }
            ++i; // S11 is taken as measured, whatever it was measured against
        } else {
            return fmt::format("has an option line with \"{}\", which is no unit, parameter or "
                               "format",
                               words[i]);
        }
    }
    return std::nullopt;
}

std::complex<double> ValueOf(double a, double b, Format format)
{
    switch (format) {
    case Format::RealImaginary:
        return {a, b};
    case Format::MagnitudeAngle:
        return std::polar(a, b * std::numbers::pi / 180.0);
    case Format::DecibelAngle:
        return std::polar(std::pow(10.0, a / 20.0), b * std::numbers::pi / 180.0);
    }
    return {};
}

} // namespace

std::string OnePortFile(std::span<const std::string> comments, std::span<const Sample> samples)
{
    std::string text;
    for (const std::string& comment : comments) {
        std::size_t start = 0;
        while (start <= comment.size()) {
            const std::size_t end = std::min(comment.find('\n', start), comment.size());
            text += fmt::format("! {}\n", std::string_view(comment).substr(start, end - start));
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

namespace pelorin::touchstone {

std::expected<std::vector<Sample>, std::string> ReadOnePort(std::string_view text,
                                                            std::string_view name)
{
    Options options;
    bool sawOptions = false;
    bool version2 = false;
    bool inData = true; // version 1 has no [Network Data] keyword
    std::vector<Sample> samples;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    const auto fail = [&](const std::string& why) {
        return std::unexpected(fmt::format("{}, line {}: {}", name, lineNumber, why));
    };
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (const std::size_t bang = line.find('!'); bang != std::string_view::npos) {
            line = line.substr(0, bang);
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) {
            continue;
        }
        if (words.front().front() == '#') {
            if (sawOptions) {
                continue; // the format keeps the first option line and ignores the others
            }
            sawOptions = true;
            std::vector<std::string_view> all = words;
            if (all.front().size() > 1) {
                all.front() = all.front().substr(1);
                all.insert(all.begin(), "#");
            }
            if (const auto why = ReadOptions(all, options)) {
                return fail(fmt::format("the file {}", *why));
            }
            continue;
        }
        if (words.front().front() == '[') {
            const std::string keyword = Lower(words.front());
            if (keyword == "[version]") {
                if (words.size() < 2 || !Lower(words[1]).starts_with("2.")) {
                    return fail("only Touchstone versions 1.x and 2.0 are read");
                }
                version2 = true;
                inData = false;
            } else if (keyword == "[number") {
                // "[Number of Ports] n", and of frequencies and noise frequencies
                const std::string joined = Lower(line);
                if (joined.find("ports]") != std::string::npos &&
                    (words.size() < 4 || words.back() != "1")) {
                    return fail("the file has more than one port; give a one-port (.s1p) file");
                }
            } else if (keyword == "[network") {
                inData = true;
            } else if (keyword == "[end]") {
                break;
            }
            continue; // [Two-Port Data Order], [Reference], [Mixed-Mode Order]...
        }
        if (!inData) {
            return fail(version2 ? "data before the [Network Data] keyword"
                                 : "a line the format does not allow");
        }
        if (words.size() != 3) {
            return fail(words.size() > 3
                            ? std::string("more than one port's figures on a line; give a "
                                          "one-port (.s1p) file")
                            : std::string("a frequency and two figures were expected"));
        }
        std::array<double, 3> figures{};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto value = Number(words[i]);
            if (!value) {
                return fail(fmt::format("\"{}\" is not a number", words[i]));
            }
            figures[i] = *value;
        }
        const double mhz = figures[0] * options.hzPerUnit / 1e6;
        if (!(mhz > 0.0) || !std::isfinite(mhz)) {
            return fail("the frequency must be above zero");
        }
        if (!samples.empty() && !(mhz > samples.back().mhz)) {
            return fail("the frequencies must rise from line to line");
        }
        const std::complex<double> s11 = ValueOf(figures[1], figures[2], options.format);
        if (!std::isfinite(s11.real()) || !std::isfinite(s11.imag())) {
            return fail("S11 is not a finite number");
        }
        samples.push_back({mhz, s11, static_cast<int>(lineNumber)});
    }
    if (samples.empty()) {
        return std::unexpected(fmt::format("{}: no measurements in the file", name));
    }
    return samples;
}

} // namespace pelorin::touchstone
