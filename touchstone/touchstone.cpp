#include "touchstone/touchstone.h"

#include "calc/words.h"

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

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// The file's own text in a message, in quotes and cut short: a file can hold
// a token of megabytes, and a message is read on a terminal.
std::string Quoted(std::string_view text)
{
    constexpr std::size_t kMostQuoted = 40;
    if (text.size() <= kMostQuoted) {
        return fmt::format("\"{}\"", text);
    }
    std::size_t cut = kMostQuoted;
    // Never inside a UTF-8 character: back to the byte that starts one.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return fmt::format("\"{}\u2026\"", text.substr(0, cut));
}

// A figure as analysers write it: a leading "+" is allowed, which
// std::from_chars alone refuses.
std::optional<double> Number(std::string_view word)
{
    if (word.size() > 1 && word.front() == '+' && word[1] != '-' && word[1] != '+') {
        word.remove_prefix(1);
    }
    double value = 0.0;
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc{} || at != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A count a version 2 keyword gives: a whole number, 0 or more.
std::optional<long long> Count(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+') {
        text.remove_prefix(1);
    }
    long long count = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || error != std::errc{} || at != text.data() + text.size() || count < 0) {
        return std::nullopt;
    }
    return count;
}

// Why the bytes are no text file, if they are not: a compressed or an
// instrument's own binary file would otherwise be read as lines of nonsense.
std::optional<std::string> WhyNotText(std::string_view text)
{
    if (text.starts_with("\x1f\x8b")) {
        return std::string("is gzip-compressed, not a text Touchstone file: decompress it "
                           "(gunzip) and give the .s1p file inside");
    }
    if (text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff")) {
        return std::string("is UTF-16 text, not a text Touchstone file as the format has it: save "
                           "it again as ASCII or UTF-8");
    }
    const auto control = std::ranges::find_if(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20U && !IsBlank(c)) || byte == 0x7FU;
    });
    if (control == text.end()) {
        return std::nullopt;
    }
    return fmt::format("is not a text Touchstone file: byte {} is a control character (0x{:02X}) "
                       "that no text holds, as in a compressed file or an analyser's own format; "
                       "save the trace as a Touchstone (.s1p) file",
                       control - text.begin() + 1, static_cast<unsigned char>(*control));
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
        const std::string word = Lowercased(words[i]);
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
            return fmt::format("has an option line with {}, which is no unit, parameter or "
                               "format",
                               Quoted(words[i]));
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

// The next line and where the one after it starts: analysers end lines
// with LF, CR LF or, on some older ones, CR alone.
std::pair<std::string_view, std::size_t> NextLine(std::string_view text, std::size_t start)
{
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const bool crlf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
    return {text.substr(start, end - start), end + (crlf ? 2 : 1)};
}

// A version 2 keyword's line: "[Number of Ports] 1", with or without the
// blank after "]", the name in any case and spacing.
struct Keyword {
    std::string name; // lowercase, one blank between words: "number of ports"
    std::string_view value;
};

