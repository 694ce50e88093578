#include "cli/json_report.h"

#include "calc/error_message.h"
#include "calc/result_text.h"

#include <nlohmann/json.hpp>

namespace pelorin::cli {

std::string JsonReport(const Report& report)
{
    nlohmann::json json;
    json["inputs"] = {{"slots", report.inputs[0]},
                      {"wide_in", report.inputs[1]},
                      {"narrow_in", report.inputs[2]},
                      {"frequency_mhz", report.inputs[3]}};
    if (report.waveguide) {
        json["inputs"]["waveguide"] = *report.waveguide;
    }
    json["results"] = nlohmann::json::array();
    for (const auto& [field, text] : report.fields.Written()) {
        const ResultDescriptor& result = Describe(field);
        const ResultKindDescriptor& kind = Describe(result.kind);
        json["results"].push_back(
            {{"field", result.control},
             {"quantity", Name(result.quantity)},
             {"name", result.plainName},
             {"value", *report.values.Get(result.quantity) * kind.perHeldUnit},
             {"unit", kind.unit},
             {"text", text}});
    }
    json["warnings"] = nlohmann::json::array();
    for (const design::DesignWarning& warning : report.warnings) {
        json["warnings"].push_back(warning.text);
    }
    if (report.failure) {
        json["error"] = {{"kind", Name(report.failure->kind)},
                         {"where", Name(report.failure->where)},
                         {"message", AdviceFor(*report.failure).message}};
    } else {
        json["error"] = nullptr;
    }
    if (report.layout != nullptr) {
        auto& layout = json["layout"];
        layout["slot_length_mm"] = report.layout->slotLengthMm;
        layout["slot_width_mm"] = report.layout->slotWidthMm;
        layout["slot_offset_mm"] = report.layout->slotOffsetMm;
        layout["slots"] = nlohmann::json::array();
        for (const design::SlotPlacement& slot : report.layout->slots) {
            layout["slots"].push_back(
                {{"number", slot.number},
                 {"end_plate_to_center_mm", slot.distanceMm},
                 {"side", slot.side == design::Side::Left ? "left" : "right"}});
        }
    }
    return json.dump(2) + "\n";
}

} // namespace pelorin::cli
