#include "drawing/shop_drawing.h"

#include <benchmark/benchmark.h>

namespace {

using namespace pelorin::drawing;

// A 100-slot WR-90 array: slots 19.88 mm apart, alternating sides.
ShopDrawingInput HundredSlots()
{
    ShopDrawingInput input;
    input.slotLengthMm = 14.47;
    input.slotWidthMm = 1.99;
    input.ends = SlotEnds::Round;
    input.insideWidthMm = 22.86;
    input.outsideWidthMm = 25.40;
    for (int i = 0; i < 100; ++i) {
        input.slots.push_back(
            SlotMark{i + 1, 9.94 + i * 19.88, i % 2 == 0 ? SlotSide::Left : SlotSide::Right, 2.50});
    }
    input.titleLines = {"Slotted waveguide array: 100 slots, WR-90, 10.000 GHz",
                        "--slots 100 --waveguide WR-90 --freq 10000 --wall 1.27mm",
                        "Pelorin benchmark"};
    return input;
}

const ShopDrawing& Built()
{
    static const ShopDrawing shop = *BuildShopDrawing(HundredSlots());
    return shop;
}

void BM_BuildShopDrawing(benchmark::State& state)
{
    const ShopDrawingInput input = HundredSlots();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildShopDrawing(input));
    }
}
BENCHMARK(BM_BuildShopDrawing)->Unit(benchmark::kMillisecond);

void BM_RenderPdfA4(benchmark::State& state)
{
    const PaperSize a4 = *ParsePaper("a4");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShopDrawingPdf(Built(), a4));
    }
}
BENCHMARK(BM_RenderPdfA4)->Unit(benchmark::kMillisecond);

void BM_RenderSvg(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShopDrawingSvg(Built()));
    }
}
BENCHMARK(BM_RenderSvg)->Unit(benchmark::kMillisecond);

void BM_RenderDxf(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShopDrawingDxf(Built()));
    }
}
BENCHMARK(BM_RenderDxf)->Unit(benchmark::kMillisecond);

// What a person waits for: build the template and write it in one format.
void BM_BuildAndRenderPdf(benchmark::State& state)
{
    const ShopDrawingInput input = HundredSlots();
    const PaperSize a4 = *ParsePaper("a4");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShopDrawingPdf(*BuildShopDrawing(input), a4));
    }
}
BENCHMARK(BM_BuildAndRenderPdf)->Unit(benchmark::kMillisecond);

} // namespace
