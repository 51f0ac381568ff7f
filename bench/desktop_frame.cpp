// CPU time of one frame of the desktop window as the list grows, and of the frames at the end of
// a query run.
//
// Run under a display, for example:
//   python3 tests/with_xvfb.py 1240x860x24 -- ./build/bench_desktop_frame [rounds] [frames]
//   python3 tests/with_xvfb.py 1240x860x24 -- ./build/bench_desktop_frame --run-end [rounds] [addresses] [first]
//   python3 tests/with_xvfb.py 1240x860x24 -- ./build/bench_desktop_frame --run [rounds]
//   python3 tests/with_xvfb.py 1240x860x24 -- ./build/bench_desktop_frame --run-start [rounds] [first|refused]
//   python3 tests/with_xvfb.py 1240x860x24 -- ./build/bench_desktop_frame --runs [runs] [addresses] [first]
//   python3 tests/with_xvfb.py 1240x860x24 -- ./build/bench_desktop_frame --delete [rounds] [addresses]
//   python3 tests/with_xvfb.py 1240x860x24 -- ./build/bench_desktop_frame --hover [rounds]
//   ./build/bench_desktop_frame --write-records FOLDER ADDRESSES [EVENTS]
//
// The first form draws the window with 20, 200, 2,000 and 20,000 addresses in 10 groups (one a
// watch group, 3 holdings each, prices known) and 50, 500 and 5,000 change events and a 1100-day
// value history, each size in a process of its own, the sizes taking turns in each round. For
// each frame it measures the UI thread's CPU time of the logic and UI passes (building the
// toolkit's lists, no GL), with the lists at their top and scrolled to their end, and prints per
// size the minimum, median and maximum over the rounds of each run's median, and, paired by
// round, the ratio of 20,000 addresses and 5,000 events to 200 addresses and 500 events.
//
// The second form ends a query run in which every balance changes, in a window of 200 addresses
// (or as many as given) with a 3-year value history (1100 days of 100 holdings, about 18 MB):
// the run's replies but the last are taken without drawing, then the frames are measured from
// the one that takes the run's last message until the status line says how the run ended, and
// it prints the largest of them beside the median frame before the run. With "first" the window
// starts with an empty cache folder, as on a machine's first start.
//
// The third form draws the window through a first run in which every balance changes, with 200,
// 2,000 and 20,000 addresses (500 change events before it), each in a process of its own, the
// sizes taking turns in each round: the run's replies arrive two a frame, each bringing a new
// event, as a run that reaches every address does. It measures the frames of the run's first
// and last RUN_MEASURED replies (those between are taken without drawing, so that a long run
// ends in seconds) and prints per size their medians, and, paired by round, the ratios of
// 2,000 and 20,000 addresses to 200 and of the run's end to its start.
//
// The fourth form starts a session's first query run, as "立即查詢" does, no price known yet, in
// windows of 200, 2,000 and 20,000 addresses (500 change events), the sizes taking turns: it
// measures the frame that starts the run, the
// frame that takes the exchange's prices and the worst frame from then until 30 frames after the
// first balance reply was applied, each over the median frame before the run, and prints them
// per size, paired by round. The run is a real one on the offline test network (tests/netsim):
// every host answers, the worker's pacing is shortened to nothing. With "first" the window
// starts with an empty cache folder; with "refused" every host refuses the connection, as on a
// machine without network, and the frames are measured until 30 frames after the first failed
// balance.
//
// The delete form deletes, in a window of 20,000 addresses (or as many as given) in 10 groups,
// one address, and in another window one whole group (a tenth of the list), as the user's
// confirmed delete does, while no run is going, and once the window has settled another the
// same way: it measures the frame of each delete and the worst of the frames that follow until
// the window has settled, each over the median frame before the first,
// in UI thread CPU and in wall time (a frame that waits for the disk costs little CPU), and
// checks that the files saved no longer hold what was deleted.
//
// The hover form moves the pointer over a group's 👁 設為觀察組 in windows of 200 and 20,000
// addresses, once the window has settled, and measures the frame that first shows the button's
// tooltip and the worst of the 30 frames after the move, each over the median frame before.
//
// The last form writes the records of a window of that many addresses (and 500 events) into a
// data folder, for bench_window_startup.
//
// The sixth makes that many whole runs one after another (default 10), every balance changing
// in each, in a window of that many addresses (default 200): the exchanges are asked on the
// offline test network, the balances (the native coin's changing from run to run, the tokens'
// in the first run) are answered in the process, the transaction scan finds nothing, and the run's
// middle is taken by logic passes alone. For each run it prints the frame that takes the prices, the
// worst frame drawn during the run and of its end, each over the median frame before the first
// run, and the peak and resident memory once the window has settled and rested a moment; and the
// median of the frames that take the run's last replies one logic pass a frame, with the worst
// frame of the run's end over it.
#include <cryptopp/keccak.h>
#include <malloc.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/frame.h"
#include "child_process.h"
#include "app/shell/new_app.h"
#include "app/shell/shell.h"
#include "app/state/app_query.h"
#include "app/state/frame_logic.h"
#include "app/state/list_figures.h"
#include "app/state/records_writer/records_writer.h"
#include "app/state/query/worker_services.h"
#include "app/state/user_actions.h"
#include "app/widgets/item_log.h"
#include "base/release.h"
#include "chains/chain.h"
#include "store/addresses.h"
#include "store/data_dir.h"
#include "store/events.h"
#include "store/history.h"
#include "store/json_file.h"
#include "store/snapshot.h"
#include "sys/executable.h"
#include "netsim/netsim.h"

// Last, for the pointer's move: Xlib's macros would otherwise clash with names above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#undef None
#undef Status
#undef Bool
#undef Success
#undef Always

