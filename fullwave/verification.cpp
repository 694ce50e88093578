#include "fullwave/verification.h"

#include "analysis/line.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pelorin::fullwave {
namespace {

using nlohmann::json;

constexpr double kHalfPowerDb = -3.0102999566398120; // 10 log10(1/2)

MatchFigure FigureOf(double mhz, double reflection)
{
    return {mhz, analysis::Vswr(reflection), analysis::ReturnLossDb(reflection)};
}

// |S11| at a frequency, interpolated between the two samples around it.
double ReflectionAt(const std::vector<SweepPoint>& sweep, double mhz)
{
    if (mhz <= sweep.front().mhz) {
        return std::abs(sweep.front().s11);
    }
    for (std::size_t i = 1; i < sweep.size(); ++i) {
        if (mhz <= sweep[i].mhz) {
            const double t = (mhz - sweep[i - 1].mhz) / (sweep[i].mhz - sweep[i - 1].mhz);
            return (1 - t) * std::abs(sweep[i - 1].s11) + t * std::abs(sweep[i].s11);
        }
    }
    return std::abs(sweep.back().s11);
}

// Where the VSWR crosses `limit` between samples i and j.
double Crossing(const std::vector<MatchFigure>& m, std::size_t i, std::size_t j, double limit)
{
    const double t = (limit - m[i].vswr) / (m[j].vswr - m[i].vswr);
    return m[i].mhz + t * (m[j].mhz - m[i].mhz);
}

std::optional<FrequencyBand> BandAround(const std::vector<MatchFigure>& m, std::size_t centre,
                                        double limit)
{
    if (!(m[centre].vswr < limit)) {
        return std::nullopt;
    }
    std::size_t low = centre;
    while (low > 0 && m[low - 1].vswr < limit) {
        --low;
    }
    std::size_t high = centre;
    while (high + 1 < m.size() && m[high + 1].vswr < limit) {
        ++high;
    }
    return FrequencyBand{low == 0 ? m.front().mhz : Crossing(m, low - 1, low, limit),
                         high + 1 == m.size() ? m.back().mhz : Crossing(m, high, high + 1, limit),
                         low == 0, high + 1 == m.size()};
}

// The angle, between samples i and j, where the pattern is `db`.
double AngleAt(const EngineResult& r, std::size_t i, std::size_t j, double db)
{
    const double t = (db - r.relativeDb[i]) / (r.relativeDb[j] - r.relativeDb[i]);
    return r.anglesDeg[i] + t * (r.anglesDeg[j] - r.anglesDeg[i]);
}

void AddPattern(const EngineResult& r, Verification& v)
{
    if (r.anglesDeg.size() < 3 || r.anglesDeg.size() != r.relativeDb.size()) {
        return;
    }
    const auto peak = static_cast<std::size_t>(
        std::max_element(r.relativeDb.begin(), r.relativeDb.end()) - r.relativeDb.begin());
    v.peakDeg = r.anglesDeg[peak];
    const double top = r.relativeDb[peak];
    std::size_t left = peak;
    while (left > 0 && r.relativeDb[left] - top > kHalfPowerDb) {
        --left;
    }
    std::size_t right = peak;
    while (right + 1 < r.relativeDb.size() && r.relativeDb[right] - top > kHalfPowerDb) {
        ++right;
    }
    if (r.relativeDb[left] - top <= kHalfPowerDb && r.relativeDb[right] - top <= kHalfPowerDb) {
        v.beamwidthDeg = AngleAt(r, right - 1, right, top + kHalfPowerDb) -
                         AngleAt(r, left + 1, left, top + kHalfPowerDb);
    }
    // The main lobe ends at the first minimum on each side.
    std::size_t lo = peak;
    while (lo > 0 && r.relativeDb[lo - 1] <= r.relativeDb[lo]) {
        --lo;
    }
    std::size_t hi = peak;
    while (hi + 1 < r.relativeDb.size() && r.relativeDb[hi + 1] <= r.relativeDb[hi]) {
        ++hi;
    }
    std::optional<double> sidelobe;
    for (std::size_t i = 0; i < r.relativeDb.size(); ++i) {
        if ((i < lo && lo > 0) || (i > hi && hi + 1 < r.relativeDb.size())) {
            sidelobe = std::max(sidelobe.value_or(-1e300), r.relativeDb[i] - top);
        }
    }
    v.highestSidelobeDb = sidelobe;
}

} // namespace

