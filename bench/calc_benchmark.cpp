#include "calc/parse_number.h"
#include "calc/result_text.h"
#include "calc/run_calculate.h"
#include "calc/text_fields.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>

namespace {

using namespace pelorin;

// Plain string fields that keep no log, as cheap as a FieldAccess can be.
class StringFields : public FieldAccess {
public:
    std::string ReadInput(InputField field) override
    {
        return inputs_[static_cast<std::size_t>(field)];
    }
    void WriteResult(ResultField field, std::string_view text) override
    {
        results_[static_cast<std::size_t>(field)] = text;
    }

private:
    InputTexts inputs_{"10", "0.9", "0.4", "10000"};
    std::array<std::string, kCountOf<ResultField>> results_;
};

void BM_RunCalculate(benchmark::State& state)
{
    StringFields fields;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunCalculate(fields));
    }
}
BENCHMARK(BM_RunCalculate);

void BM_ParseNumber(benchmark::State& state)
{
    const std::string text = "1,234.5678";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseNumber(text));
    }
}
BENCHMARK(BM_ParseNumber);

void BM_FormatLength(benchmark::State& state)
{
    double mm = 39.755379;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mm);
        benchmark::DoNotOptimize(FormatLength(mm));
    }
}
BENCHMARK(BM_FormatLength);

} // namespace