namespace {

namespace fs = std::filesystem;

constexpr int GROUPS = 10, DAYS = 1100, WARM_UP = 30;
constexpr std::size_t FULL_HISTORY_ROWS = 100;
constexpr double MAX_SECONDS_PER_PHASE = 12.0;

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double wall_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

// The records of a window with `addresses` addresses and `events` change events; with
// `full_history` every day of the value history holds 100 holdings (a file of about 18 MB).
void write_records(int addresses, int events, bool full_history) {
    std::vector<store::Group> groups;
    for (int g = 0; g < GROUPS; ++g)
        groups.push_back({"群組 " + std::to_string(g + 1), 1000000.0, g == GROUPS - 1});
    std::vector<store::AddressEntry> entries;
    store::Snapshot snapshot;
    for (int i = 0; i < addresses; ++i) {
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

    std::vector<store::ChangeEvent> list;
    for (int e = 0; e < events; ++e) {
        store::ChangeEvent ev;
        char time[32];
        std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d", 1 + e / 60 % 12, 1 + e % 28, e % 24, e % 60);
        ev.time = time;
        ev.label = entries[e % addresses].label;
        ev.addr = entries[e % addresses].addr;
        ev.chain = e % 3 == 2 ? "bsc" : "eth";
        ev.sym = e % 3 == 0 ? "ETH" : "USDT";
        ev.dec = e % 3 == 0 ? 18 : e % 3 == 1 ? 6 : 18;
        ev.delta = (e % 2 ? 1 : -1) * static_cast<long long>(1000000 + e);
        ev.dust = e % 50 == 0;
        list.push_back(ev);
    }
    store::save_events(list);

    store::History h;
    const std::int64_t now = std::time(nullptr);
    for (int d = 0; d < DAYS; ++d) h.total.emplace_back(now - (DAYS - d) * 86400LL, 5.0e6 + d * 1000.0);
    for (int d = 0; d < DAYS; ++d) {
        char key[16];
        const std::time_t day = now - (DAYS - d) * 86400LL;
        std::strftime(key, sizeof key, "%Y-%m-%d", std::localtime(&day));
        std::vector<store::DailyRow>& rows = h.daily[key];
        for (const store::AddressEntry& e : entries) {
            rows.push_back({e.addr, "eth", "ETH", 18, 1000000000000000000LL, 100000.0});
            if (!full_history) break;
            rows.push_back({e.addr, "eth", "USDT", 6, 250000000, 32.0});
            rows.push_back({e.addr, "bsc", "USDT", 18, 1000000000000000000LL, 32.0});
            if (rows.size() >= FULL_HISTORY_ROWS) break;
        }
    }
    store::write_json("history.json", store::history_json(h));
}

const chains::PriceMap PRICES = {{"eth_twd", 100000.0}, {"usdt_twd", 32.0}, {"bnb_twd", 19000.0},
                                 {"usdc_twd", 32.0},    {"pol_twd", 15.0},   {"btc_twd", 2000000.0}};

// Scrolls every list of the window (the group list, the change log) to its end.
void scroll_lists_to_end() {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::strstr(w->Name, "##group_list") || std::strstr(w->Name, "##change_log")) ImGui::SetScrollY(w, 1e30f);
}

// The window's application state with the exchange's prices known, as after a query.
std::unique_ptr<app::App> priced_app(app::Gui& gui, const app::LaunchOptions& options) {
    auto a = app::new_app(gui, options);
    a->market.bitopro_prices = PRICES;
    a->figures.changed(app::figure_inputs::PRICES);
    return a;
}

// ---- one size, in a child process ----

enum class Phase { WarmTop, Top, WarmEnd, End, Done };

struct SizeRun {
    int frames = 200;
    Phase phase = Phase::WarmTop;
    int in_phase = 0;
    double phase_started = 0;
    std::vector<double> top, end;
};
SizeRun size_run;

class SizeApp : public app::Application {
public:
    SizeApp(app::Gui& gui, const app::LaunchOptions& options) : app_(priced_app(gui, options)) {}
    void logic(app::Gui& gui) override {
        start_ = thread_cpu_ms();
        app::frame_logic(*app_, gui);
    }
    void ui(app::Gui& gui) override {
        SizeRun& r = size_run;
        if (r.phase == Phase::WarmEnd || r.phase == Phase::End) {
            // Not measured: the scroll is set before the passes, as the wheel would.
            const double paused = thread_cpu_ms();
            scroll_lists_to_end();
            start_ += thread_cpu_ms() - paused;
        }
        app::frame_ui(*app_, gui);
        const double ms = thread_cpu_ms() - start_;
        gui.request_repaint();
        next(r, ms);
    }

private:
    static void next(SizeRun& r, double ms) {
        if (r.phase == Phase::Top) r.top.push_back(ms);
        if (r.phase == Phase::End) r.end.push_back(ms);
        ++r.in_phase;
        const bool warm = r.phase == Phase::WarmTop || r.phase == Phase::WarmEnd;
        const bool over = wall_s() - r.phase_started > MAX_SECONDS_PER_PHASE && r.in_phase >= 20;
        if ((warm && r.in_phase >= WARM_UP) || (!warm && (r.in_phase >= r.frames || over))) {
            r.phase = static_cast<Phase>(static_cast<int>(r.phase) + 1);
            r.in_phase = 0;
            r.phase_started = wall_s();
        }
        if (r.phase == Phase::Done) {
            std::printf("top %.4f end %.4f frames %zu %zu\n", median(r.top), median(r.end), r.top.size(),
                        r.end.size());
            std::fflush(stdout);
            fs::remove_all(store::data_dir());
            std::_Exit(0);
        }
    }

