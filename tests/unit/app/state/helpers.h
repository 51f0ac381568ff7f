// Shared pieces of the query-run tests: a private data folder, sample addresses and a fake
// clock whose sleeps only move time forward.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/frame_logic.h"
#include "app/state/query/query_run.h"
#include "app/state/query/worker_msg.h"
#include "base/channel.h"
#include "store/data_dir.h"
#include "store/json_file.h"
#include "support/data_folder.h"

namespace qr_test {

namespace fs = std::filesystem;

inline const std::string BTC = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
inline const std::string LTC = "ltc1qxtm55gultqzhqzl2p3ks50hg2478y3hehuj6dz";
inline const std::string DOGE = "DEa7damK8MsbdCJztidBasZKVsDLJifWfE";
inline const std::string EVM = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
inline const std::string TRON = "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb";
inline const std::string XRP = "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh";

// Every test works in a fresh, missing data folder of this process; its runs' writes end before
// the folder goes.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::set_data_dir(fs::temp_directory_path() / ("ambervane_query_run_test_" + std::to_string(::getpid())));
        dir_ = store::data_dir();
        store::forget_record_file_troubles();  // each test starts as a fresh run
        ASSERT_NE(dir_.string().find("ambervane_query_run_test_"), std::string::npos);
        testsupport::remove_data_folder(dir_);
    }
    void TearDown() override { testsupport::remove_data_folder(dir_); }
    void write_raw(const std::string& name, const std::string& bytes) const {
        fs::create_directories(dir_);
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::optional<std::string> read_raw(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

// Monotonic time that only moves when the worker sleeps.
struct FakeClock {
    std::mutex m;
    std::chrono::steady_clock::time_point t{std::chrono::hours(1000)};
    std::vector<std::chrono::steady_clock::duration> sleeps;

    void install(app::WorkerServices& s) {
        s.sleep = [this](std::chrono::steady_clock::duration d) {
            std::lock_guard<std::mutex> lock(m);
            sleeps.push_back(d);
            t += d;
        };
        s.now = [this] {
            std::lock_guard<std::mutex> lock(m);
            return t;
        };
    }
};

// A query run in flight as the views see it: the state holds the run's receiving end.
inline void fake_run_in_flight(app::App& app, std::size_t done, std::size_t total) {
    auto [tx, rx] = base::make_channel<app::WorkerMsg>();
    app.query.query_receiver.emplace(std::move(rx));
    app.query.progress_done = done;
    app.query.progress_total = total;
}

// A logic pass that reaches nothing outside the state.
inline app::LogicHost quiet_host() {
    app::LogicHost h;
    h.now = [] { return app::Clock::time_point{}; };
    h.local_time = [] { return std::string("2026-01-02 03:04"); };
    h.repaint_after = [](std::chrono::seconds) {};
    h.start_run = [](bool) { return false; };
    h.close_requested = [] { return false; };
    h.cancel_close = h.hide_window = h.show_window = h.flash_window = h.close_window = [] {};
    h.window_visible = h.window_foreground = [] { return false; };
    h.request_tray_icon = [] {};
    h.send_notification = [](const engine::NotificationSummary&) {};
    h.take_desktop_answers = [] { return std::vector<app::DesktopAnswer>{}; };
    h.beep = [](app::Beep) {};
    h.take_query_request = h.take_show_request = h.hidden_to_tray = [] { return false; };
    h.set_hidden_to_tray = [](bool) {};
    return h;
}

// Every message waiting on the receiver, in order, until it is empty or disconnected.
inline std::vector<app::WorkerMsg> drain(base::Receiver<app::WorkerMsg>& rx) {
    std::vector<app::WorkerMsg> out;
    for (;;) {
        auto r = rx.try_recv();
        if (!r.has_value()) break;
        out.push_back(std::move(*r.value));
    }
    return out;
}

// Waits (up to a generous bound) until the worker's last message or its disconnection.
inline std::vector<app::WorkerMsg> collect_until_end(base::Receiver<app::WorkerMsg>& rx,
                                                     std::chrono::seconds bound = std::chrono::seconds(60)) {
    std::vector<app::WorkerMsg> out;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        auto r = rx.recv_for(std::chrono::milliseconds(200));
        if (r.disconnected()) break;
        if (!r.has_value()) continue;
        const bool last = std::holds_alternative<app::CycleFinished>(*r.value);
        out.push_back(std::move(*r.value));
        if (last) break;
    }
    return out;
}

// Tag sequence of a message list ("0 2 1 3 3 4 5").
inline std::string tags(const std::vector<app::WorkerMsg>& msgs) {
    std::string s;
    for (const auto& m : msgs) {
        if (!s.empty()) s += ' ';
        s += std::to_string(m.index());
    }
    return s;
}

// The parts of the application state a run start touches, with a starter that, unless told
// otherwise, keeps the job for inspection instead of starting a thread.
struct Harness {
    store::Records records;
    app::QueryRun query = stale_run();

    std::int64_t now = 1800000000;
    std::chrono::steady_clock::time_point mono{std::chrono::hours(5)};
    std::vector<app::RefreshJob> jobs;
    bool spawn_fails = false;

    // What an earlier run left, for a start to reset.
    static app::QueryRun stale_run() {
        app::QueryRun run;
        run.progress_done = 7;
        run.progress_total = 9;
        run.new_events = 1;
        run.scan_errors = {"old"};
        return run;
    }
    app::QueryRunEnv env() {
        app::QueryRunEnv e;
        e.repaint = [] {};
        e.now_unix = [this] { return now; };
        e.now_monotonic = [this] { return mono; };
        e.spawn = [this](app::RefreshJob job) {
            if (spawn_fails) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            jobs.push_back(std::move(job));
        };
        return e;
    }
    bool start(bool force) { return start_with(env(), force); }
    // Waits for the saves the start queued on the records' writer and takes their outcome.
    void take_saves() { (void)app::take_queued_saves(query, true); }
    // Starts as the window does and takes the run's first message as its logic pass would: a
    // job kept for inspection is worked out here, a worker thread's message is waited for.
    bool start_with(const app::QueryRunEnv& e, bool force) {
        const std::size_t kept = jobs.size();
        if (!app::start_query_worker(records, query, e, force)) return false;
        std::optional<app::RunPrepared> prepared;
        if (jobs.size() > kept) {
            prepared = app::prepare_run(jobs.back());
        } else {
            auto r = query.query_receiver->recv_for(std::chrono::seconds(60));
            if (!r.has_value() || !std::holds_alternative<app::RunPrepared>(*r.value)) return false;
            prepared = std::get<app::RunPrepared>(std::move(*r.value));
        }
        return app::take_run_prepared(records, query, *prepared);
    }
};

}  // namespace qr_test
