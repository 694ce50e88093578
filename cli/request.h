#pragma once

#include "cli/options.h"
#include "cli/shop_files.h"
#include "drawing/paper.h"
#include "drawing/shop_drawing.h"
#include "run/design_run.h"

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

// An option that has no effect as asked, or a setting not understood: the
// run goes ahead, and says so.
struct OptionWarning {
    std::string_view code;
    std::string text;
};

// Everything asked for, checked: the design run, and the files to write.
struct Request {
    run::Settings run{};
    std::optional<TemplateRequest> shopDrawing{};
    drawing::PaperSize paper{};
    drawing::SlotEnds ends = drawing::SlotEnds::Square;
    // The end plate, whose outside face is the tube's end the drawing
    // measures from; taken as thick as the wall unless given.
    std::optional<double> endPlateMm{};
    bool endPlateAssumed = false;
    // What the sheet states: the machining tolerance, and the walls' metal
    // as the user named it, empty when not given.
    double toleranceMm = drawing::kDefaultToleranceMm;
    std::string metal{};
    bool layoutAsked = false; // an option needs the slots laid out, not the summary alone
    std::vector<OptionWarning> warnings{};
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

// Every file the options ask for, each with the option that names it: for
// the checks made before any work (a clash, the measurement, a folder).
std::vector<OutputFile> OutputFiles(const Options& options, const Request& request);

// Each slot gets its own offset and length: a taper, or the coupling, asked.
bool Designed(const Options& options);
// The slots are to be laid out: the options ask for more than the nine
// figures.
bool WantsLayout(const Options& options);

} // namespace pelorin::cli
