#include "drawing/text_pages.h"

#include "drawing/pdf.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pelorin::drawing {
namespace {

using testing::PdfPageCount;
using testing::PdfPageText;
using testing::Quoted;
using testing::RunCommand;

constexpr double kPointsPerMm = 72.0 / 25.4;

// The texts a page carries, top to bottom, less its page number.
std::vector<const Text*> TextsOf(const Drawing& page)
{
    std::vector<const Text*> texts;
    for (const Shape& shape : page.shapes) {
        if (const auto* text = std::get_if<Text>(&shape.geometry)) {
            texts.push_back(text);
        }
    }
    if (!texts.empty()) {
        texts.pop_back(); // the page number comes last
    }
    return texts;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Words of several lengths, so lines break at different places.
std::string Paragraph(int words, int seed)
{
    static const char* const kWords[] = {"slot",      "conductance", "the",   "of",
                                         "waveguide", "admittance",  "a",     "resonant",
                                         "offset",    "centreline",  "broad", "wall"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        text += (i == 0 ? "" : " ");
        text += kWords[static_cast<std::size_t>(i * 7 + seed) % std::size(kWords)];
    }
    return text;
}

class Report : public testing::ScratchFolder, public ::testing::WithParamInterface<const char*> {};

// Long paragraphs on several papers: every line within the margins, by the
// font's own measure, and every word kept, in order.
TEST_P(Report, wraps_long_paragraphs_within_the_margins)
{
    const PaperSize paper = *ParsePaper(GetParam());
    std::vector<TextLine> lines{{TextLine::Kind::Heading, "What the model leaves out"}};
    std::vector<std::string> words = Words(lines.front().text);
    for (int p = 0; p < 5; ++p) {
        lines.push_back({TextLine::Kind::Body, Paragraph(90 + 13 * p, p)});
        const auto more = Words(lines.back().text);
        words.insert(words.end(), more.begin(), more.end());
    }
    const auto pages = TextPages(lines, paper, "made-up report");
    std::vector<std::string> laidOut;
    std::size_t lineCount = 0;
    for (const Drawing& page : pages) {
        for (const Text* text : TextsOf(page)) {
            EXPECT_GE(text->at.x, kTextMarginMm) << text->text;
            EXPECT_LE(text->at.x + TextWidthMm(text->text, text->heightMm, text->bold),
                      paper.widthMm - kTextMarginMm + 1e-9)
                << text->text;
            EXPECT_GE(text->at.y, kTextMarginMm) << text->text;
            EXPECT_LE(text->at.y + text->heightMm, paper.heightMm - kTextMarginMm) << text->text;
            const auto more = Words(text->text);
            laidOut.insert(laidOut.end(), more.begin(), more.end());
            ++lineCount;
        }
    }
    EXPECT_EQ(laidOut, words);
    EXPECT_GT(lineCount, 6 * lines.size()); // the paragraphs did wrap

    // And as drawn: every word pdftotext finds lies within the margins.
    PdfDocument document;
    for (const Drawing& page : pages) {
        document.AddPage(page);
    }
    const auto bytes = document.Finish();
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string pdf = Save("report.pdf", *bytes);
    const auto run = RunCommand(fmt::format("{} -bbox {} -", PDFTOTEXT, Quoted(pdf)));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)")re");
    std::size_t checked = 0;
    double rightmost = 0.0;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), word), end; it != end;
         ++it) {
        const double left = std::stod((*it)[1]) / kPointsPerMm;
        const double right = std::stod((*it)[2]) / kPointsPerMm;
        EXPECT_GE(left, kTextMarginMm - 0.2);
        EXPECT_LE(right, paper.widthMm - kTextMarginMm + 0.2);
        rightmost = std::max(rightmost, right);
        ++checked;
    }
    EXPECT_GT(checked, words.size());                           // the words and the page numbers
    EXPECT_GT(rightmost, paper.widthMm - kTextMarginMm - 15.0); // lines run out to the margin
}

