#pragma once

// What the drawing tests share: a made-up design small enough to reason
// about, a scratch folder per test, and running the tools a user would read
// the files with.

#include "drawing/shop_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace pelorin::drawing::testing {

struct MadeUpDesign {
    int slots = 10;
    double spacingMm = 19.88;
    SlotEnds ends = SlotEnds::Square;
    bool outside = true;

    friend void PrintTo(const MadeUpDesign& d, std::ostream* out)
    {
        *out << d.slots << " slots " << d.spacingMm << " mm apart, "
             << (d.ends == SlotEnds::Round ? "round" : "square") << " ends"
             << (d.outside ? "" : ", no wall");
    }
};

// An end plate distance of 9.94 mm and slots alternating left and right of
// the centreline, first on the left, 2.50 mm off it.
inline ShopDrawingInput InputFor(const MadeUpDesign& design)
{
    ShopDrawingInput input;
    input.slotLengthMm = 14.47;
    input.slotWidthMm = 1.99;
    input.ends = design.ends;
    input.insideWidthMm = 22.86;
    if (design.outside) {
        input.outsideWidthMm = 25.40;
    }
    for (int i = 0; i < design.slots; ++i) {
        input.slots.push_back(SlotMark{i + 1, 9.94 + i * design.spacingMm,
                                       i % 2 == 0 ? SlotSide::Left : SlotSide::Right, 2.50});
    }
    input.titleLines = {"Test array", "made-up inputs", "Pelorin test, 2025-01-01"};
    return input;
}

inline ShopDrawing ShopFor(const MadeUpDesign& design)
{
    auto shop = BuildShopDrawing(InputFor(design));
    if (!shop) {
        ADD_FAILURE() << shop.error();
        return {};
    }
    return *shop;
}

// A fresh folder per test, gone afterwards.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        folder_ = std::filesystem::temp_directory_path() /
                  ("pelorin-drawing-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Save(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder_;
};

struct Run {
    int status;
    std::string output;
};

// Runs a shell command and collects what it prints.
inline Run RunCommand(const std::string& command)
{
    Run run{-1, {}};
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"),
                                               &::pclose);
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        run.output.append(buffer.data(), n);
    }
    run.status = ::pclose(pipe.release());
    return run;
}

inline std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The number of pages pdfinfo counts, or -1.
inline int PdfPageCount(const std::string& pdf)
{
    const Run run = RunCommand(std::string(PDFINFO) + " " + Quoted(pdf));
    const std::string key = "Pages:";
    const std::size_t at = run.output.find(key);
    if (run.status != 0 || at == std::string::npos) {
        ADD_FAILURE() << run.output;
        return -1;
    }
    return std::stoi(run.output.substr(at + key.size()));
}

// What pdftotext reads off one page (from 1), in reading order.
inline std::string PdfPageText(const std::string& pdf, int page)
{
    const std::string number = std::to_string(page);
    const Run run = RunCommand(std::string(PDFTOTEXT) + " -f " + number + " -l " + number + " " +
                               Quoted(pdf) + " -");
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

} // namespace pelorin::drawing::testing