    std::unique_ptr<app::App> app_;
    double start_ = 0;
};

int run_window_with(const std::function<std::unique_ptr<app::Application>(app::Gui&)>& make) {
    app::WindowSettings ws;
    ws.title = "bench";
    ws.width = 1240;
    ws.height = 860;
    auto error = app::run_window(ws, make);
    if (error) std::fprintf(stderr, "%s\n", error->c_str());
    fs::remove_all(store::data_dir());
    return 1;
}

fs::path fresh_data_dir() {
    fs::path dir = fs::temp_directory_path() / ("bench_desktop_frame_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    store::set_data_dir(dir);
    return dir;
}

int size_child(int addresses, int events, int frames) {
    const fs::path dir = fresh_data_dir();
    write_records(addresses, events, false);
    size_run.frames = frames;
    size_run.phase_started = wall_s();
    app::LaunchOptions options;
    options.data_dir = dir;
    options.no_query = true;
    return run_window_with([&](app::Gui& gui) { return std::make_unique<SizeApp>(gui, options); });
}

// The reply of a run for the `i`th address: its ether balance changed.
app::WorkerMsg changed_balance(const app::App& a, std::size_t i) {
    app::BalanceReply reply;
    reply.addr = a.records.addresses[i].addr;
    reply.chain = chains::Chain::Eth;
    chains::Holding h;
    h.symbol = "ETH";
    h.decimals = 18;
    h.amount = 3000000000000000000LL + static_cast<long long>(i);
    reply.holdings.push_back(h);
    return app::WorkerMsg{std::move(reply)};
}

// A window of `addresses` addresses and `events` change events (`full_history`: see
// write_records), without a query of its own, drawn by `AppT` (made with `args` after the
// toolkit's handle and the options). `first_start`: with an empty cache folder, as on the
// program's first start on a machine (no glyph set saved).
template <class AppT, class... Args>
int window_child(int addresses, int events, bool full_history, bool first_start, Args... args) {
    const fs::path dir = fresh_data_dir();
    if (first_start) {
        const fs::path cache = dir / "cache";  // removed with the data folder
        fs::create_directories(cache);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    write_records(addresses, events, full_history);
    app::LaunchOptions options;
    options.data_dir = dir;
    options.no_query = true;
    app::read_records_ahead(options);  // while the window opens, as the program does
    return run_window_with([&](app::Gui& gui) { return std::make_unique<AppT>(gui, options, args...); });
}

// A window of the run benchmarks, each frame timed: the UI thread's CPU from the start of its
// logic pass to the end of its UI pass.
class TimedRunWindow : public app::Application {
public:
    TimedRunWindow(app::Gui& gui, const app::LaunchOptions& options) : app_(priced_app(gui, options)) {}
    // As a session starts: no price known yet.
    struct Unpriced {};
    TimedRunWindow(app::Gui& gui, const app::LaunchOptions& options, Unpriced) : app_(app::new_app(gui, options)) {}
    void logic(app::Gui& gui) final {
        before_frame(gui);
        start_ = thread_cpu_ms();
        timed_logic(gui);
        app::frame_logic(*app_, gui);
    }
    void ui(app::Gui& gui) final {
        app::frame_ui(*app_, gui);
        const double ms = thread_cpu_ms() - start_;
        gui.request_repaint();
        ++frame_;
        frame_timed(ms);
    }

protected:
    // What the benchmark does before the frame's timing starts, and within it before the logic
    // pass.
    virtual void before_frame(app::Gui&) {}
    virtual void timed_logic(app::Gui&) {}
    // After each frame, with its time.
    virtual void frame_timed(double ms) = 0;

    std::unique_ptr<app::App> app_;
    int frame_ = 0;

private:
    double start_ = 0;
};

// ---- the end of a run, in a child process ----

// The window's first frames measure rows for a while (at 20,000 addresses, several hundred frames):
// the normal frames are those after them.
constexpr int RUN_END_EVENTS = 500, RUN_END_WARM_UP = 800, RUN_END_NORMAL_FRAMES = 120, RUN_END_SETTLE = 30,
              RUN_END_AFTER = 30;

class RunEndApp : public TimedRunWindow {
public:
    using TimedRunWindow::TimedRunWindow;

private:
    void before_frame(app::Gui& gui) override {
        if (frame_ == RUN_END_WARM_UP + RUN_END_NORMAL_FRAMES) run(gui);
        if (frame_ == RUN_END_WARM_UP + RUN_END_NORMAL_FRAMES + RUN_END_SETTLE) end_run();
    }
    void frame_timed(double ms) override {
        if (frame_ > RUN_END_WARM_UP && frame_ <= RUN_END_WARM_UP + RUN_END_NORMAL_FRAMES) normal_.push_back(ms);
        if (!ended_) return;
        ending_.push_back(ms);
        if (!finished_at_ && app_->view.status && app_->view.status->text.starts_with("查詢完成")) finished_at_ = frame_;
        if (finished_at_ && frame_ >= *finished_at_ + RUN_END_AFTER) {
            std::printf("normal %.4f worst %.4f normal-worst %.4f frames %zu %zu status %s\n", median(normal_),
                        *std::max_element(ending_.begin(), ending_.end()),
                        *std::max_element(normal_.begin(), normal_.end()), normal_.size(), ending_.size(),
                        app_->view.status->text.c_str());
            std::fflush(stdout);
            app::wait_for_record_saves();
            fs::remove_all(store::data_dir());
            std::_Exit(0);
        }
        if (ending_.size() > 5000) {
            std::printf("the run did not end: %s\n", app_->view.status ? app_->view.status->text.c_str() : "no status");
            std::fflush(stdout);
            fs::remove_all(store::data_dir());
            std::_Exit(1);
        }
    }

    // A run in which every balance changes, all but its last reply taken by logic passes alone
    // (the frames of a long run are not what is measured here), and frames drawn after them
    // until the window has settled.
    void run(app::Gui& gui) {
        app::ready_records_writer();  // as the run's start does
        auto [sender, receiver] = base::make_channel<app::WorkerMsg>();
        sender_.emplace(std::move(sender));
        app_->query.query_receiver.emplace(std::move(receiver));
        const std::size_t n = app_->records.addresses.size();
        for (std::size_t i = 0; i + 1 < n;) {
            for (std::size_t k = 0; k < app::RUN_MESSAGES_PER_FRAME && i + 1 < n; ++k)
                (void)sender_->send(changed_balance(*app_, i++));
            app::frame_logic(*app_, gui);
        }
    }
    // The run's last reply arrives with its last message (so events.json is saved too).
    void end_run() {
        (void)sender_->send(changed_balance(*app_, app_->records.addresses.size() - 1));
        (void)sender_->send(app::WorkerMsg{app::CycleFinished{}});
        sender_.reset();
        ended_ = true;
    }

    std::optional<base::Sender<app::WorkerMsg>> sender_;
    bool ended_ = false;
    std::optional<int> finished_at_;
    std::vector<double> normal_, ending_;
};

int run_end_child(int addresses, bool first_start) {
    return window_child<RunEndApp>(addresses, RUN_END_EVENTS, true, first_start);
}

// ---- a run in which every balance changes, in a child process ----

// The run starts once the window's first frames are over (see RUN_END_WARM_UP).
constexpr int RUN_EVENTS = 500, RUN_MEASURED = 50, RUN_REPLIES_A_FRAME = 2, RUN_WARM_UP = RUN_END_WARM_UP;

class RunApp : public TimedRunWindow {
public:
    using TimedRunWindow::TimedRunWindow;

private:
    void before_frame(app::Gui& gui) override {
        if (frame_ == RUN_WARM_UP) start_run();
        if (sender_) feed(gui);
    }
    void frame_timed(double ms) override {
        if (!sender_) return;
        (measuring_end_ ? end_ : start_frames_).push_back(ms);
        if (sent_ < app_->records.addresses.size()) return;
        std::printf("start %.4f end %.4f frames %zu %zu events %zu\n", median(start_frames_), median(end_),
                    start_frames_.size(), end_.size(), app_->records.events.size());
        std::fflush(stdout);
        app::wait_for_record_saves();
        fs::remove_all(store::data_dir());
        std::_Exit(0);
    }

    void start_run() {
        app::ready_records_writer();  // as the run's start does
        auto [sender, receiver] = base::make_channel<app::WorkerMsg>();
        sender_.emplace(std::move(sender));
        app_->query.query_receiver.emplace(std::move(receiver));
    }
    // The replies of this frame; between the measured start and end, the replies of the run's
    // middle are taken by logic passes alone, a frame's worth at a time.
    void feed(app::Gui& gui) {
        const std::size_t n = app_->records.addresses.size(), measured = RUN_MEASURED * RUN_REPLIES_A_FRAME;
        if (sent_ >= measured && !measuring_end_) {
            while (sent_ + measured < n) {
                for (std::size_t k = 0; k < app::RUN_MESSAGES_PER_FRAME && sent_ + measured < n; ++k)
                    (void)sender_->send(changed_balance(*app_, sent_++));
                app::frame_logic(*app_, gui);
            }
            measuring_end_ = true;
        }
        for (int k = 0; k < RUN_REPLIES_A_FRAME && sent_ < n; ++k) (void)sender_->send(changed_balance(*app_, sent_++));
    }

    std::optional<base::Sender<app::WorkerMsg>> sender_;
    std::size_t sent_ = 0;
    bool measuring_end_ = false;
    std::vector<double> start_frames_, end_;
};


int run_through_child(int addresses) { return window_child<RunApp>(addresses, RUN_EVENTS, false, false); }

// ---- the offline test network ----

// The replies of run `run` that differ from the offline test network's usual ones: the ether,
// BNB and POL balances of every address differ from those of every other run (and from the
// records written), so that each run changes them all, and so does the exchange's ether price,
// so that the frame that takes the prices can be told.
nlohmann::json run_routes(int run) {
    nlohmann::json routes = nlohmann::json::array();
    char result[40];
    std::snprintf(result, sizeof result, "0x%llx", 2000000000000000000ULL + static_cast<unsigned long long>(run) * 1000003ULL);
    for (const char* host : {"ethereum-rpc.publicnode.com", "bsc-rpc.publicnode.com", "polygon-bor-rpc.publicnode.com"})
        routes.push_back({{"host", host}, {"method", "POST"}, {"path", "/"}, {"rpc", "eth_getBalance"}, {"result", result}});
    std::ifstream file(netsim::fixtures("live") + "/bitopro.json");
    const nlohmann::json fixture = nlohmann::json::parse(file, nullptr, false);
    if (fixture.is_object() && fixture.contains("routes"))
        for (nlohmann::json route : fixture["routes"]) {
            if (route.value("path", "") != "/v3/tickers" || !route.contains("body")) continue;
            for (nlohmann::json& ticker : route["body"]["data"])
                if (ticker.value("pair", "") == "eth_twd") ticker["lastPrice"] = std::to_string(110000 + run);
            routes.push_back(route);
        }
    return routes;
}

// The offline test network of the tests (tests/netsim) answering every host as a real run needs
// it: both exchanges with their prices and quotes, every address with its balances (changing
// from run to run), the transaction scan. The real HTTPS client is pointed at it. One server at
// a time: the client's mapping is process-wide.
std::optional<netsim::Server> served_network;

[[noreturn]] void finish_child(int code) {
    std::fflush(stdout);
    app::wait_for_record_saves();
    served_network.reset();
    fs::remove_all(store::data_dir());
    std::_Exit(code);
}

void serve_run(int run) {
    served_network.reset();
    served_network.emplace(std::vector<std::string>{netsim::fixtures("live")}, run_routes(run));
    if (!served_network->ok()) {
        std::printf("the offline test network did not start: %s\n", served_network->error().c_str());
        finish_child(1);
    }
}

// The real services through the offline test network, with the worker's pacing shortened to
// nothing: the replies come as fast as the network answers.
app::QueryRunEnv served_run_env(const app::GuiHandle& gui) {
    app::QueryRunEnv env = app::query_run_env(gui);
    env.services = app::real_worker_services();
    env.services.sleep = [](std::chrono::steady_clock::duration) {};
    return env;
}

// The same, but the balances and the transaction scan are answered in the process, at once, as
// the network's replies read (the native coin's balance of run `run`, 1.5 million units of each
// token, no transaction): the offline test network answers a few dozen requests a second here,
// and a run over 20,000 addresses makes 60,000.
app::QueryRunEnv answered_run_env(const app::GuiHandle& gui, int run) {
    app::QueryRunEnv env = served_run_env(gui);
    env.services.balances = [run](chains::Chain chain, const std::string&) {
        chains::BalancesResult result;
        for (const chains::CoinRow& row : chains::coin_rows(chain)) {
            const base::i128 amount =
                row.contract ? 1500000 : 2000000000000000000LL + static_cast<long long>(run) * 1000003LL;
            result.holdings.push_back({std::string(row.symbol), amount, 0, row.decimals});
        }
        return result;
    };
    env.services.recent_txs = [](chains::Chain, const std::string&, txscan::TxScanMode, std::uint64_t) {
        return txscan::TxFetchResult{txscan::Ok{}};
    };
    return env;
}

// ---- the start of a run, in a child process ----

constexpr int RUN_START_EVENTS = 500, RUN_START_NORMAL_FRAMES = 120, RUN_START_AFTER = 30;

class RunStartApp : public TimedRunWindow {
public:
    RunStartApp(app::Gui& gui, const app::LaunchOptions& options, bool refused)
        : TimedRunWindow(gui, options, Unpriced{}), refused_(refused) {}

private:
    void before_frame(app::Gui&) override {
        if (frame_ != RUN_END_WARM_UP + RUN_START_NORMAL_FRAMES) return;
        if (refused_) refused_network_.emplace();
        else serve_run(1);
    }
    void timed_logic(app::Gui&) override {
        if (frame_ == RUN_END_WARM_UP + RUN_START_NORMAL_FRAMES) {
            if (!app::start_query_run(*app_, served_run_env(app_->window.gui), true)) {
                std::printf("the run did not start\n");
                finish_child(1);
            }
            started_ = true;
        }
    }
    void frame_timed(double ms) override {
        if (frame_ > RUN_END_WARM_UP && !started_) normal_.push_back(ms);
        if (!started_) return;
        // The frame that takes what the worker worked out (the count of tasks is known from then
        // on); a run worked out in the window's own frame takes it in its first frame.
        if (!taken_ && app_->query.progress_total > 0) taken_ = ms;
        // The frame that takes the exchange's prices, the session's first.
        if (!prices_ && !app_->market.bitopro_prices.empty()) prices_ = ms;
        if (!start_frame_) {
            start_frame_ = ms;
            return;
        }
        after_.push_back(ms);
        if (!replied_at_ && (prices_ || refused_) && app_->query.progress_done > 0) replied_at_ = frame_;
        if (replied_at_ && frame_ >= *replied_at_ + RUN_START_AFTER) {
            std::printf("normal %.4f start %.4f taken %.4f prices %.4f after %.4f median-after %.4f normal-worst %.4f "
                        "frames %zu %zu\n",
                        median(normal_), *start_frame_, taken_.value_or(0), prices_.value_or(0),
                        *std::max_element(after_.begin(), after_.end()), median(after_),
                        *std::max_element(normal_.begin(), normal_.end()), normal_.size(), after_.size());
            finish_child(0);
        }
        if (after_.size() > 20000) {
            std::printf("no balance reply arrived\n");
            finish_child(1);
        }
    }

    const bool refused_;
    std::optional<netsim::RefusedNetwork> refused_network_;
    bool started_ = false;
    std::optional<double> start_frame_, taken_, prices_;
    std::optional<int> replied_at_;
    std::vector<double> normal_, after_;
};

int run_start_child(int addresses, const std::string& mode) {
    return window_child<RunStartApp>(addresses, RUN_START_EVENTS, false, mode == "first", mode == "refused");
}

// ---- runs one after another, in a child process ----

constexpr int RUNS_EVENTS = 500, RUNS_AFTER = 60, RUN_LOGIC_PASSES_A_FRAME = 100;
constexpr std::size_t RUN_DRAWN_TAIL = 400;

// Memory of this process from /proc: the peak and the present resident set, in MB.
std::pair<double, double> resident_mb() {
    double peak = 0, now = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kb = 0;
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) peak = static_cast<double>(kb) / 1024.0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) now = static_cast<double>(kb) / 1024.0;
        }
        std::fclose(f);
    }
    return {peak, now};
}