std::expected<EngineResult, std::string> ParseEngineResult(std::string_view text)
{
    try {
        const json j = json::parse(text);
        EngineResult r;
        r.mesh = j.at("mesh").at("name");
        r.cells = j.at("mesh").at("cells");
        for (const json& point : j.at("sweep")) {
            r.sweep.push_back({point.at("mhz"), {point.at("s11_re"), point.at("s11_im")}});
        }
        if (const json& pattern = j.value("pattern", json()); pattern.is_object()) {
            r.anglesDeg = pattern.at("angles_deg").get<std::vector<double>>();
            r.relativeDb = pattern.at("relative_db").get<std::vector<double>>();
        }
        if (j.contains("directivity_dbi") && j["directivity_dbi"].is_number()) {
            r.directivityDbi = j["directivity_dbi"].get<double>();
        }
        for (const json& slot : j.value("slot_voltages", json::array())) {
            r.slotVoltages.push_back(
                {slot.at("number"), slot.at("magnitude"), slot.at("phase_deg")});
        }
        r.seconds = j.value("seconds", 0.0);
        r.timesteps = j.value("timesteps", 0LL);
        if (j.contains("energy_decay_db") && j["energy_decay_db"].is_number()) {
            r.energyDecayDb = j["energy_decay_db"].get<double>();
        }
        r.statement = j.value("model", j.value("statement", std::string()));
        if (j.contains("port_check") && j["port_check"].is_object()) {
            const json& check = j["port_check"];
            r.portCheckPassed = check.value("passed", false);
            r.portCheckSummary =
                check.contains("summary") ? check["summary"].get<std::string>()
                : check.value("kind", std::string()) == "solid"
                    ? fmt::format("a solid wall reflects within {:.4f} of everything (limit {})",
                                  check.value("worst_deviation", 1.0), check.value("limit", 0.005))
                    : fmt::format(
                          "a guide into the absorber reflects at most {:.1f} dB (limit {} dB)",
                          check.value("worst_db", 0.0), check.value("limit_db", -35.0));
        }
        if (r.sweep.size() < 2) {
            return std::unexpected(std::string("the engine's result has no frequency sweep"));
        }
        return r;
    } catch (const json::exception& error) {
        return std::unexpected(std::string("the engine's result cannot be read: ") + error.what());
    }
}

std::string EngineResultJson(const EngineResult& r)
{
    json sweep = json::array();
    for (const SweepPoint& p : r.sweep) {
        sweep.push_back({{"mhz", p.mhz}, {"s11_re", p.s11.real()}, {"s11_im", p.s11.imag()}});
    }
    json voltages = json::array();
    for (const SlotVoltage& v : r.slotVoltages) {
        voltages.push_back(
            {{"number", v.number}, {"magnitude", v.magnitude}, {"phase_deg", v.phaseDeg}});
    }
    json j = {{"schema", 1},
              {"mesh", {{"name", r.mesh}, {"cells", r.cells}}},
              {"sweep", sweep},
              {"pattern", {{"angles_deg", r.anglesDeg}, {"relative_db", r.relativeDb}}},
              {"directivity_dbi", r.directivityDbi ? json(*r.directivityDbi) : json(nullptr)},
              {"slot_voltages", voltages},
              {"seconds", r.seconds},
              {"timesteps", r.timesteps},
              {"energy_decay_db", r.energyDecayDb ? json(*r.energyDecayDb) : json(nullptr)},
              {"model", r.statement}};
    if (r.portCheckPassed) {
        j["port_check"] = {{"passed", *r.portCheckPassed}, {"summary", r.portCheckSummary}};
    }
    return j.dump(1) + "\n";
}

Verification Verify(const EngineResult& r, double designMHz)
{
    Verification v;
    for (const SweepPoint& p : r.sweep) {
        v.match.push_back(FigureOf(p.mhz, std::abs(p.s11)));
    }
    const auto best =
        static_cast<std::size_t>(std::min_element(v.match.begin(), v.match.end(),
                                                  [](const MatchFigure& a, const MatchFigure& b) {
                                                      return a.vswr < b.vswr;
                                                  }) -
                                 v.match.begin());
    v.best = v.match[best];
    v.atDesign = FigureOf(designMHz, ReflectionAt(r.sweep, designMHz));
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < v.match.size(); ++i) {
        if (std::fabs(v.match[i].mhz - designMHz) < std::fabs(v.match[nearest].mhz - designMHz)) {
            nearest = i;
        }
    }
    v.vswrBelow2 = BandAround(v.match, v.match[nearest].vswr < 2.0 ? nearest : best, 2.0);
    AddPattern(r, v);
    v.directivityDbi = r.directivityDbi;
    v.slotVoltages = r.slotVoltages;
    return v;
}

} // namespace pelorin::fullwave
