// The slot model's two questions, which the prediction asks at every
// frequency and every design: one admittance, and a resonant length.
#include "slot/admittance.h"

#include <benchmark/benchmark.h>

namespace {

const pelorin::slot::Guide kWr90{22.86, 10.16};

void OneAdmittance(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            pelorin::slot::Admittance(kWr90, {13.8, 1.87, 3.1, 1.27}, 10368.0));
    }
}
BENCHMARK(OneAdmittance)->Unit(benchmark::kMillisecond);

void ResonantLength(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelorin::slot::ResonantLengthMm(kWr90, 1.87, 3.1, 1.27, 10368.0));
    }
}
BENCHMARK(ResonantLength)->Unit(benchmark::kMillisecond);

} // namespace