// Whole runs, every balance changing in each: for each run the frame that takes the prices, the
// worst frame drawn during the run, the worst from its end until the window has settled (each
// over the median frame before the first run), and the memory once it has settled.
class RunsApp : public TimedRunWindow {
public:
    RunsApp(app::Gui& gui, const app::LaunchOptions& options, int runs) : TimedRunWindow(gui, options), runs_(runs) {}

private:
    void before_frame(app::Gui& gui) override {
        if (frame_ == RUN_END_WARM_UP + RUN_START_NORMAL_FRAMES) {
            const auto [peak, now] = resident_mb();
            std::printf("before peak %.1f resident %.1f\n", peak, now);
            start_ = true;
        }
        // Once the prices are taken, the run's middle is taken by logic passes alone, many a
        // frame: a window drawn by a software renderer on a busy machine would take a quarter of
        // an hour to draw a run's 15,000 frames at 20,000 addresses. The run's last messages
        // are taken in drawn frames.
        passes_ = in_run_ && prices_ && !ended_at_ && app_->query.progress_done + RUN_DRAWN_TAIL < app_->query.progress_total;
        if (passes_)
            for (int k = 0; k < RUN_LOGIC_PASSES_A_FRAME; ++k) app::frame_logic(*app_, gui);
        if (!start_) return;
        start_ = false;
        serve_run(run_ + 1);
        if (!app::start_query_run(*app_, answered_run_env(app_->window.gui, run_ + 1), true)) {
            std::printf("run %d did not start\n", run_ + 1);
            finish_child(1);
        }
        in_run_ = true;
        prices_.reset();
        ended_at_.reset();
        during_.clear();
        tail_.clear();
        ending_.clear();
        last_prices_ = app_->market.bitopro_prices;
    }
    void frame_timed(double ms) override {
        if (frame_ > RUN_END_WARM_UP && run_ == 0 && !in_run_) normal_.push_back(ms);
        if (!in_run_) return;
        if (!prices_ && app_->market.bitopro_prices != last_prices_) prices_ = ms;
        (ended_at_ ? ending_ : during_).push_back(ms);
        if (prices_ && !ended_at_ && !passes_) tail_.push_back(ms);
        if (!ended_at_ && !app::run_in_flight(app_->query)) ended_at_ = frame_;
        if (!ended_at_ || frame_ < *ended_at_ + RUNS_AFTER) return;
        app::wait_for_record_saves();
        // The window then rests, as it does once a run has ended: no frame for a moment.
        std::this_thread::sleep_for(base::RELEASE_PART_WAIT * 3);
        const auto [peak, now] = resident_mb();
        // What the allocator keeps of memory freed, apart from what the window keeps alive.
        ::malloc_trim(0);
        const double trimmed = resident_mb().second;
        const double n = median(normal_);
        const double worst_end = *std::max_element(ending_.begin(), ending_.end());
        const double tail = tail_.empty() ? 0 : median(tail_);
        std::printf("run %d prices %.2f worst-during %.2f worst-end %.2f median-tail %.2f end-over-tail %.2f "
                    "(ms: tail %.3f end %.3f, %zu tail frames) peak %.1f resident %.1f trimmed %.1f events %zu "
                    "cards %s%s status %s\n",
                    run_ + 1, prices_.value_or(0) / n, *std::max_element(during_.begin(), during_.end()) / n,
                    worst_end / n, tail / n, tail > 0 ? worst_end / tail : 0.0, tail, worst_end, tail_.size(), peak,
                    now, trimmed, app_->records.events.size(), app_->records.settings.cold_alert ? "cold " : "",
                    app_->records.settings.dust_alert ? "suspicious" : "-",
                    app_->view.status ? app_->view.status->text.c_str() : "");
        std::fflush(stdout);
        in_run_ = false;
        if (++run_ == runs_) {
            std::printf("normal %.4f\n", n);
            finish_child(0);
        }
        start_ = true;
    }

