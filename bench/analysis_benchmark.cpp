#include "analysis/analysis.h"
#include "analysis/directivity.h"
#include "analysis/guide.h"
#include "design_chain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace pelorin;
using namespace pelorin::analysis;

// Through the design chain, as --analyse gets its model.
ArrayModel Wr90(int slots)
{
    const auto model = analysis::testing::ModelFor({std::to_string(slots), "0.9", "0.4", "10368"});
    if (!model) {
        std::abort();
    }
    return *model;
}

// Everything --analyse computes: 401 sweep points, both bands, the pattern,
// the directivity and 10,000 Monte Carlo runs.
void BM_WholeAnalysis(benchmark::State& state)
{
    const ArrayModel model = Wr90(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Analyse(model));
    }
}
BENCHMARK(BM_WholeAnalysis)->Arg(8)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond);

// The same with the slots as cut through the standard tube's 1.27 mm wall,
// as --analyse runs by default: the slot model at every sweep step and in
// the Monte Carlo.
void BM_WholeAnalysisAsCut(benchmark::State& state)
{
    ArrayModel model = Wr90(static_cast<int>(state.range(0)));
    model.cut = SlotShape{14.4676, 1.8686, 1.27};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Analyse(model));
    }
}
BENCHMARK(BM_WholeAnalysisAsCut)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond);

// The parts of the 100-slot analysis, to see where the time goes.
void BM_Sweep(benchmark::State& state)
{
    const ArrayModel model = Wr90(100);
    const GuideLine line = LineOf(model);
    const auto mhz = DefaultSweep(model.designFrequencyMHz);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SweepMatch(line, mhz));
    }
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond);

void BM_Bands(benchmark::State& state)
{
    const ArrayModel model = Wr90(100);
    const GuideLine line = LineOf(model);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindBand(line, model.designFrequencyMHz, 2.0));
        benchmark::DoNotOptimize(FindBand(line, model.designFrequencyMHz, 1.5));
    }
}
BENCHMARK(BM_Bands)->Unit(benchmark::kMillisecond);

void BM_PatternAndDirectivity(benchmark::State& state)
{
    const ArrayModel model = Wr90(100);
    const auto solution = SolveLine(LineOf(model), model.designFrequencyMHz);
    const auto radiators = Excitations(model, *solution);
    const ArrayPattern pattern(radiators, 300.0 / 10.368);
    for (auto _ : state) {
        const PatternFigures figures = AnalysePattern(pattern);
        benchmark::DoNotOptimize(DirectivityDbi(pattern, figures.peakPower));
    }
}
BENCHMARK(BM_PatternAndDirectivity)->Unit(benchmark::kMillisecond);

void BM_Tolerance(benchmark::State& state)
{
    const ArrayModel model = Wr90(100);
    const auto guide = GuideAt(model.wideMm, model.narrowMm, model.designFrequencyMHz);
    for (auto _ : state) {
        benchmark::DoNotOptimize(AnalyseTolerance(model, *guide, {}));
    }
}
BENCHMARK(BM_Tolerance)->Unit(benchmark::kMillisecond);

} // namespace
