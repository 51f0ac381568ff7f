// "history.json" at its limits (1100 dates of 100 rows, 4000 points): loading the total list,
// loading the daily map, and one recording as the UI thread runs it after a query run.
// Run with --benchmark_repetitions=15 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "store/data_dir.h"
#include "store/history.h"
#include "store/json_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t NOW = 1704110400;

std::string evm_address(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "0x%040x", 0x1000 + i);
    return buf;
}

struct Fixture {
    std::vector<store::AddressEntry> own;
    store::Snapshot snapshot;
    chains::PriceMap prices = {{"eth_twd", 100000.0}, {"usdt_twd", 32.0}};

    Fixture() {
        fs::path dir = fs::temp_directory_path() / ("ambervane_history_bench_" + std::to_string(::getpid()));
        store::set_data_dir(dir);
        fs::remove_all(dir);

        // 100 holdings today: 50 addresses with ETH and USDT on Ethereum.
        for (int i = 0; i < 50; ++i) {
            std::string a = evm_address(i);
            own.push_back({"", a, "我的錢包", false});
            snapshot[a + "|eth|ETH"] = "123456789012345678";
            snapshot[a + "|eth|USDT"] = "987654321";
        }

        store::History h;
        for (std::int64_t i = 0; i < 4000; ++i) h.total.emplace_back(NOW - (4000 - i) * 1800, 1.0e6 + i);
        char key[16];
        for (int d = 0; d < 1100; ++d) {
            std::snprintf(key, sizeof key, "2020-%04d", d);
            auto& rows = h.daily[key];
            for (int r = 0; r < 100; ++r) {
                rows.push_back({evm_address(r / 2), "eth", r % 2 ? "USDT" : "ETH", r % 2 ? 6u : 18u,
                                123456789012345678 + r, 100000.0 + r});
            }
        }
        store::write_json("history.json", store::history_json(h));
        // One recording first, so the file sits at its limits in steady state (1100 dates).
        store::record_history_at(own, snapshot, prices, NOW);
    }
    ~Fixture() { fs::remove_all(store::data_dir()); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LoadTotalHistory(benchmark::State& state) {
    fixture();
    for (auto _ : state) benchmark::DoNotOptimize(store::load_total_history());
    state.counters["file_MB"] = static_cast<double>(fs::file_size(store::data_dir() / "history.json")) / 1e6;
}

void BM_LoadDailyHistory(benchmark::State& state) {
    fixture();
    for (auto _ : state) benchmark::DoNotOptimize(store::load_daily_history());
}

void BM_RecordHistory(benchmark::State& state) {
    auto& f = fixture();
    std::int64_t now = NOW;
    for (auto _ : state) {
        now += 60;  // same date, replaces the last point: the file stays at its limits
        store::record_history_at(f.own, f.snapshot, f.prices, now);
    }
}

// What the UI thread does after a finished run: record, then reload the total list for the chart.
void BM_RecordThenReloadTotal(benchmark::State& state) {
    auto& f = fixture();
    std::int64_t now = NOW + 1000000;
    for (auto _ : state) {
        now += 60;
        store::record_history_at(f.own, f.snapshot, f.prices, now);
        benchmark::DoNotOptimize(store::load_total_history());
    }
}

}  // namespace

BENCHMARK(BM_LoadTotalHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDailyHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordThenReloadTotal)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