    int runs_ = 0, run_ = 0;
    // passes_: the frame followed logic passes of the run's middle.
    bool start_ = false, in_run_ = false, passes_ = false;
    chains::PriceMap last_prices_;
    std::optional<double> prices_;
    std::optional<int> ended_at_;
    // tail_: the frames drawn with the run's last replies, each taken by its own logic pass, as
    // the window takes a run's replies.
    std::vector<double> normal_, during_, tail_, ending_;
};

int runs_child(int addresses, int runs, bool first_start) {
    return window_child<RunsApp>(addresses, RUNS_EVENTS, false, first_start, runs);
}

// ---- a delete, in a child process ----

constexpr int DELETE_EVENTS = 500, DELETE_NORMAL_FRAMES = 120, DELETE_AFTER = 60;

double wall_ms() { return wall_s() * 1e3; }

class DeleteApp : public TimedRunWindow {
public:
    DeleteApp(app::Gui& gui, const app::LaunchOptions& options, bool group)
        : TimedRunWindow(gui, options), group_(group) {}

private:
    // A delete's own frame and the frames that follow it, in CPU and wall time.
    struct Deleted {
        std::optional<double> cpu;
        double wall = 0;
        std::vector<double> after, after_wall;
    };

    void before_frame(app::Gui&) override { wall_start_ = wall_ms(); }
    void timed_logic(app::Gui&) override {
        // The second delete follows the first once the window has settled after it.
        if (deleted_.size() == DELETES ||
            frame_ != RUN_END_WARM_UP + DELETE_NORMAL_FRAMES + static_cast<int>(deleted_.size()) * (DELETE_AFTER + 1))
            return;
        const std::size_t n = app_->records.addresses.size();
        gone_.push_back(app_->records.addresses[n / 2].addr);
        const app::UiAction action = group_ ? app::UiAction{app::act::DeleteGroup{app_->records.addresses[n / 2].group}}
                                            : app::UiAction{app::act::DeleteAddress{n / 2}};
        app::apply_action(*app_, action, app::ActionHost{});
        deleted_.emplace_back();
    }
    void frame_timed(double ms) override {
        const double wall = wall_ms() - wall_start_;
        if (deleted_.empty()) {
            if (frame_ <= RUN_END_WARM_UP) return;
            normal_.push_back(ms);
            normal_wall_.push_back(wall);
            return;
        }
        Deleted& d = deleted_.back();
        if (!d.cpu) {
            d.cpu = ms;
            d.wall = wall;
            return;
        }
        d.after.push_back(ms);
        d.after_wall.push_back(wall);
        if (d.after.size() < static_cast<std::size_t>(DELETE_AFTER) || deleted_.size() < DELETES) return;
        app::take_record_saves(*app_, true);
        app::wait_for_record_saves();
        const store::Snapshot snapshot = store::load_snapshot();
        const auto listed = store::load_addresses();
        bool saved = true;
        for (const std::string& gone : gone_) {
            const auto next = snapshot.lower_bound(gone + "|");
            saved = saved && (next == snapshot.end() || !(*next).first.starts_with(gone + "|")) &&
                    std::none_of(listed.begin(), listed.end(), [&](const auto& e) { return e.addr == gone; });
        }
        std::printf("normal %.4f %.4f", median(normal_), median(normal_wall_));
        for (const Deleted& each : deleted_)
            std::printf(" delete %.4f %.4f after %.4f %.4f", *each.cpu, each.wall,
                        *std::max_element(each.after.begin(), each.after.end()),
                        *std::max_element(each.after_wall.begin(), each.after_wall.end()));
        std::printf(" left %zu saved %d status %s\n", listed.size(), saved,
                    app_->view.status ? app_->view.status->text.c_str() : "-");
        std::fflush(stdout);
        fs::remove_all(store::data_dir());
        std::_Exit(0);
    }

