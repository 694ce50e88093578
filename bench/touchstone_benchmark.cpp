#include "touchstone/touchstone.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace {

// A VNA's 10,001-point sweep, as saved in MA with comments: the reader
// should take well under 50 ms.
std::string TenThousandPoints()
{
    std::string text = "! a network analyser's sweep\n# GHz S MA R 50\n";
    for (int i = 0; i <= 10'000; ++i) {
        const double ghz = 9.0 + 2.0 * i / 10'000.0;
        text += fmt::format("{:.9f} {:.9f} {:.6f}\n", ghz, 0.5 + 0.4 * std::sin(i * 0.01),
                            std::fmod(i * 3.7, 360.0) - 180.0);
    }
    return text;
}

void BM_ReadTenThousandPoints(benchmark::State& state)
{
    const std::string text = TenThousandPoints();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelorin::touchstone::ReadOnePort(text, "sweep.s1p"));
    }
}
BENCHMARK(BM_ReadTenThousandPoints)->Unit(benchmark::kMillisecond);

} // namespace
