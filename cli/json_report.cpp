#include "cli/json_report.h"

#include "calc/result_text.h"
#include "cli/version.h"
#include "cli/waveguide_list.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace pelorin::cli {
namespace {

using nlohmann::json;

// Invalid UTF-8 from the arguments is replaced, never a reason to fail.
std::string Text(const json& object)
{
    return object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

json Start()
{
    return {{"schema", kJsonSchema},
            {"program", std::string(kProgramName) + " " + std::string(kProgramVersion)}};
}

json Number(const std::optional<double>& value)
{
    return value ? json(*value) : json(nullptr);
}

json Inputs(const Report& report)
{
    const auto input = [&](InputField field, const char* unit) {
        const auto i = static_cast<std::size_t>(field);
        return json{{"typed", report.typed.at(i)}, {unit, Number(report.values.Input(field))}};
    };
    return {{"slots", input(InputField::SlotsTextbox, "value")},
            {"wide", input(InputField::WideTextbox, "value_in")},
            {"narrow", input(InputField::NarrowTextbox, "value_in")},
            {"frequency", input(InputField::FreqTextbox, "value_mhz")},
            {"waveguide", report.waveguide ? json(*report.waveguide) : json(nullptr)}};
}

std::string Lowercase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

json Results(const Report& report)
{
    json results = json::array();
    for (const auto& [field, text] : report.fields.Written()) {
        const ResultDescriptor& result = Describe(field);
        const ResultKindDescriptor& kind = Describe(result.kind);
        results.push_back({{"key", result.key},
                           {"name", result.plainName},
                           {"field", result.control},
                           {"quantity", Name(result.quantity)},
                           {"value_" + Lowercase(kind.unit),
                            *report.values.Get(result.quantity) * kind.perHeldUnit},
                           {"text", text}});
    }
    return results;
}

json Warnings(const Report& report)
{
    json warnings = json::array();
    for (const design::DesignWarning& warning : report.warnings) {
        warnings.push_back({{"code", warning.code}, {"message", warning.text}});
    }
    return warnings;
}

json Failure(const Report& report)
{
    if (!report.failure) {
        return nullptr;
    }
    return {{"kind", report.failure->kind},
            {"where", report.failure->where},
            {"field", report.failure->field},
            {"message", report.failure->message}};
}

json Layout(const design::Layout& layout)
{
    json slots = json::array();
    for (const design::SlotPlacement& slot : layout.slots) {
        slots.push_back({{"number", slot.number},
                         {"end_plate_to_center_mm", slot.distanceMm},
                         {"side", slot.side == design::Side::Left ? "left" : "right"}});
    }
    return {{"slot_length_mm", layout.slotLengthMm},
            {"slot_width_mm", layout.slotWidthMm},
            {"slot_offset_mm", layout.slotOffsetMm},
            {"slots", slots}};
}

} // namespace

std::string JsonReport(const Report& report)
{
    json object = Start();
    object["inputs"] = Inputs(report);
    object["results"] = Results(report);
    object["warnings"] = Warnings(report);
    object["error"] = Failure(report);
    if (report.layout != nullptr) {
        object["layout"] = Layout(*report.layout);
    }
    return Text(object);
}

std::string JsonWaveguideList()
{
    json guides = json::array();
    for (const ListedWaveguide& listed : ListedWaveguides()) {
        guides.push_back({{"name", listed.guide.name},
                          {"aliases", {listed.guide.aliases[0], listed.guide.aliases[1]}},
                          {"wide_in", listed.wideInches},
                          {"narrow_in", listed.narrowInches},
                          {"outside_wide_in", listed.guide.outsideWideInches},
                          {"outside_narrow_in", listed.guide.outsideNarrowInches},
                          {"cutoff_mhz", listed.cutoffMHz},
                          {"cutoff_text", listed.cutoffText}});
    }
    json object = Start();
    object["waveguides"] = guides;
    return Text(object);
}

} // namespace pelorin::cli