    static constexpr std::size_t DELETES = 2;
    bool group_ = false;
    std::vector<std::string> gone_;
    double wall_start_ = 0;
    std::vector<Deleted> deleted_;
    std::vector<double> normal_, normal_wall_;
};

int delete_child(int addresses, bool group) {
    const fs::path dir = fresh_data_dir();
    write_records(addresses, DELETE_EVENTS, false);
    app::LaunchOptions options;
    options.data_dir = dir;
    options.no_query = true;
    return run_window_with([&](app::Gui& gui) { return std::make_unique<DeleteApp>(gui, options, group); });
}

// ---- the first hover over a group's watch button, in a child process ----

constexpr int HOVER_AFTER = 30;
constexpr const char* HOVERED_BUTTON = "👁 設為觀察組";

// Moves the pointer over the first shown group's watch button, as a user's hand does (the
// server's own pointer, not the toolkit's idea of it), and measures the frames that follow: the
// button's tooltip (觀察組＝別人的地址…) is a text the window has not drawn before.
class HoverApp : public TimedRunWindow {
public:
    using TimedRunWindow::TimedRunWindow;

private:
    static constexpr int LOOKED = RUN_END_WARM_UP + RUN_END_NORMAL_FRAMES;
    void timed_logic(app::Gui&) override {
        // The frame that finds the button is not a measured one.
        app::ui::set_item_log(frame_ == LOOKED ? &log_ : nullptr);
    }
    void frame_timed(double ms) override {
        if (frame_ > RUN_END_WARM_UP && frame_ <= LOOKED) {
            normal_.push_back(ms);
            return;
        }
        if (frame_ == LOOKED + 1) {
            app::ui::set_item_log(nullptr);
            const auto it = std::find_if(log_.items.begin(), log_.items.end(), [](const app::ui::DrawnItem& item) {
                return item.visible && item.label == HOVERED_BUTTON;
            });
            if (it == log_.items.end()) fail("no watch button in view");
            GLFWwindow* window = glfwGetCurrentContext();
            Display* display = glfwGetX11Display();
            XWarpPointer(display, 0, glfwGetX11Window(window), 0, 0, 0, 0, static_cast<int>((it->x0 + it->x1) / 2),
                         static_cast<int>((it->y0 + it->y1) / 2));
            XFlush(display);
            moved_ = true;
            return;
        }
        if (!moved_) return;
        after_.push_back(ms);
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        if (!shown_ && tip && tip->Active) shown_ = ms;
        if (after_.size() < static_cast<std::size_t>(HOVER_AFTER)) return;
        if (!shown_) fail("the tooltip never showed");
        std::printf("normal %.4f shown %.4f worst %.4f\n", median(normal_), *shown_,
                    *std::max_element(after_.begin(), after_.end()));
        std::fflush(stdout);
        fs::remove_all(store::data_dir());
        std::_Exit(0);
    }
    [[noreturn]] static void fail(const char* why) {
        std::printf("%s\n", why);
        std::fflush(stdout);
        fs::remove_all(store::data_dir());
        std::_Exit(1);
    }

    app::ui::ItemLog log_;
    bool moved_ = false;
    std::optional<double> shown_;
    std::vector<double> normal_, after_;
};

int hover_child(int addresses) { return window_child<HoverApp>(addresses, RUN_END_EVENTS, false, false); }

// ---- the parent ----

// What the child printed (also when it failed: it says why); none when it could not start.
std::optional<std::string> run_child(const std::vector<std::string>& argv) {
    auto run = bench::run_child(argv);
    if (!run) return std::nullopt;
    return run->output;
}

struct Spread {
    double min = 0, med = 0, max = 0;
};
Spread spread(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

int sizes_parent(const std::string& self, int rounds, int frames) {
    const std::vector<std::pair<int, int>> sizes = {{20, 50},    {20, 500},    {20, 5000},   {200, 50},
                                                    {200, 500},  {200, 5000},  {2000, 50},   {2000, 500},
                                                    {2000, 5000}, {20000, 50}, {20000, 500}, {20000, 5000}};
    std::map<std::pair<int, int>, std::vector<double>> top, end;
    std::vector<double> ratio_top, ratio_end;
    for (int r = 0; r < rounds; ++r) {
        std::map<std::pair<int, int>, std::pair<double, double>> round;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const auto size = sizes[(k + static_cast<std::size_t>(r) * 5) % sizes.size()];
            auto out = run_child({self, "--size", std::to_string(size.first), std::to_string(size.second),
                                  std::to_string(frames)});
            double t = 0, e = 0;
            if (!out || std::sscanf(out->c_str(), "top %lf end %lf", &t, &e) != 2) {
                std::fprintf(stderr, "%d addresses / %d events: the window did not report\n", size.first, size.second);
                return 1;
            }
            top[size].push_back(t);
            end[size].push_back(e);
            round[size] = {t, e};
        }
        const auto big = round[{20000, 5000}], base = round[{200, 500}];
        ratio_top.push_back(big.first / base.first);
        ratio_end.push_back(big.second / base.second);
        std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }
    std::printf("logic + UI passes, UI thread CPU ms per frame (median of each run; min / median / max over %d runs)\n",
                rounds);
    std::printf("%-10s %-8s %-26s %-26s\n", "addresses", "events", "lists at the top", "lists at the end");
    for (const auto& size : sizes) {
        const Spread t = spread(top[size]), e = spread(end[size]);
        std::printf("%-10d %-8d %7.3f / %7.3f / %7.3f   %7.3f / %7.3f / %7.3f\n", size.first, size.second, t.min,
                    t.med, t.max, e.min, e.med, e.max);
    }
    const Spread rt = spread(ratio_top), re = spread(ratio_end);
    std::printf("20000/5000 over 200/500, paired by run: top %.2f / %.2f / %.2f, end %.2f / %.2f / %.2f\n", rt.min,
                rt.med, rt.max, re.min, re.med, re.max);
    return 0;
}

