#include "cli/waveguide_list.h"

#include "calc/run_calculate.h"
#include "calc/text_fields.h"

#include <fmt/format.h>

#include <algorithm>

namespace pelorin::cli {

// The calculation, stopped where it needs the frequency: by then it has
// shown the cutoff the window would show.
std::vector<ListedWaveguide> ListedWaveguides()
{
    std::vector<ListedWaveguide> listed;
    for (const design::Waveguide& guide : design::StandardWaveguides()) {
        TextFields fields({"", std::string(guide.wideInches), std::string(guide.narrowInches), ""});
        DesignValues values;
        (void)RunCalculate(fields, values);
        const auto& written = fields.Written();
        const auto cutoff = std::ranges::find(written, ResultField::CutoffFrequency,
                                              [](const auto& result) { return result.first; });
        const double ghz = values.Get(Quantity::CutoffFrequency).value_or(0.0);
        listed.push_back({guide, values.Input(InputField::WideTextbox).value_or(0.0),
                          values.Input(InputField::NarrowTextbox).value_or(0.0), ghz * 1000.0,
                          cutoff == written.end() ? "?" : cutoff->second});
    }
    return listed;
}

std::string WaveguideListText()
{
    std::string text;
    for (const ListedWaveguide& listed : ListedWaveguides()) {
        const design::Waveguide& guide = listed.guide;
        text += fmt::format("{:<7} {} x {} in  cutoff {:<12}  also {}, {}\n", guide.name,
                            guide.wideInches, guide.narrowInches, listed.cutoffText,
                            guide.aliases[0], guide.aliases[1]);
    }
    return text;
}

} // namespace pelorin::cli
