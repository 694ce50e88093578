// The coupled array's prediction beside the uncoupled one, as it grows: one
// coupled solve by each method, the Monte Carlo's sidelobes, and the whole
// --analyse of a coupled Taylor design against a uniform array's alone.
#include "analysis/analysis.h"
#include "analysis/coupled_line.h"
#include "analysis/guide.h"
#include "analysis/tolerance.h"
#include "design/waveguides.h"
#include "run/design_run.h"
#include "run/shapes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace pelorin;
using namespace pelorin::analysis;

// WR-90 at 10368 MHz through the 1.27 mm wall, as --analyse gets it: the
// Taylor 25 dB design with its coupling, or a uniform array alone.
ArrayModel Wr90(int slots, bool taylorCoupled)
{
    run::Settings settings;
    const auto guide = design::FindWaveguide("WR-90");
    settings.texts = {std::to_string(slots), std::string(guide->wideInches),
                      std::string(guide->narrowInches), "10368"};
    settings.waveguide = *guide;
    settings.layout = true;
    settings.wallMm = 1.27;
    if (taylorCoupled) {
        settings.taper = {taper::Kind::Taylor, 25.0, 4};
        settings.coupling = true;
    }
    const run::Outcome outcome = run::Calculate(settings);
    if (outcome.failure) {
        std::abort();
    }
    ArrayModel model = run::ArrayModelOf(outcome.values, *outcome.layout, 1.27);
    model.coupling = taylorCoupled;
    return model;
}

AnalysisOptions AsPredicted(bool sidelobes)
{
    AnalysisOptions options;
    options.tolerance.sidelobes = sidelobes; // as run::Predict asks for a designed array
    return options;
}

// Everything --analyse computes after the design.
void BM_AnalyseUniformAlone(benchmark::State& state)
{
    const ArrayModel model = Wr90(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Analyse(model, AsPredicted(false)));
    }
}
BENCHMARK(BM_AnalyseUniformAlone)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AnalyseTaylorCoupled(benchmark::State& state)
{
    const ArrayModel model = Wr90(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Analyse(model, AsPredicted(true)));
    }
}
BENCHMARK(BM_AnalyseTaylorCoupled)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseTaylorCoupled)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// One frequency of the coupled line off its step, the reactions read from
// the table: by LU and by GMRES.
void CoupledSolve(benchmark::State& state, CoupledMethod method)
{
    const ArrayModel model = Wr90(static_cast<int>(state.range(0)), true);
    const double mhz = model.designFrequencyMHz * 1.003;
    const auto guide = GuideAt(model.wideMm, model.narrowMm, mhz);
    const GuideLine line = LineOf(model);
    std::vector<CoupledSlot> slots;
    std::vector<std::complex<double>> admittances;
    std::vector<std::complex<double>> fields;
    for (std::size_t n = 0; n < model.slots.size(); ++n) {
        const double x = model.slots[n].offsetMm;
        const SlotResponse r = line.cut->ResponseAt(std::fabs(x), line.lengthsMm[n], mhz);
        slots.push_back({model.slots[n].centreMm, x, line.lengthsMm[n]});
        admittances.push_back(r.admittance);
        fields.push_back(x < 0.0 ? -r.field : r.field);
    }
    const std::vector<std::complex<double>> reactions = line.coupling->At(mhz);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SolveCoupled(slots, admittances, fields, reactions, model.wideMm,
                                              model.narrowMm, mhz, guide->phaseConstantPerMm,
                                              method));
    }
}
void BM_CoupledSolveByLu(benchmark::State& state)
{
    CoupledSolve(state, CoupledMethod::Direct);
}
void BM_CoupledSolveByGmres(benchmark::State& state)
{
    CoupledSolve(state, CoupledMethod::Iterative);
}
// Both methods over the same sizes, so that they read side by side.
void SolveSizes(benchmark::internal::Benchmark* b)
{
    for (const int slots : {16, 50, 100, 150, 300, 1000}) {
        b->Arg(slots);
    }
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CoupledSolveByLu)->Apply(SolveSizes);
BENCHMARK(BM_CoupledSolveByGmres)->Apply(SolveSizes);

// The table of every pair's reactions at one frequency off its steps, the
// steps already computed.
void BM_CouplingTableRead(benchmark::State& state)
{
    const ArrayModel model = Wr90(static_cast<int>(state.range(0)), true);
    const GuideLine line = LineOf(model);
    double mhz = model.designFrequencyMHz * 1.003;
    line.coupling->At(mhz);
    for (auto _ : state) {
        mhz += 1e-6; // a new frequency each time, between the same steps
        benchmark::DoNotOptimize(line.coupling->At(mhz));
    }
}
BENCHMARK(BM_CouplingTableRead)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The Monte Carlo with its 1000 sidelobe runs, coupled Taylor designs.
void BM_MonteCarloWithSidelobes(benchmark::State& state)
{
    const ArrayModel model = Wr90(static_cast<int>(state.range(0)), true);
    const auto guide = GuideAt(model.wideMm, model.narrowMm, model.designFrequencyMHz);
    ToleranceOptions options;
    options.sidelobes = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AnalyseTolerance(model, *guide, options));
    }
}
BENCHMARK(BM_MonteCarloWithSidelobes)->Arg(16)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
