// CPU time of one frame of the desktop window with a large list: 200 addresses in 10 groups
// (one a watch group), 3 holdings each, 500 change events and a 1100-day value history, prices
// known.
//
// Run under a display, for example: python3 tests/with_xvfb.py 1240x860x24 -- ./build/bench_desktop_frame [frames]
// It opens the real window on a temporary data folder and draws frames back to back. For each
// frame it measures the UI thread's CPU time of the logic and UI passes (building the toolkit's
// lists, no GL) and, separately, of the draw (the toolkit's draw data, the GL calls, the buffer
// swap; with a software GL the rasterising threads' CPU time is in the process figure), and
// prints the medians.
#include <cryptopp/keccak.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/shell/shell.h"
#include "chains/chain.h"
#include "store/addresses.h"
#include "store/data_dir.h"
#include "store/events.h"
#include "store/history.h"
#include "store/json_file.h"
#include "store/snapshot.h"

namespace {

namespace fs = std::filesystem;

constexpr int ADDRESSES = 200, GROUPS = 10, EVENTS = 500, DAYS = 1100;

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double process_cpu_ms() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A checksummed (mixed-case) Ethereum address, so the classifier does its full work.
std::string evm_address(int i) {
    char hex[41];
    std::snprintf(hex, sizeof hex, "%08x%032x", 0xa11ce000u + static_cast<unsigned>(i), 0x5eedu * (i + 1));
    unsigned char hash[32];
    CryptoPP::Keccak_256().CalculateDigest(hash, reinterpret_cast<const CryptoPP::byte*>(hex), 40);
    std::string out = "0x";
    for (int k = 0; k < 40; ++k) {
        int nibble = (hash[k / 2] >> (k % 2 ? 0 : 4)) & 0xf;
        char c = hex[k];
        out += (c >= 'a' && c <= 'f' && nibble >= 8) ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

void write_records() {
    std::vector<store::Group> groups;
    for (int g = 0; g < GROUPS; ++g)
        groups.push_back({"群組 " + std::to_string(g + 1), 1000000.0, g == GROUPS - 1});
    std::vector<store::AddressEntry> entries;
    store::Snapshot snapshot;
    for (int i = 0; i < ADDRESSES; ++i) {
        std::string a = evm_address(i);
        entries.push_back({"地址 " + std::to_string(i + 1) + " 的備註", a, groups[i % GROUPS].name, i % 17 == 0});
        // After a query every coin row is known; three hold something.
        for (chains::Chain c : {chains::Chain::Eth, chains::Chain::Bsc, chains::Chain::Pol})
            for (const chains::CoinRow& row : chains::coin_rows(c))
                snapshot[store::snapshot_key(a, chains::chain_key(c), row.symbol)] = "0";
        snapshot[a + "|eth|ETH"] = std::to_string(1000000000000000000LL + i * 12345678901LL);
        snapshot[a + "|eth|USDT"] = std::to_string(250000000 + i);
        snapshot[a + "|bsc|USDT"] = std::to_string(1000000000000000000LL + i);
    }
    store::save_groups(groups);
    store::save_addresses(entries);
    store::save_snapshot(snapshot);

    std::vector<store::ChangeEvent> events;
    for (int e = 0; e < EVENTS; ++e) {
        store::ChangeEvent ev;
        char time[32];
        std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d", 1 + e / 60 % 12, 1 + e % 28, e % 24, e % 60);
        ev.time = time;
        ev.label = entries[e % ADDRESSES].label;
        ev.addr = entries[e % ADDRESSES].addr;
        ev.chain = e % 3 == 2 ? "bsc" : "eth";
        ev.sym = e % 3 == 0 ? "ETH" : "USDT";
        ev.dec = e % 3 == 0 ? 18 : e % 3 == 1 ? 6 : 18;
        ev.delta = (e % 2 ? 1 : -1) * static_cast<long long>(1000000 + e);
        ev.dust = e % 50 == 0;
        events.push_back(ev);
    }
    store::save_events(events);

    store::History h;
    const std::int64_t now = std::time(nullptr);
    for (int d = 0; d < DAYS; ++d) h.total.emplace_back(now - (DAYS - d) * 86400LL, 5.0e6 + d * 1000.0);
    for (int d = 0; d < DAYS; ++d) {
        char key[16];
        std::snprintf(key, sizeof key, "2021-%04d", d);
        h.daily[key].push_back({entries[0].addr, "eth", "ETH", 18, 1000000000000000000LL, 100000.0});
    }
    store::write_json("history.json", store::history_json(h));
}

std::vector<double> passes, draw_thread, draw_process, draw_wall;
double mark_thread = 0, mark_process = 0, mark_wall = 0;
int frames_wanted = 300;
constexpr int WARM_UP = 30;

class BenchApp : public app::Application {
public:
    explicit BenchApp(app::Gui& gui, const app::LaunchOptions& options) : app_(app::new_app(gui, options)) {
        app_->bitopro_prices = {{"eth_twd", 100000.0}, {"usdt_twd", 32.0}, {"bnb_twd", 19000.0},
                                {"usdc_twd", 32.0},    {"pol_twd", 15.0},   {"btc_twd", 2000000.0}};
    }
    void logic(app::Gui& gui) override {
        start_ = thread_cpu_ms();
        app::frame_logic(*app_, gui);
    }
    void ui(app::Gui& gui) override {
        app::frame_ui(*app_, gui);
        passes.push_back(thread_cpu_ms() - start_);
        gui.request_repaint();
        mark_thread = thread_cpu_ms();
        mark_process = process_cpu_ms();
        mark_wall = wall_ms();
    }

private:
    std::unique_ptr<app::App> app_;
    double start_ = 0;
};

double median(std::vector<double> v) {
    v.erase(v.begin(), v.begin() + std::min<std::size_t>(WARM_UP, v.size()));
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) frames_wanted = std::max(1, std::atoi(argv[1]));
    fs::path dir = fs::temp_directory_path() / ("bench_desktop_frame_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    store::set_data_dir(dir);
    write_records();

    app::set_frame_observer([](std::uint64_t n) {
        draw_thread.push_back(thread_cpu_ms() - mark_thread);
        draw_process.push_back(process_cpu_ms() - mark_process);
        draw_wall.push_back(wall_ms() - mark_wall);
        if (static_cast<int>(n) < WARM_UP + frames_wanted) return;
        std::printf("%d frames (after %d to warm up), 200 addresses in 10 groups, 500 events, 1100 days\n",
                    frames_wanted, WARM_UP);
        std::printf("logic + UI passes, UI thread CPU: median %.3f ms\n", median(passes));
        std::printf("draw (render lists, GL, swap): UI thread CPU median %.3f ms, process CPU median %.3f ms, "
                    "wall median %.3f ms\n",
                    median(draw_thread), median(draw_process), median(draw_wall));
        std::fflush(stdout);
        fs::remove_all(store::data_dir());
        std::_Exit(0);
    });

    app::LaunchOptions options;
    options.data_dir = dir;
    options.no_query = true;
    app::WindowSettings ws;
    ws.title = "bench";
    ws.width = 1240;
    ws.height = 860;
    auto error = app::run_window(ws, [&](app::Gui& gui) { return std::make_unique<BenchApp>(gui, options); });
    if (error) std::fprintf(stderr, "%s\n", error->c_str());
    fs::remove_all(dir);
    return 1;
}