int run_end_parent(const std::string& self, int rounds, int addresses, bool first_start) {
    std::vector<double> normal, worst, ratio, normal_ratio;
    for (int r = 0; r < rounds; ++r) {
        auto out = run_child({self, "--run-end-child", std::to_string(addresses), first_start ? "first" : "cached"});
        double n = 0, w = 0, nw = 0;
        if (!out || std::sscanf(out->c_str(), "normal %lf worst %lf normal-worst %lf", &n, &w, &nw) != 3) {
            std::fprintf(stderr, "the run-end window did not report: %s\n", out ? out->c_str() : "");
            return 1;
        }
        normal.push_back(n);
        worst.push_back(w);
        ratio.push_back(w / n);
        normal_ratio.push_back(nw / n);
    }
    const Spread n = spread(normal), w = spread(worst), q = spread(ratio), nq = spread(normal_ratio);
    std::printf("end of a run in which every balance changes, %d addresses, 3-year history, %s, %d runs "
                "(min / median / max)\n",
                addresses, first_start ? "first start (no glyph set saved)" : "glyph set as saved", rounds);
    std::printf("normal frame (median) %.3f / %.3f / %.3f ms; worst frame of the run's end %.3f / %.3f / %.3f ms; "
                "ratio %.2f / %.2f / %.2f\n",
                n.min, n.med, n.max, w.min, w.med, w.max, q.min, q.med, q.max);
    // What the machine's load alone does to a frame, to read the ratio by.
    std::printf("the worst of the normal frames over their median: %.2f / %.2f / %.2f\n", nq.min, nq.med, nq.max);
    return 0;
}

int run_parent(const std::string& self, int rounds) {
    const std::vector<int> sizes = {200, 2000, 20000};
    std::map<int, std::vector<double>> start, end, end_over_start;
    std::map<int, std::vector<double>> start_ratio, end_ratio;  // over 200 addresses, paired by round
    for (int r = 0; r < rounds; ++r) {
        std::map<int, std::pair<double, double>> round;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const int size = sizes[(k + static_cast<std::size_t>(r)) % sizes.size()];
            auto out = run_child({self, "--run-child", std::to_string(size)});
            double s = 0, e = 0;
            if (!out || std::sscanf(out->c_str(), "start %lf end %lf", &s, &e) != 2) {
                std::fprintf(stderr, "%d addresses: the window did not report: %s\n", size, out ? out->c_str() : "");
                return 1;
            }
            start[size].push_back(s);
            end[size].push_back(e);
            end_over_start[size].push_back(e / s);
            round[size] = {s, e};
        }
        for (int size : sizes) {
            start_ratio[size].push_back(round[size].first / round[200].first);
            end_ratio[size].push_back(round[size].second / round[200].second);
        }
        std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }
    std::printf("a run in which every balance changes, %d replies a frame: logic + UI passes, UI thread CPU ms per "
                "frame (median of each run; min / median / max over %d runs)\n",
                RUN_REPLIES_A_FRAME, rounds);
    std::printf("%-10s %-26s %-26s %-22s %-22s %-22s\n", "addresses", "run's start", "run's end", "end over start",
                "start over 200", "end over 200");
    for (int size : sizes) {
        const Spread s = spread(start[size]), e = spread(end[size]), q = spread(end_over_start[size]),
                     sr = spread(start_ratio[size]), er = spread(end_ratio[size]);
        std::printf("%-10d %7.3f / %7.3f / %7.3f   %7.3f / %7.3f / %7.3f   %5.2f / %5.2f / %5.2f   "
                    "%5.2f / %5.2f / %5.2f   %5.2f / %5.2f / %5.2f\n",
                    size, s.min, s.med, s.max, e.min, e.med, e.max, q.min, q.med, q.max, sr.min, sr.med, sr.max, er.min,
                    er.med, er.max);
    }
    return 0;
}

int run_start_parent(const std::string& self, int rounds, const std::string& mode) {
    const std::vector<int> sizes = {200, 2000, 20000};
    std::map<int, std::vector<double>> normal, start, taken, prices, after, median_after, normal_worst;
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const int size = sizes[(k + static_cast<std::size_t>(r)) % sizes.size()];
            auto out = run_child({self, "--run-start-child", std::to_string(size), mode});
            double n = 0, s = 0, t = 0, p = 0, a = 0, m = 0, w = 0;
            if (!out || std::sscanf(out->c_str(),
                                    "normal %lf start %lf taken %lf prices %lf after %lf median-after %lf normal-worst %lf",
                                    &n, &s, &t, &p, &a, &m, &w) != 7) {
                std::fprintf(stderr, "the run-start window of %d addresses did not report: %s\n", size,
                             out ? out->c_str() : "");
                return 1;
            }
            normal[size].push_back(n);
            start[size].push_back(s / n);
            taken[size].push_back(t / n);
            prices[size].push_back(p / n);
            after[size].push_back(a / n);
            median_after[size].push_back(m / n);
            normal_worst[size].push_back(w / n);
        }
        std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }
    std::printf("a session's first run (no price known before it) on the offline test network, %d change events, %s, "
                "%d runs per size (min / median / max)\n",
                RUN_START_EVENTS,
                mode == "first" ? "first start (no glyph set saved)"
                : mode == "refused" ? "every host refused, glyph set as saved" : "glyph set as saved",
                rounds);
    std::printf("each over the median frame before the run: the run's first frame; the frame that takes what the "
                "worker read back (the first frame when the window reads it itself); the frame that takes the "
                "prices; the worst and the median frame from the second until 30 frames after the first reply\n");
    for (int size : sizes) {
        const Spread n = spread(normal[size]), s = spread(start[size]), t = spread(taken[size]), p = spread(prices[size]),
                     a = spread(after[size]), m = spread(median_after[size]), w = spread(normal_worst[size]);
        std::printf("%6d addresses: normal %.3f / %.3f / %.3f ms; first %.2f / %.2f / %.2f; taken %.2f / %.2f / %.2f; "
                    "prices %.2f / %.2f / %.2f; worst after %.2f / %.2f / %.2f; median after %.2f / %.2f / %.2f; "
                    "the worst normal frame %.2f / %.2f / %.2f\n",
                    size, n.min, n.med, n.max, s.min, s.med, s.max, t.min, t.med, t.max, p.min, p.med, p.max, a.min, a.med,
                    a.max, m.min, m.med, m.max, w.min, w.med, w.max);
    }
    return 0;
}

// The runs' child prints a line per run; this passes them on, and says when it failed.
int runs_parent(const std::string& self, int runs, int addresses, bool first_start) {
    auto run = bench::run_child({self, "--runs-child", std::to_string(addresses), std::to_string(runs),
                                 first_start ? "first" : "cached"});
    if (!run) return 1;
    std::printf("%d runs in which every balance changes, %d addresses, %s; each frame over the median frame before the "
                "first run (the frames drawn during a run follow frames that took a hundred logic passes: not a run's "
                "own frames); memory in MB once the window has settled after each run, and once the allocator gave back "
                "what was freed\n",
                runs, addresses, first_start ? "first start (no glyph set saved)" : "glyph set as saved");
    std::printf("%s", run->output.c_str());
    return run->ok ? 0 : 1;
}