TEST_P(Report, takes_as_many_pages_as_it_needs_and_numbers_them)
{
    const PaperSize paper = *ParsePaper(GetParam());
    std::vector<TextLine> lines;
    for (int p = 0; p < 40; ++p) {
        lines.push_back({TextLine::Kind::Heading, fmt::format("Section {}", p + 1)});
        lines.push_back({TextLine::Kind::Body, Paragraph(120, p)});
    }
    const auto pages = TextPages(lines, paper, "made-up report");
    ASSERT_GE(pages.size(), 3U);
    PdfDocument document;
    for (const Drawing& page : pages) {
        EXPECT_EQ(page.frame.Width(), paper.widthMm);
        EXPECT_EQ(page.frame.Height(), paper.heightMm);
        document.AddPage(page);
    }
    const auto bytes = document.Finish();
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string pdf = Save("report.pdf", *bytes);
    const int count = PdfPageCount(pdf);
    ASSERT_EQ(count, static_cast<int>(pages.size()));
    for (int page = 1; page <= count; ++page) {
        const std::string text = PdfPageText(pdf, page);
        EXPECT_NE(text.find(fmt::format("made-up report, page {} of {}", page, count)),
                  std::string::npos)
            << text;
    }
    EXPECT_NE(PdfPageText(pdf, count).find("Section 40"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Papers, Report, ::testing::Values("a4", "letter"),
                         [](const auto& row) { return std::string(row.param); });

// Filler of every length up to two pages pushes the heading to every place
// on a page; it never ends a page, and its paragraph follows it.
TEST(ReportHeadings, stay_with_the_text_after_them)
{
    const PaperSize paper = *ParsePaper("a4");
    for (int filler = 0; filler < 110; ++filler) {
        std::vector<TextLine> lines;
        for (int i = 0; i < filler; ++i) {
            lines.push_back({TextLine::Kind::Body, fmt::format("line {}", i)});
        }
        lines.push_back({TextLine::Kind::Heading, "Tolerances"});
        lines.push_back({TextLine::Kind::Body, Paragraph(200, 3)});
        const auto pages = TextPages(lines, paper, {});
        bool seen = false;
        for (const Drawing& page : pages) {
            const auto texts = TextsOf(page);
            ASSERT_FALSE(texts.empty());
            EXPECT_FALSE(texts.back()->bold) << "a page ends on a heading after " << filler;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (texts[i]->text == "Tolerances") {
                    seen = true;
                    ASSERT_GE(texts.size(), i + 3) << filler;
                    EXPECT_EQ(Words(texts[i + 1]->text).front(), Words(Paragraph(1, 3)).front());
                }
            }
        }
        EXPECT_TRUE(seen) << filler;
    }
}

TEST(ReportWords, too_long_for_a_line_are_broken_where_the_line_ends)
{
    const PaperSize paper = *ParsePaper("a4");
    std::string path = "/home/builder/antennas";
    while (TextWidthMm(path, kBodyTextMm) < 2.5 * (paper.widthMm - 2.0 * kTextMarginMm)) {
        path += "/wr90-8-slots-10368MHz-é";
    }
    const auto pages = TextPages({{TextLine::Kind::Body, "see " + path}}, paper, {});
    ASSERT_EQ(pages.size(), 1U);
    const auto texts = TextsOf(pages.front());
    ASSERT_GE(texts.size(), 4U); // "see", then the path over three lines or more
    EXPECT_EQ(texts[0]->text, "see");
    std::string joined;
    for (std::size_t i = 1; i < texts.size(); ++i) {
        EXPECT_LE(TextWidthMm(texts[i]->text, kBodyTextMm),
                  paper.widthMm - 2.0 * kTextMarginMm + 1e-9);
        joined += texts[i]->text;
    }
    EXPECT_EQ(joined, path);
}

TEST(ReportFooter, reads_page_one_of_one_without_a_footer_or_lines)
{
    const auto pages = TextPages({}, *ParsePaper("letter"), {});
    ASSERT_EQ(pages.size(), 1U);
    ASSERT_EQ(pages.front().shapes.size(), 1U);
    EXPECT_EQ(std::get<Text>(pages.front().shapes.front().geometry).text, "page 1 of 1");
}

} // namespace
} // namespace pelorin::drawing
