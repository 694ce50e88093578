#pragma once

#include "analysis/analysis.h"
#include "cli/options.h"
#include "cli/shop_files.h"
#include "design/waveguides.h"
#include "drawing/paper.h"
#include "drawing/shop_drawing.h"
#include "fullwave/job.h"

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::cli {

// A file to write, and how.
struct TemplateRequest {
    std::string path;
    std::string option; // the option that named it, for messages
    TemplateFormat format;
};

// Everything asked for, checked: the four input texts to calculate with,
// the guide they came from, and the files to write.
struct Request {
    std::array<std::string, 4> texts{}; // in the order of InputField
    std::optional<design::Waveguide> waveguide{};
    std::optional<TemplateRequest> shopDrawing{};
    drawing::PaperSize paper{};
    std::optional<double> wallMm{};
    drawing::SlotEnds ends = drawing::SlotEnds::Square;
    std::optional<analysis::AnalysisOptions> analysis{};
    // The full-wave check.
    bool verify = false;
    bool tune = false;
    fullwave::Mesh mesh = fullwave::Mesh::Normal;
    int threads = 1;
    std::optional<double> slotLengthMm{}; // given with --slot-length
    bool tunedLength = false;             // --slot-length tuned

    std::optional<std::string> WaveguideName() const
    {
        return waveguide ? std::optional(std::string(waveguide->name)) : std::nullopt;
    }
};

// The options as a request, every usage rule checked before anything is
// calculated or printed, so that the same mistake always gets the same
// answer: the problem in words otherwise.
std::expected<Request, std::string> RequestFrom(const Options& options);

// A file the options ask for, and the option that names it.
struct OutputFile {
    std::string path;
    std::string option;
};

// Every file the options ask for, in the order they are written.
std::vector<OutputFile> OutputFiles(const Options& options, const Request& request);

// What the options ask for beyond the nine figures.
bool WantsLayout(const Options& options);

} // namespace pelorin::cli
