// Decoding a 3840 x 2160 screenshot that holds three QR codes among window-like clutter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "qr/decode.h"
#include "qr/encode.h"
#include "qr/scan.h"
#include "screenshot_4k.h"

namespace {

void BM_DecodeScreenshot(benchmark::State& state) {
    const qr::GrayImage img = bench::screenshot_4k();
    std::size_t found = 0;
    for (auto _ : state) {
        auto scan = qr::scan_image(img);
        found = scan.entries.size() + scan.texts.size();
        benchmark::DoNotOptimize(scan);
    }
    // Three codes: a payment link, a token transfer and a page of three entries.
    state.counters["entries_and_texts"] = static_cast<double>(found);
    if (found != 5) state.SkipWithError("the screenshot did not give all its addresses");
}

}  // namespace

BENCHMARK(BM_DecodeScreenshot)->Unit(benchmark::kMillisecond)->Repetitions(11)->ReportAggregatesOnly(true)->UseRealTime();

BENCHMARK_MAIN();