std::optional<Keyword> KeywordOf(std::string_view line)
{
    line = Trimmed(line);
    const std::size_t close = line.find(']');
    if (!line.starts_with('[') || close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string name;
    for (const std::string_view word : Words(line.substr(1, close - 1))) {
        name += (name.empty() ? "" : " ") + Lowercased(word);
    }
    return Keyword{name, Trimmed(line.substr(close + 1))};
}

// One file read line by line: what its lines have said so far.
class Reader {
public:
    explicit Reader(std::string_view name) : name_(name) {}

    // Why the line, the file's lineNumber-th, is refused, if it is.
    std::optional<std::string> Read(std::string_view line, std::size_t lineNumber);
    // Why the file as a whole is refused, once every line is read.
    std::optional<std::string> Finish() const;

    bool Ended() const { return ended_; }
    std::vector<Sample> TakeSamples() { return std::move(samples_); }

private:
    std::optional<std::string> OptionLine(std::vector<std::string_view> words);
    std::optional<std::string> KeywordLine(const Keyword& keyword);
    std::optional<std::string> DataLine(const std::vector<std::string_view>& words);

    std::string_view name_;
    std::size_t lineNumber_ = 0;
    Options options_;
    bool sawOptions_ = false;
    bool version2_ = false;
    bool inData_ = true;         // version 1 has no [Network Data] keyword
    bool information_ = false;   // between [Begin Information] and [End Information]
    bool referenceNext_ = false; // [Reference] alone: its value is on the next line
    bool ended_ = false;
    bool sawPorts_ = false;
    std::optional<std::pair<long long, std::size_t>> frequencies_; // the count, and its line
    std::vector<Sample> samples_;
};

std::optional<std::string> Reader::Read(std::string_view line, std::size_t lineNumber)
{
    lineNumber_ = lineNumber;
    if (const std::size_t bang = line.find('!'); bang != std::string_view::npos) {
        line = line.substr(0, bang);
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
        return std::nullopt;
    }
    if (const auto keyword = KeywordOf(line)) {
        return KeywordLine(*keyword);
    }
    if (words.front().front() == '[') {
        return fmt::format("a keyword without its closing \"]\": {}", Quoted(Trimmed(line)));
    }
    if (information_) {
        return std::nullopt;
    }
    if (words.front().front() == '#') {
        return OptionLine(words);
    }
    if (referenceNext_) {
        referenceNext_ = false;
        if (words.size() == 1 && Number(words.front())) {
            return std::nullopt;
        }
    }
    return DataLine(words);
}

std::optional<std::string> Reader::OptionLine(std::vector<std::string_view> words)
{
    if (!samples_.empty()) {
        // Read on, it would change the unit or form of what follows.
        return fmt::format("an option line after the samples, which begin on line {}: the option "
                           "line must come before the first sample",
                           samples_.front().line);
    }
    if (sawOptions_) {
        return std::nullopt; // the format keeps the first option line and ignores the others
    }
    sawOptions_ = true;
    if (words.front().size() > 1) {
        words.front() = words.front().substr(1);
        words.insert(words.begin(), "#");
    }
    if (const auto why = ReadOptions(words, options_)) {
        return fmt::format("the file {}", *why);
    }
    return std::nullopt;
}

std::optional<std::string> Reader::KeywordLine(const Keyword& keyword)
{
    const std::string& name = keyword.name;
    if (name == "version") {
        if (!Lowercased(keyword.value).starts_with("2.")) {
            return fmt::format("only Touchstone versions 1.x and 2.0 are read, not [Version] {}",
                               Quoted(keyword.value));
        }
        version2_ = true;
        inData_ = false;
    } else if (name == "number of ports") {
        const auto ports = Count(keyword.value);
        if (!ports) {
            return fmt::format("[Number of Ports] gives {}, not a whole number",
                               Quoted(keyword.value));
        }
        if (*ports > 1) {
            return fmt::format("the file has more than one port ([Number of Ports] {}); give a "
                               "one-port (.s1p) file",
                               *ports);
        }
        if (*ports < 1) {
            return std::string("[Number of Ports] is 0: a one-port file has 1");
        }
        sawPorts_ = true;
    } else if (name == "number of frequencies") {
        const auto count = Count(keyword.value);
        if (!count || *count < 1) {
            return fmt::format("[Number of Frequencies] gives {}, not a whole number from 1",
                               Quoted(keyword.value));
        }
        frequencies_ = {{*count, lineNumber_}};
    } else if (name == "network data") {
        if (version2_ && !sawPorts_) {
            return std::string("[Network Data] before [Number of Ports], which version 2 "
                               "requires: add \"[Number of Ports] 1\" after [Version]");
        }
        inData_ = true;
    } else if (name == "begin information") {
        information_ = true;
    } else if (name == "end information") {
        information_ = false;
    } else if (name == "reference") {
        referenceNext_ = keyword.value.empty();
    } else if (name == "end") {
        ended_ = true;
    }
    // [Two-Port Data Order], [Matrix Format], [Mixed-Mode Order], [Network
    // Type]...: nothing a one-port file's samples depend on.
    return std::nullopt;
}

std::optional<std::string> Reader::DataLine(const std::vector<std::string_view>& words)
{
    if (!inData_) {
        return version2_ ? std::string("data before the [Network Data] keyword")
                         : std::string("a line the format does not allow");
    }
    if (words.size() != 3) {
        return words.size() > 3
                   ? std::string("more than one port's figures on a line; give a one-port (.s1p) "
                                 "file")
                   : std::string("a frequency and two figures were expected");
    }
    std::array<double, 3> figures{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto value = Number(words[i]);
        if (!value) {
            return fmt::format("{} is not a number", Quoted(words[i]));
        }
        figures[i] = *value;
    }
    const double mhz = figures[0] * options_.hzPerUnit / 1e6;
    if (!(mhz > 0.0) || !std::isfinite(mhz)) {
        return std::string("the frequency must be above zero");
    }
    if (!samples_.empty() && !(mhz > samples_.back().mhz)) {
        return std::string("the frequencies must rise from line to line");
    }
    const std::complex<double> s11 = ValueOf(figures[1], figures[2], options_.format);
    if (!std::isfinite(s11.real()) || !std::isfinite(s11.imag())) {
        return std::string("S11 is not a finite number");
    }
    samples_.push_back({mhz, s11, static_cast<int>(lineNumber_)});
    return std::nullopt;
}

std::optional<std::string> Reader::Finish() const
{
    if (samples_.empty()) {
        return fmt::format("{}: no measurements in the file", name_);
    }
    if (frequencies_ && static_cast<std::size_t>(frequencies_->first) != samples_.size()) {
        return fmt::format("{}, line {}: [Number of Frequencies] gives {}, but the file holds {} "
                           "sample{}",
                           name_, frequencies_->second, frequencies_->first, samples_.size(),
                           samples_.size() == 1 ? "" : "s");
    }
    return std::nullopt;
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

std::expected<std::vector<Sample>, std::string> ReadOnePort(std::string_view text,
                                                            std::string_view name)
{
    // Windows tools begin a UTF-8 file with its byte-order mark.
    if (text.starts_with("\xef\xbb\xbf")) {
        text.remove_prefix(3);
    }
    if (const auto why = WhyNotText(text)) {
        return std::unexpected(fmt::format("{} {}", name, *why));
    }
    Reader reader(name);
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size() && !reader.Ended();) {
        const auto [line, next] = NextLine(text, start);
        start = next;
        if (const auto why = reader.Read(line, ++lineNumber)) {
            return std::unexpected(fmt::format("{}, line {}: {}", name, lineNumber, *why));
        }
    }
    if (const auto why = reader.Finish()) {
        return std::unexpected(*why);
    }
    return reader.TakeSamples();
}

} // namespace pelorin::touchstone
