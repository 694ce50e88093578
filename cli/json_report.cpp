#include "cli/json_report.h"

#include "analysis/line.h"

#include "calc/design.h"
#include "calc/enum_table.h"
#include "cli/layout_text.h"
#include "cli/taper_text.h"
#include "cli/wording.h"
#include "fullwave/mesh_error.h"

#include "analysis/statements.h"
#include "calc/result_text.h"
#include "calc/words.h"
#include "cli/version.h"
#include "cli/waveguide_list.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <complex>
#include <numbers>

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

json Results(const Report& report)
{
    json results = json::array();
    for (const auto& [field, text] : report.fields.Written()) {
        const ResultDescriptor& result = Describe(field);
        const ResultKindDescriptor& kind = Describe(result.kind);
        results.push_back(
            {{"key", result.key},
             {"name", SummaryName(field, report.designed != nullptr && report.designed->synthesis)},
             {"field", result.control},
             {"quantity", Name(result.quantity)},
             {"value_" + Lowercased(kind.unit),
              *report.values.Get(result.quantity) * kind.perHeldUnit},
             {"text", text}});
    }
    return results;
}

json Warnings(const Report& report)
{
    json warnings = json::array();
    for (const design::DesignWarning& warning : report.warnings) {
        warnings.push_back(
            {{"code", design::Code(warning.kind)}, {"message", WarningText(warning)}});
    }
    for (const OptionWarning& warning : report.optionWarnings) {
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

// Why a fit is not trusted, as a stable code.
struct FitDoubtCode {
    analysis::FitDoubt doubt;
    std::string_view code;
};
constexpr std::array<FitDoubtCode, kCountOf<analysis::FitDoubt>> kFitDoubtCodes{{
    {analysis::FitDoubt::None, "none"},
    {analysis::FitDoubt::FarFromDesign, "far_from_design"},
    {analysis::FitDoubt::Flat, "flat"},
    {analysis::FitDoubt::AtSearchLimit, "at_search_limit"},
    {analysis::FitDoubt::Rival, "rival_length"},
    {analysis::FitDoubt::Loose, "loose"},
    {analysis::FitDoubt::PoorFit, "poor_fit"},
}};
static_assert(CoversEveryValueInOrder(kFitDoubtCodes, &FitDoubtCode::doubt));

std::string_view FitDoubtName(analysis::FitDoubt doubt)
{
    return RowFor(kFitDoubtCodes, doubt).code;
}

json Optional(const std::optional<double>& value)
{
    return value ? json(*value) : json(nullptr);
}

json Layout(const design::Layout& layout, const SlotLengths& lengths)
{
    // Every length in both units, as the cutting list gives them.
    const auto inches = [](double mm) { return mm / MmPerInch; };
    const auto known = [](const std::optional<double>& mm, double perUnit) {
        return mm ? json(*mm / perUnit) : json(nullptr);
    };
    // Slots that differ each carry their own offset and length; alike ones
    // share the layout's.
    const bool alike = design::EverySlotAlike(layout);
    json slots = json::array();
    for (const design::SlotPlacement& slot : layout.slots) {
        slots.push_back({{"number", slot.number},
                         {"end_plate_to_center_mm", slot.distanceMm},
                         {"end_plate_to_center_in", inches(slot.distanceMm)},
                         {"side", slot.side == design::Side::Left ? "left" : "right"}});
        if (!alike) {
            slots.back()["offset_mm"] = slot.offsetMm;
            slots.back()["offset_in"] = inches(slot.offsetMm);
            slots.back()["length_mm"] = slot.lengthMm;
            slots.back()["length_in"] = inches(slot.lengthMm);
        }
        if (lengths.endPlateMm) {
            const double fromEnd = slot.distanceMm + *lengths.endPlateMm;
            slots.back()["tube_end_to_center_mm"] = fromEnd;
            slots.back()["tube_end_to_center_in"] = inches(fromEnd);
        }
    }
    // What is cut, whether the slots are alike or each has its own.
    const auto [shortest, longest] = design::SlotLengthRange(layout);
    const auto [least, greatest] = design::SlotOffsetRange(layout);
    return {{"slot_length_mm", layout.slotLengthMm},
            {"slot_length_in", inches(layout.slotLengthMm)},
            {"slot_length_cut", lengths.cut},
            {"slot_length_cut_reason", lengths.cutReason},
            {"slot_length_cut_with_coupling", lengths.cutWithCoupling},
            {"cut_vswr", Optional(lengths.cutVswr)},
            {"shortest_slot_cut_mm", shortest},
            {"shortest_slot_cut_in", inches(shortest)},
            {"longest_slot_cut_mm", longest},
            {"longest_slot_cut_in", inches(longest)},
            {"least_offset_cut_mm", least},
            {"least_offset_cut_in", inches(least)},
            {"greatest_offset_cut_mm", greatest},
            {"greatest_offset_cut_in", inches(greatest)},
            {"half_wavelength_mm", lengths.halfWavelengthMm},
            {"resonant_length_mm", known(lengths.resonantMm, 1.0)},
            {"slot_width_mm", layout.slotWidthMm},
            {"slot_width_in", inches(layout.slotWidthMm)},
            {"slot_offset_mm", layout.slotOffsetMm},
            {"slot_offset_in", inches(layout.slotOffsetMm)},
            {"slot_ends", lengths.ends},
            {"wall_mm", known(lengths.wallMm, 1.0)},
            {"wall_in", known(lengths.wallMm, MmPerInch)},
            {"outside_width_mm", known(lengths.outsideWidthMm, 1.0)},
            {"outside_width_in", known(lengths.outsideWidthMm, MmPerInch)},
            {"end_plate_mm", known(lengths.endPlateMm, 1.0)},
            {"end_plate_in", known(lengths.endPlateMm, MmPerInch)},
            {"slots", slots}};
}

json BandJson(const std::optional<analysis::Band>& band)
{
    if (!band) {
        return nullptr;
    }
    // An edge the search ran out at is no crossing: say so beside it.
    return {{"low_mhz", band->low.mhz},
            {"high_mhz", band->high.mhz},
            {"low_at_search_limit", band->low.atSearchLimit},
            {"high_at_search_limit", band->high.atSearchLimit}};
}

json MatchJson(const analysis::MatchPoint& m)
{
    return {{"mhz", m.mhz}, {"vswr", m.vswr}, {"return_loss_db", m.returnLossDb}};
}

// The design frequency's point, saying where a figure is only the limit the
// model holds it to: a near-perfect match has an unbounded return loss.
json DesignPointJson(const analysis::MatchPoint& m)
{
    json point = MatchJson(m);
    point["at_limit"] =
        m.returnLossDb >= analysis::kHighestReturnLossDb || m.vswr >= analysis::kHighestVswr;
    return point;
}

json MatchJson(const std::vector<analysis::MatchPoint>& points)
{
    json match = json::array();
    for (const analysis::MatchPoint& point : points) {
        match.push_back(MatchJson(point));
    }
    return match;
}

json PatternJson(const analysis::PatternFigures& p)
{
    json grating = json::array();
    for (const analysis::GratingLobe& lobe : p.gratingLobes) {
        grating.push_back({{"deg", lobe.deg}, {"relative_db", lobe.relativeDb}});
    }
    return {{"peak_deg", p.peakDeg},
            {"beamwidth_deg", Optional(p.beamwidthDeg)},
            {"half_power_low_deg", Optional(p.halfPowerLowDeg)},
            {"half_power_high_deg", Optional(p.halfPowerHighDeg)},
            {"highest_sidelobe_db", Optional(p.highestSidelobeDb)},
            {"grating_lobes", grating},
            {"angles_deg", p.anglesDeg},
            {"relative_db", p.relativeDb}};
}

// In (-180, 180], and never -0.
double PhaseDeg(std::complex<double> v)
{
    const double deg = std::arg(v) * 180.0 / std::numbers::pi + 0.0;
    return deg <= -180.0 ? 180.0 : deg;
}

// Two voltages at each slot, relative to the slot nearest the generator:
// the line's (the TE10 mode's, so 1 at every slot of a designed array, its
// phase alternating with the slot's side) and the slot's own, what it
// radiates with (its field's moment, or its admittance times the line
// voltage over its coupling to the guide, the side's sign in), which the
// pattern and the taper's voltage_designed see. `voltage_magnitude` and
// `voltage_phase_deg` are the line's, kept for callers that read them.
json SlotsJson(const analysis::Analysis& a)
{
    const bool radiates = a.excitations.size() == a.slots.size() && !a.excitations.empty() &&
                          std::abs(a.excitations.back()) > 0.0;
    json slots = json::array();
    for (std::size_t n = 0; n < a.slots.size(); ++n) {
        const analysis::SlotFigures& slot = a.slots[n];
        json entry = {{"number", slot.number},
                      {"voltage_magnitude", slot.voltageMagnitude},
                      {"voltage_phase_deg", slot.voltagePhaseDeg},
                      {"line_voltage_magnitude", slot.voltageMagnitude},
                      {"line_voltage_phase_deg", slot.voltagePhaseDeg},
                      {"slot_voltage_magnitude", nullptr},
                      {"slot_voltage_phase_deg", nullptr},
                      {"conductance", slot.conductance}};
        if (radiates) {
            const std::complex<double> v = a.excitations[n] / a.excitations.back();
            entry["slot_voltage_magnitude"] = std::abs(v);
            entry["slot_voltage_phase_deg"] = PhaseDeg(v);
        }
        slots.push_back(entry);
    }
    return slots;
}

// A full-wave run probes each slot's own voltage, and gives no conductance.
json FullWaveSlotsJson(const std::vector<analysis::SlotFigures>& figures)
{
    json slots = json::array();
    for (const analysis::SlotFigures& slot : figures) {
        slots.push_back({{"number", slot.number},
                         {"voltage_magnitude", slot.voltageMagnitude},
                         {"voltage_phase_deg", slot.voltagePhaseDeg},
                         {"slot_voltage_magnitude", slot.voltageMagnitude},
                         {"slot_voltage_phase_deg", slot.voltagePhaseDeg}});
    }
    return slots;
}

// The predicted cut across the guide, all round the tube; null without the
// tube's wall.
json PredictedTubeCutJson(const analysis::Analysis& a)
{
    if (!a.tubeCut) {
        return nullptr;
    }
    const analysis::TubeCutFigures& t = *a.tubeCut;
    return {{"along_deg", t.alongDeg},
            {"plane_deg", a.tubePlaneDeg},
            {"slot_offset_mm", a.tubeOffsetMm},
            {"peak_deg", t.peakDeg},
            {"front_to_back_db", t.frontToBackDb},
            {"ripple_db", t.rippleDb},
            {"at_plus_90_db", t.at90Db},
            {"at_minus_90_db", t.atMinus90Db},
            {"angles_deg", t.anglesDeg},
            {"relative_db", t.relativeDb}};
}

json Prediction(const analysis::Analysis& a)
{
    const analysis::ToleranceFigures& t = a.tolerance;
    json statements = json::array();
    for (const std::string& statement : a.statements) {
        statements.push_back(statement);
    }
    return {
        {"design", DesignPointJson(a.design)},
        {"match", MatchJson(a.sweep.points)},
        {"skipped_mhz", a.sweep.skippedMHz},
        {"bandwidth",
         {{"vswr_below_2", BandJson(a.vswrBelow2)}, {"vswr_below_1_5", BandJson(a.vswrBelow1_5)}}},
        {"pattern", PatternJson(a.pattern)},
        {"directivity_dbi", Optional(a.directivityDbi)},
        {"directivity_ground_plane_dbi", Optional(a.directivityGroundPlaneDbi)},
        {"directivity_model", a.tubeCut ? "round the tube" : "ground plane"},
        {"tube_cut", PredictedTubeCutJson(a)},
        {"gain", a.gain ? json{{"gain_dbi", a.gain->gainDbi},
                               {"mismatch_loss_db", a.gain->mismatchLossDb},
                               {"wall_loss_db", a.gain->wallLossDb},
                               {"conductivity_s_per_m", a.gain->conductivitySPerM},
                               {"attenuation_db_per_m", a.gain->attenuationDbPerM}}
                        : json(nullptr)},
        {"slots", SlotsJson(a)},
        {"tolerance",
         {{"mm", t.toleranceMm},
          {"runs", t.runs},
          {"seed", t.seed},
          {"vswr_median", t.vswrMedian},
          {"vswr_95th", t.vswr95th},
          {"vswr_worst", t.vswrWorst},
          {"offset_error_to_vswr_1_5_mm",
           {{"inwards", Optional(t.offsetErrorInwardsMm)},
            {"outwards", Optional(t.offsetErrorOutwardsMm)}}}}},
        {"statements", statements}};
}

// Whether the taper's own array factor reaches the level asked, and if not
// which taper does; null for a uniform one, which asks none.
json DesignLevelJson(const taper::Taper& taper, std::size_t slots)
{
    if (taper.kind == taper::Kind::Uniform || slots == 0) {
        return nullptr;
    }
    const taper::DesignLevelCheck check = taper::CheckDesignLevel(taper, static_cast<int>(slots));
    return {
        {"model", std::string(kTaperArrayFactorModel)},
        {"highest_sidelobe_db", Optional(check.highestSidelobeDb)},
        {"reaches_design", check.shortDb == 0.0},
        {"short_of_design_db", check.shortDb},
        {"reached_by", check.reachedBy ? json(taper::Written(*check.reachedBy)) : json(nullptr)},
        {"reached_by_description",
         check.reachedBy ? json(taper::Describe(*check.reachedBy)) : json(nullptr)},
        {"reached_by_highest_sidelobe_db", Optional(check.reachedByDb)}};
}

// The taper asked and Elliott's design of it, slot by slot.
json TaperJson(const run::Outcome& outcome, const taper::Taper& taper)
{
    const synthesis::Design& d = *outcome.synthesis;
    json slots = json::array();
    for (std::size_t n = 0; n < d.slots.size(); ++n) {
        const synthesis::DesignedSlot& s = d.slots[n];
        slots.push_back({{"number", n + 1},
                         {"voltage_asked", outcome.askedVoltages[n]},
                         {"voltage_designed", std::abs(s.voltage)},
                         {"voltage_phase_deg", std::arg(s.voltage) * 180.0 / std::numbers::pi},
                         {"active_conductance", s.activeAdmittance.real()},
                         {"active_susceptance", s.activeAdmittance.imag()}});
    }
    const taper::KindWords& kind = taper::Words(taper.kind);
    return {{"kind", kind.name},
            {"description", taper::Describe(taper)},
            {"sidelobe_db", kind.level ? json(taper.sidelobeDb) : json(nullptr)},
            {"nbar", kind.nbar ? json(taper.nbar) : json(nullptr)},
            {"design_level", DesignLevelJson(taper, outcome.askedVoltages.size())},
            {"coupling", d.coupled},
            {"passes", d.passes},
            {"settled_to_mm", synthesis::kSettledMm},
            {"active_admittance_sum", d.admittanceSum},
            {"statement", d.statement},
            {"slots", slots}};
}

// The full-wave cut across the guide, all round the tube; null without one.
json TubeCutJson(const std::optional<fullwave::TubeFigures>& tube)
{
    if (!tube) {
        return nullptr;
    }
    return {{"peak_deg", tube->peakDeg},
            {"front_to_back_db", tube->frontToBackDb},
            {"ripple_db", tube->rippleDb},
            {"angles_deg", tube->anglesDeg},
            {"relative_db", tube->relativeDb}};
}

json VerificationFigures(const fullwave::Verification& v, const fullwave::EngineResult& r)
{
    return {{"engine", r.engine},
            {"mesh", r.mesh},
            {"cells", r.cells},
            {"seconds", r.seconds},
            {"model", r.statement},
            {"design", MatchJson(v.atDesign)},
            {"best_match", MatchJson(v.best)},
            {"match", MatchJson(v.match)},
            {"bandwidth", {{"vswr_below_2", BandJson(v.vswrBelow2)}}},
            {"pattern", PatternJson(v.pattern)},
            {"tube_cut", TubeCutJson(v.tube)},
            {"directivity_dbi", Optional(v.directivityDbi)},
            {"slots", FullWaveSlotsJson(v.slots)}};
}

// How far a mesh stands from converged, in per cent and in mm of a slot
// `lengthMm` long.
void AddMeshError(json& object, const std::string& mesh, double lengthMm)
{
    if (const auto known = fullwave::MeshNamed(mesh)) {
        object["mesh_error_percent"] = 100.0 * fullwave::LengthShareOf(*known);
        object["mesh_error_mm"] = lengthMm * fullwave::LengthShareOf(*known);
    }
}

json VerificationJson(const fullwave::Verification& v, const fullwave::EngineResult& r,
                      double slotLengthMm)
{
    json object = VerificationFigures(v, r);
    AddMeshError(object, r.mesh, slotLengthMm);
    if (const auto mesh = fullwave::MeshNamed(r.mesh)) {
        std::optional<analysis::Band> band = v.vswrBelow2;
        if (band) {
            band->low.mhz = fullwave::ConvergedMHz(band->low.mhz, *mesh);
            band->high.mhz = fullwave::ConvergedMHz(band->high.mhz, *mesh);
        }
        object["converged_estimate"] = {
            {"design_vswr", Optional(fullwave::ConvergedVswrAt(v.match, *mesh, v.atDesign.mhz))},
            {"bandwidth", {{"vswr_below_2", BandJson(band)}}}};
    }
    return object;
}

// Each run of a designed array's tune: what it found, and what it ran.
json DesignTuneRunsJson(const run::DesignTuning& tuning)
{
    json runs = json::array();
    for (std::size_t i = 0; i < tuning.runs.size(); ++i) {
        const run::DesignTuneRun& r = tuning.runs[i];
        json slots = json::array();
        for (const synthesis::DesignedSlot& s : r.design.slots) {
            slots.push_back({{"offset_mm", s.offsetMm}, {"length_mm", s.lengthMm}});
        }
        runs.push_back({{"run", i + 1},
                        {"vswr", r.vswr},
                        {"voltages_sidelobe_db", Optional(r.sidelobeDb)},
                        {"far_field_sidelobe_db", Optional(r.farFieldSidelobeDb)},
                        {"worst_voltage_error_percent", 100.0 * r.worstVoltageShare},
                        {"worst_phase_error_deg", r.worstPhaseDeg},
                        {"settled", r.settled},
                        {"slots_on_mesh", slots}});
    }
    return runs;
}

json FullWaveJson(const FullWaveReport& r)
{
    const fullwave::Tuning* tuning = r.tuning;
    const run::DesignTuning* designTuning = r.designTuning;
    json object = {{"slot_length_mm", r.slotLengthMm},
                   {"slot_length_source", r.slotLengthReason},
                   {"port_checks", r.portChecks}};
    if (r.verification != nullptr && r.result != nullptr) {
        object["verify"] = VerificationJson(*r.verification, *r.result, r.slotLengthMm);
    }
    if (tuning != nullptr) {
        object["tune"] = {
            {"length_mm", tuning->lengthMm},
            {"fraction_of_wavelength", tuning->fractionOfWavelength},
            {"simulations", tuning->simulations},
            {"at_search_limit", tuning->atLimit},
            {"mesh_length_mm", tuning->meshLengthMm},
            {"mesh_error_percent", 100.0 * tuning->meshErrorShare},
            {"mesh_error_mm", tuning->lengthMm * tuning->meshErrorShare},
            {"design", MatchJson(tuning->verification.atDesign)},
            {"bandwidth", {{"vswr_below_2", BandJson(tuning->verification.vswrBelow2)}}}};
    }
    if (designTuning != nullptr) {
        object["tune"]["runs"] = DesignTuneRunsJson(*designTuning);
        object["tune"]["cut_run"] = designTuning->best + 1;
        object["tune"]["settled"] = designTuning->runs[designTuning->best].settled;
        object["tune"]["aim_deeper_db"] = designTuning->aimDeeperDb;
        object["tune"]["aimed_voltages"] = designTuning->aimedVoltages;
    }
    return object;
}

} // namespace

std::string JsonReport(const Report& report)
{
    json object = Start();
    object["inputs"] = Inputs(report);
    object["results"] = Results(report);
    object["warnings"] = Warnings(report);
    object["error"] = Failure(report);
    if (const run::Measurement* m = report.measurement) {
        json measured = {
            {"design", m->trace.coversDesign ? MatchJson(m->trace.atDesign) : json(nullptr)},
            {"best", MatchJson(m->trace.best)},
            {"bandwidth", {{"vswr_below_2", BandJson(m->trace.vswrBelow2)}}}};
        if (m->fit) {
            measured["fit"] = {{"acts_as_length_mm", m->fit->lengthMm},
                               {"rms_residual", m->fit->rmsResidual},
                               {"points", m->fit->pointsUsed},
                               {"at_search_limit", m->fit->atSearchLimit},
                               {"crosses_resonance", m->fit->crossesResonance},
                               {"trusted", m->fit->Trusted()},
                               {"doubt", FitDoubtName(m->fit->doubt)},
                               {"rival_length_mm", Optional(m->fit->rivalMm)},
                               {"loose_mm", m->fit->looseMm},
                               {"advised_cut_mm", Optional(m->adviseCutMm)}};
        }
        object["measured"] = measured;
    }
    if (report.layout != nullptr) {
        object["layout"] = Layout(*report.layout, report.slotLengths);
    }
    if (report.designed != nullptr && report.designed->synthesis) {
        object["taper"] = TaperJson(*report.designed, report.taper);
    }
    if (report.analysis != nullptr) {
        object["analysis"] = Prediction(*report.analysis);
        if (const auto& lobes = report.analysis->tolerance.sidelobes) {
            object["analysis"]["tolerance"]["sidelobes"] = {
                {"runs", lobes->runs},
                {"median_db", lobes->medianDb},
                {"percentile_95_db", lobes->percentile95Db}};
        }
        if (const auto& s = report.analysis->systematic) {
            object["analysis"]["systematic_vswr"] = {
                {"tolerance_mm", s->toleranceMm},
                {"printed_large_0_5_percent", s->printedLargeHalfPercent},
                {"printed_small_0_5_percent", s->printedSmallHalfPercent},
                {"printed_large_1_percent", s->printedLargeOnePercent},
                {"printed_small_1_percent", s->printedSmallOnePercent},
                {"cut_longer_by_tolerance", s->cutLongerByTolerance},
                {"cut_shorter_by_tolerance", s->cutShorterByTolerance},
                {"shifted_by_tolerance", s->shiftedByTolerance},
                {"length_error_to_vswr_1_5_mm",
                 {{"shorter", Optional(s->lengthErrorShorterMm)},
                  {"longer", Optional(s->lengthErrorLongerMm)}}}};
        }
        if (const auto& l = report.lengthComparison) {
            object["analysis"]["slot_lengths"] = {{"cut_mm", l->cutMm},
                                                  {"cut_vswr", l->cutVswr},
                                                  {"resonant_mm", l->resonantMm},
                                                  {"resonant_vswr", l->resonantVswr}};
        }
    }
    if (report.fullwave) {
        object["fullwave"] = FullWaveJson(*report.fullwave);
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