int delete_parent(const std::string& self, int rounds, int addresses) {
    struct Seen {
        std::vector<double> normal, cpu[2], wall[2], after_cpu[2], after_wall[2];
    };
    std::map<std::string, Seen> seen;
    const std::vector<std::string> kinds = {"address", "group"};
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const std::string& kind = kinds[(k + static_cast<std::size_t>(r)) % kinds.size()];
            auto out = run_child({self, "--delete-child", std::to_string(addresses), kind});
            double n = 0, nw = 0, d[2] = {}, dw[2] = {}, a[2] = {}, aw[2] = {};
            std::size_t left = 0;
            int saved = 0;
            if (!out ||
                std::sscanf(out->c_str(),
                            "normal %lf %lf delete %lf %lf after %lf %lf delete %lf %lf after %lf %lf left %zu saved %d", &n,
                            &nw, &d[0], &dw[0], &a[0], &aw[0], &d[1], &dw[1], &a[1], &aw[1], &left, &saved) != 12 ||
                !saved) {
                std::fprintf(stderr, "the %s deletes did not report or did not save: %s\n", kind.c_str(),
                             out ? out->c_str() : "");
                return 1;
            }
            Seen& s = seen[kind];
            s.normal.push_back(n);
            for (int i = 0; i < 2; ++i) {
                s.cpu[i].push_back(d[i] / n);
                s.wall[i].push_back(dw[i] / nw);
                s.after_cpu[i].push_back(a[i] / n);
                s.after_wall[i].push_back(aw[i] / nw);
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }
    std::printf("two deletes in a row while no run is going, %d addresses in %d groups, %d runs each (min / median / "
                "max), each over the median frame before the first\n",
                addresses, GROUPS, rounds);
    for (const std::string& kind : kinds) {
        const Seen& s = seen[kind];
        const Spread n = spread(s.normal);
        std::printf("%-8s normal %.3f / %.3f / %.3f ms\n", kind.c_str(), n.min, n.med, n.max);
        for (int i = 0; i < 2; ++i) {
            const Spread c = spread(s.cpu[i]), w = spread(s.wall[i]), ac = spread(s.after_cpu[i]),
                         aw = spread(s.after_wall[i]);
            std::printf("  %s delete: its frame CPU %.2f / %.2f / %.2f, wall %.2f / %.2f / %.2f; worst of the %d after "
                        "CPU %.2f / %.2f / %.2f, wall %.2f / %.2f / %.2f\n",
                        i == 0 ? "first " : "second", c.min, c.med, c.max, w.min, w.med, w.max, DELETE_AFTER, ac.min,
                        ac.med, ac.max, aw.min, aw.med, aw.max);
        }
    }
    return 0;
}

int hover_parent(const std::string& self, int rounds) {
    const std::vector<int> sizes = {200, 20000};
    std::map<int, std::vector<double>> normal, shown, worst;
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const int size = sizes[(k + static_cast<std::size_t>(r)) % sizes.size()];
            auto out = run_child({self, "--hover-child", std::to_string(size)});
            double n = 0, s = 0, w = 0;
            if (!out || std::sscanf(out->c_str(), "normal %lf shown %lf worst %lf", &n, &s, &w) != 3) {
                std::fprintf(stderr, "the hover at %d did not report: %s\n", size, out ? out->c_str() : "");
                return 1;
            }
            normal[size].push_back(n);
            shown[size].push_back(s / n);
            worst[size].push_back(w / n);
        }
        std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }
    std::printf("the first hover over a group's %s, %d runs per size (min / median / max), each over the median frame "
                "before it\n",
                HOVERED_BUTTON, rounds);
    for (int size : sizes) {
        const Spread n = spread(normal[size]), s = spread(shown[size]), w = spread(worst[size]);
        std::printf("%6d addresses: normal %.3f / %.3f / %.3f ms; the frame that shows the tooltip %.2f / %.2f / %.2f; "
                    "worst of the %d after the move %.2f / %.2f / %.2f\n",
                    size, n.min, n.med, n.max, s.min, s.med, s.max, HOVER_AFTER, w.min, w.med, w.max);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--size") == 0)
        return size_child(std::atoi(argv[2]), std::atoi(argv[3]), std::max(20, std::atoi(argv[4])));
    if (argc == 4 && std::strcmp(argv[1], "--run-end-child") == 0)
        return run_end_child(std::atoi(argv[2]), std::strcmp(argv[3], "first") == 0);
    if (argc == 3 && std::strcmp(argv[1], "--run-child") == 0) return run_through_child(std::atoi(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--run-start-child") == 0)
        return run_start_child(std::atoi(argv[2]), argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "--runs-child") == 0)
        return runs_child(std::atoi(argv[2]), std::atoi(argv[3]), std::strcmp(argv[4], "first") == 0);
    if (argc == 3 && std::strcmp(argv[1], "--hover-child") == 0) return hover_child(std::atoi(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--delete-child") == 0)
        return delete_child(std::atoi(argv[2]), std::strcmp(argv[3], "group") == 0);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--write-records") == 0) {
        fs::create_directories(argv[2]);
        store::set_data_dir(fs::absolute(argv[2]));
        write_records(std::max(1, std::atoi(argv[3])), argc == 5 ? std::atoi(argv[4]) : RUN_START_EVENTS, false);
        return 0;
    }
    auto self = sys::executable_path();
    if (!self) return 2;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs a display: python3 tests/with_xvfb.py 1240x860x24 -- %s\n", argv[0]);
        return 2;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--run") == 0)
        return run_parent(self->string(), argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
    if (argc >= 2 && std::strcmp(argv[1], "--run-end") == 0)
        return run_end_parent(self->string(), argc > 2 ? std::max(1, std::atoi(argv[2])) : 5,
                              argc > 3 ? std::max(2, std::atoi(argv[3])) : 200, argc > 4 && std::strcmp(argv[4], "first") == 0);
    if (argc >= 2 && std::strcmp(argv[1], "--run-start") == 0)
        return run_start_parent(self->string(), argc > 2 ? std::max(1, std::atoi(argv[2])) : 5,
                                argc > 3 ? argv[3] : "cached");
    if (argc >= 2 && std::strcmp(argv[1], "--runs") == 0)
        return runs_parent(self->string(), argc > 2 ? std::max(1, std::atoi(argv[2])) : 10,
                           argc > 3 ? std::max(2, std::atoi(argv[3])) : 200, argc > 4 && std::strcmp(argv[4], "first") == 0);
    if (argc >= 2 && std::strcmp(argv[1], "--delete") == 0)
        return delete_parent(self->string(), argc > 2 ? std::max(1, std::atoi(argv[2])) : 3,
                             argc > 3 ? std::max(20, std::atoi(argv[3])) : 20000);
    if (argc >= 2 && std::strcmp(argv[1], "--hover") == 0)
        return hover_parent(self->string(), argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int frames = argc > 2 ? std::max(20, std::atoi(argv[2])) : 200;
    return sizes_parent(self->string(), rounds, frames);
}
