// The per-frame logic pass without a window: a real channel fed by hand, a clock that moves only
// when told, and a host that records what the pass asked of the window, the tray and the desktop.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/state/app_query.h"
#include "app/state/frame_logic.h"
#include "app/state/launch_options.h"
#include "app/state/record_saves.h"
#include "app/state/query/refresh_worker.h"
#include "app/state/top_bar_model.h"
#include "app/state/user_actions.h"
#include "chains/balances.h"
#include "chains/texts.h"
#include "helpers.h"
#include "netsim/netsim.h"
#include "store/addresses.h"
#include "store/events.h"
#include "store/history.h"
#include "store/json_file.h"
#include "store/settings.h"
#include "store/snapshot.h"
#include "zq_theme/palette.h"

using chains::Chain;
using namespace qr_test;
using namespace std::chrono_literals;

namespace {

const std::string BTC_KEY = BTC + "|btc|BTC";

struct FakeHost {
    app::Clock::time_point t{std::chrono::hours(100)};
    std::vector<std::chrono::seconds> repaints;
    std::vector<bool> runs;  // force flag of each start
    bool start_opens_run = true;
    std::optional<base::Sender<app::WorkerMsg>> run_sender;
    app::App* app = nullptr;

    bool close = false, cancelled = false, closed = false, hidden = false, shown = false, flashed = false;
    bool visible = true, foreground = false;
    bool tray_available = true, notification_service = true;
    // A desktop that answers at once; when false, answers wait in `held` until the test lets them go.
    bool desktop_answers = true;
    std::vector<app::DesktopAnswer> answers, held;
    int tray_calls = 0;
    std::vector<engine::NotificationSummary> notifications;
    std::vector<app::Beep> beeps;
    bool query_request = false, show_request = false, hidden_to_tray = false;

    app::LogicHost host() {
        app::LogicHost h;
        h.now = [this] { return t; };
        h.local_time = [] { return std::string("2026-01-02 03:04"); };
        h.repaint_after = [this](std::chrono::seconds d) { repaints.push_back(d); };
        h.start_run = [this](bool force) {
            if (app->query.query_receiver) return false;
            runs.push_back(force);
            if (!start_opens_run) return false;
            auto [tx, rx] = base::make_channel<app::WorkerMsg>();
            app->query.query_receiver.emplace(std::move(rx));
            run_sender.emplace(std::move(tx));
            return true;
        };
        h.close_requested = [this] { return close; };
        h.cancel_close = [this] { cancelled = true; };
        h.hide_window = [this] { hidden = true; };
        h.show_window = [this] { shown = true; };
        h.window_visible = [this] { return visible; };
        h.window_foreground = [this] { return foreground; };
        h.flash_window = [this] { flashed = true; };
        h.close_window = [this] { closed = true; };
        h.request_tray_icon = [this] {
            ++tray_calls;
            (desktop_answers ? answers : held).push_back({app::DesktopAnswer::Kind::TrayIcon, tray_available});
        };
        h.send_notification = [this](const engine::NotificationSummary& s) {
            notifications.push_back(s);
            (desktop_answers ? answers : held)
                .push_back({app::DesktopAnswer::Kind::Notification, notification_service, s.urgent});
        };
        h.take_desktop_answers = [this] { return std::exchange(answers, {}); };
        h.beep = [this](app::Beep b) { beeps.push_back(b); };
        h.take_query_request = [this] { return std::exchange(query_request, false); };
        h.take_show_request = [this] { return std::exchange(show_request, false); };
        h.hidden_to_tray = [this] { return hidden_to_tray; };
        h.set_hidden_to_tray = [this](bool on) { hidden_to_tray = on; };
        return h;
    }
    // Anything of the tray, the desktop or the window beyond frames and clocks.
    bool touched_outside() const {
        return tray_calls || !notifications.empty() || !beeps.empty() || flashed || hidden || cancelled || closed;
    }
};

chains::Holding btc(base::i128 amount, base::i128 pending = 0) { return {"BTC", amount, pending, 8}; }

app::BalanceReply reply(const std::string& addr, std::vector<chains::Holding> holdings, Chain chain = Chain::Btc) {
    return app::BalanceReply{chain, addr, std::nullopt, std::move(holdings)};
}
app::BalanceReply failed(const std::string& addr, const std::string& error, Chain chain = Chain::Btc) {
    return app::BalanceReply{chain, addr, error, {}};
}

store::ChangeEvent event(std::string kind, bool dust = false) {
    store::ChangeEvent e;
    e.time = "2026-01-01 00:00";
    e.addr = EVM;
    e.chain = "eth";
    e.sym = "USDT";
    e.dec = 6;
    e.delta = 1;
    e.kind = std::move(kind);
    e.dust = dust;
    return e;
}

// Holds the thread that takes what is lent for saves (and a run's records at its end) with a
// copy of its own until released: whatever is lent behind it stays lent meanwhile.
class HeldTaker {
public:
    HeldTaker()
        : save_(app::queue_lent_save(
              [gone = let_go_.get_future().share()] {
                  gone.wait();
                  return std::function<store::WriteResult()>([] { return store::WriteResult{}; });
              },
              loans_.lend(), {})) {}
    ~HeldTaker() { release(); }
    void release() {
        if (released_) return;
        released_ = true;
        let_go_.set_value();
        EXPECT_TRUE(save_.recv().has_value());
    }

private:
    std::promise<void> let_go_;
    base::Loans loans_;
    base::Receiver<store::WriteResult> save_;
    bool released_ = false;
};

class FrameLogic : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        fs::create_directories(dir_);
        app.records.groups = {{"我的錢包", 1000000, false}, {"鯨魚", 500, true}};
        app.records.addresses = {{"冷錢包", BTC, "我的錢包", true}, {"主錢包", EVM, "我的錢包", false}, {"大戶", XRP, "鯨魚", false}};
        app.window.notify_window = reinterpret_cast<app::WindowHandle>(0x1);
        app.query.auto_query_clock = fake.t;
        app.query.alarm_clock = fake.t;
        app.records.settings.auto_query = false;  // timers are off unless a test turns them on
        fake.app = &app;
        zq_theme::current_theme = 3;
    }
    void TearDown() override {
        app::set_active_layout(app::Layout::Desktop);
        DataDirTest::TearDown();
    }

    // The events of the run: the last of the records' events.
    std::vector<store::ChangeEvent> run_events() const {
        const std::size_t n = std::min(app.query.new_events, app.records.events.size());
        return {app.records.events.end() - static_cast<std::ptrdiff_t>(n), app.records.events.end()};
    }

    // A run in flight whose worker the test plays; started as the run starter does.
    base::Sender<app::WorkerMsg>& begin_run() {
        app.query.new_events = 0;
        app.query.scan_errors.clear();
        auto [tx, rx] = base::make_channel<app::WorkerMsg>();
        app.query.query_receiver.emplace(std::move(rx));
        sender.emplace(std::move(tx));
        return *sender;
    }
    // A folder where the record file should be: its save fails.
    void block(const std::string& name) {
        fs::remove_all(dir_ / name);
        fs::create_directories(dir_ / name / "in_the_way");
    }
    void send(app::WorkerMsg m) { ASSERT_TRUE(sender->send(std::move(m))); }
    // A frame, and those the logic asks for at once, as the window draws them.
    void frame() {
        for (int more = 0; more < 100; ++more) {
            const std::size_t asked = fake.repaints.size();
            app::run_frame_logic(app, fake.host());
            if (std::find(fake.repaints.begin() + static_cast<std::ptrdiff_t>(asked), fake.repaints.end(),
                          std::chrono::seconds{0}) == fake.repaints.end())
                break;
        }
    }
    // A run's records are written on a thread of their own: waits for them and takes how the run
    // went, as a later frame does.
    void saved() { app::take_record_saves(app, true); }
    // A whole run through the real starter, worker thread, services and logic pass, without the
    // worker's waits; `stub`, when given, puts some services in the network's place.
    void whole_run(const std::function<void(app::WorkerServices&)>& stub = {}) {
        std::promise<void> worker_done;
        app::QueryRunEnv env = app::default_query_run_env({});
        env.services.sleep = [](std::chrono::steady_clock::duration) {};
        if (stub) stub(env.services);
        env.spawn = [&worker_done](app::RefreshJob job) {
            std::thread([&worker_done, job = std::move(job)]() mutable {
                app::refresh_worker(std::move(job));
                worker_done.set_value();
            }).detach();
        };
        ASSERT_TRUE(app::start_query_run(app, env, true));
        for (int i = 0; i < 6000 && app::run_in_flight(app.query); ++i) {
            frame();
            if (app::run_in_flight(app.query)) std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(worker_done.get_future().wait_for(60s), std::future_status::ready);
        saved();
        ASSERT_FALSE(app::run_in_flight(app.query));
    }
    // A run that brings these events (as a scan) and ends.
    void run_with_events(std::vector<store::ChangeEvent> events) {
        begin_run();
        send(app::ScanDone{std::move(events), {}});
        send(app::CycleFinished{});
        frame();
        saved();
    }

    app::App app;
    FakeHost fake;
    std::optional<base::Sender<app::WorkerMsg>> sender;
};

}  // namespace

TEST_F(FrameLogic, MessagesApplyInOrderAndTheRunEndsAtItsLastMessage) {
    app.market.bitopro_prices = {{"old_twd", 1.0}, {"btc_twd", 2900000.0}};
    app.records.snapshot[BTC_KEY] = "100";
    app.query.progress_total = 3;
    begin_run();
    send(chains::BitoProPrices{{{"btc_twd", 1.0}, {"btc_twd", 3000000.0}, {"eth_twd", 90000.0}}, std::nullopt, {"eth_twd"}});
    send(app::BitoProStats{{{"btc_twd", chains::QuoteStats{}}}});
    send(app::BinanceQuotes{"幣安連不上", {}, {}});
    send(reply(BTC, {btc(150, 5)}));
    send(reply(EVM, {{"ETH", 7, 0, 18}}, Chain::Eth));
    frame();
    EXPECT_TRUE(app.query.query_receiver.has_value()) << "no last message yet: still in flight";
    EXPECT_EQ(app.market.bitopro_prices, (chains::PriceMap{{"btc_twd", 2900000.0}, {"eth_twd", 90000.0}, {"old_twd", 1.0}}))
        << "a pair quoted twice, or left out, keeps its last good price; the other exchange vouches for the new one";
    EXPECT_EQ(app.market.binance_error, "幣安連不上");
    EXPECT_EQ(app.query.progress_done, 2u);
    EXPECT_EQ(app.records.snapshot[BTC_KEY], "155");
    EXPECT_EQ(app.query.pending_amounts[BTC_KEY], 5);
    ASSERT_EQ(run_events().size(), 1u) << "the first ETH balance is recorded silently";
    EXPECT_EQ(run_events()[0].kind, "") << "an inflow, even on a cold wallet";
    EXPECT_FALSE(app.view.status.has_value());

    // Two replies and the last message in one frame; what follows it in that frame is dropped.
    send(chains::BitoProPrices{{}, "幣託連不上", {}});
    send(reply(BTC, {btc(160)}));
    send(app::CycleFinished{});
    send(reply(XRP, {{"XRP", 1, 0, 6}}, Chain::Xrp));
    frame();
    saved();
    EXPECT_FALSE(app.query.query_receiver.has_value());
    EXPECT_EQ(app.market.bitopro_error, "幣託連不上");
    EXPECT_EQ(app.market.bitopro_prices.count("eth_twd"), 1u) << "a failed feed keeps the old prices";
    EXPECT_EQ(app.query.progress_done, 3u);
    EXPECT_EQ(app.query.pending_amounts.count(BTC_KEY), 0u) << "a pending amount back to zero leaves the map";
    EXPECT_EQ(app.records.snapshot.count(XRP + "|xrp|XRP"), 0u) << "dropped after the last message";
    EXPECT_EQ(app.query.last_query, "2026-01-02 03:04");
    EXPECT_EQ(store::load_snapshot()[BTC_KEY], "160");
    ASSERT_TRUE(app.view.status.has_value());
    EXPECT_EQ(app.view.status->text, "查詢完成");
    EXPECT_EQ(store::load_events().size(), 2u);
    ASSERT_EQ(app.records.history.size(), 1u) << "one value-history point, read back";
}

// Applying a run's last replies and ending the run (the records handed to the writer, the
// notification) fall in two frames: the end waits for the frame after, which the logic asks for.
// The worker's thread may end meanwhile; the run was not cut short. The last message alone ends
// the run in its own frame.
TEST_F(FrameLogic, TheRunEndsInTheFrameAfterItsLastReplies) {
    app.records.snapshot[BTC_KEY] = "100";
    begin_run();
    send(reply(BTC, {btc(150)}));
    send(app::CycleFinished{});
    app::run_frame_logic(app, fake.host());
    EXPECT_EQ(app.records.snapshot[BTC_KEY], "150");
    EXPECT_TRUE(app.query.query_receiver.has_value()) << "not ended yet";
    EXPECT_FALSE(app.query.run_saves.has_value());
    EXPECT_EQ(fake.repaints.front(), std::chrono::seconds{0}) << "the next frame at once";
    sender.reset();
    app::run_frame_logic(app, fake.host());
    EXPECT_FALSE(app.query.query_receiver.has_value());
    saved();
    EXPECT_EQ(app.view.status->text, "查詢完成");
    EXPECT_EQ(store::load_snapshot()[BTC_KEY], "150");

    begin_run();
    send(app::CycleFinished{});
    app::run_frame_logic(app, fake.host());
    EXPECT_FALSE(app.query.query_receiver.has_value());
    EXPECT_TRUE(app.query.run_saves.has_value());
    saved();

    // Many messages at once are taken a few a frame, each frame asking for the next at once.
    const std::size_t many = app::RUN_MESSAGES_PER_FRAME + 3;
    begin_run();
    app.query.progress_done = 0;
    for (std::size_t i = 0; i < many; ++i) send(reply(BTC, {btc(static_cast<base::i128>(200 + i))}));
    send(app::CycleFinished{});
    fake.repaints.clear();
    app::run_frame_logic(app, fake.host());
    EXPECT_EQ(app.query.progress_done, app::RUN_MESSAGES_PER_FRAME);
    EXPECT_EQ(fake.repaints.front(), std::chrono::seconds{0});
    app::run_frame_logic(app, fake.host());
    EXPECT_EQ(app.query.progress_done, many);
    EXPECT_TRUE(app.query.query_receiver.has_value());
    app::run_frame_logic(app, fake.host());
    EXPECT_FALSE(app.query.query_receiver.has_value());
    saved();
    EXPECT_EQ(store::load_snapshot()[BTC_KEY], std::to_string(200 + many - 1));
}

TEST_F(FrameLogic, BalanceRepliesReadTheAddressList) {
    app.market.bitopro_prices = {{"btc_twd", 3000000.0}, {"xrp_twd", 20.0}};
    app.records.snapshot[BTC_KEY] = "500";
    app.records.snapshot[XRP + "|xrp|XRP"] = "100000000";
    app.records.snapshot[EVM + "|eth|ETH"] = "10";
    app.query.task_errors[{EVM, Chain::Bsc}] = "old";
    begin_run();
    send(reply(BTC, {btc(400)}));                                        // cold outflow
    send(reply(XRP, {{"XRP", 100000010, 0, 6}}, Chain::Xrp));           // watch: NT$ 0.0002, below 500
    send(reply(XRP, {{"XRP", 200000000, 0, 6}}, Chain::Xrp));           // watch: NT$ 1,999.9998
    send(failed(EVM, "逾時", Chain::Bsc));
    send(failed(EVM, "再次逾時", Chain::Bsc));
    send(reply(EVM, {{"ETH", 4, 0, 18}}, Chain::Eth));
    frame();
    ASSERT_EQ(run_events().size(), 3u);
    EXPECT_EQ(run_events()[0].kind, "out");
    EXPECT_EQ(run_events()[0].label, "冷錢包");
    EXPECT_EQ(run_events()[1].kind, "whale");
    EXPECT_EQ(run_events()[1].note, "觀察地址「大戶」大額轉入");
    EXPECT_EQ(run_events()[2].kind, "");
    EXPECT_EQ(app.records.snapshot[XRP + "|xrp|XRP"], "200000000") << "a change below the threshold still moves the snapshot";
    EXPECT_EQ(app.query.task_errors.size(), 1u);
    EXPECT_EQ((app.query.task_errors[{EVM, Chain::Bsc}]), "再次逾時");
    EXPECT_EQ(app.records.events, run_events());

    send(reply(EVM, {}, Chain::Bsc));
    frame();
    EXPECT_TRUE(app.query.task_errors.empty()) << "a good reply clears the pair's error";
}

// Balance replies through the real client, adapters and logic pass on cold-wallet addresses
// holding something of every coin the replies speak of.
class BalanceReplies : public FrameLogic {
protected:
    using json = nlohmann::json;

    void SetUp() override {
        FrameLogic::SetUp();
        app.records.addresses = {{"冷錢包", BTC, "我的錢包", true},   {"冷EVM", EVM, "我的錢包", true},
                                 {"冷DOGE", DOGE, "我的錢包", true}, {"冷TRON", TRON, "我的錢包", true},
                                 {"冷XRP", XRP, "我的錢包", true}};
        app.market.bitopro_prices = {{"btc_twd", 3000000.0}, {"eth_twd", 100000.0}, {"usdt_twd", 32.0},
                                     {"doge_twd", 5.0},      {"trx_twd", 8.0},      {"xrp_twd", 20.0}};
        app.records.snapshot = {{BTC_KEY, "9000000000"},        {EVM + "|eth|ETH", "2000000000000000000"},
                                {EVM + "|eth|USDT", "1500000"}, {DOGE + "|doge|DOGE", "100000000"},
                                {TRON + "|tron|TRX", "5000000"}, {TRON + "|tron|USDT", "1500000"},
                                {XRP + "|xrp|XRP", "25000000"}};
    }

    // One shape of reply: the reply's body and the text it must be refused with.
    struct Shape {
        const char* what;
        std::string reply;
        std::string error;
    };

    // Every shape fails its pair with its text; every stored balance stays, so no change, event or
    // alarm comes of any of them, and the run's saves hold the balances as they were.
    void expect_refused(Chain chain, const std::string& addr, const std::vector<Shape>& shapes) {
        const store::Snapshot before = app.records.snapshot;
        begin_run();
        for (const Shape& c : shapes) {
            SCOPED_TRACE(c.what);
            chains::BalancesResult r = chains::balances_from_reply(chain, addr, 200, c.reply);
            EXPECT_EQ(r.error, c.error);
            send(app::BalanceReply{chain, addr, r.error, r.holdings});
            frame();
            EXPECT_EQ((app.query.task_errors[{addr, chain}]), c.error);
            EXPECT_EQ(app.records.snapshot, before);
            EXPECT_TRUE(run_events().empty());
        }
        send(app::CycleFinished{});
        frame();
        saved();
        EXPECT_TRUE(app.records.events.empty());
        EXPECT_FALSE(app.records.settings.cold_alert);
        EXPECT_FALSE(app.records.settings.dust_alert);
        EXPECT_TRUE(fake.notifications.empty());
        EXPECT_EQ(store::load_snapshot(), before);
        EXPECT_TRUE(store::load_events().empty());
    }

    // A run of the one reply, from the balances `held`: the reply must read.
    void run_reply(const store::Snapshot& held, Chain chain, const std::string& addr, const std::string& reply) {
        app.records.snapshot = held;
        app.figures.changed(app::figure_inputs::SNAPSHOT);
        chains::BalancesResult r = chains::balances_from_reply(chain, addr, 200, reply);
        ASSERT_TRUE(r.ok()) << *r.error;
        begin_run();
        send(app::BalanceReply{chain, addr, r.error, r.holdings});
        send(app::CycleFinished{});
        frame();
        saved();
    }

    // Replies as the services write them: JSON values; a reply that only text can hold (a key
    // twice, "-0") stands in the tables as written.
    static std::string esplora(const json& body) { return body.dump(); }
    static std::string doge(const json& body) { return body.dump(); }
    static std::string tron(const json& body) { return body.dump(); }
    // TronGrid's account with this member beside its TRX.
    static std::string tron_account(const std::string& key, json value) {
        json account = {{"balance", 5000000}};
        account[key] = std::move(value);
        return tron({{"data", json::array({account})}, {"success", true}});
    }
    static std::string xrpl(json result) { return json{{"result", std::move(result)}}.dump(); }
    // A validated ledger's result for an emptied account, with these members beside or instead.
    static json validated_result(const json& members) {
        json result = {{"account_data", {{"Balance", "0"}}}, {"ledger_index", 90000000}, {"status", "success"}, {"validated", true}};
        result.update(members);
        return result;
    }
    // The answers to the batch of every ETH row: `first` (its "result" or "error") for ETH, `tokens`
    // for every token row.
    static std::string eth_rows(const json& first, const json& tokens = {{"result", "0x" + std::string(63, '0') + "1"}}) {
        json batch = json::array();
        for (std::size_t i = 0; i < chains::coin_rows(Chain::Eth).size(); ++i) {
            json answer = i == 0 ? first : tokens;
            answer["jsonrpc"] = "2.0";
            answer["id"] = i;
            batch.push_back(std::move(answer));
        }
        return batch.dump();
    }
    static std::string eth_balance(json result) { return eth_rows({{"result", std::move(result)}}); }
    static constexpr const char* ETH_ROW0 = R"({"jsonrpc":"2.0","id":0,"result":"0x1bc16d674ec80000"})";
    // Batch text: `first` answering the ETH row, a good answer for every token row, then `extra`.
    static std::string eth_answers(const std::string& first, const std::string& extra = "") {
        std::string text = "[" + first;
        for (std::size_t i = 1; i < chains::coin_rows(Chain::Eth).size(); ++i)
            text += R"(,{"jsonrpc":"2.0","id":)" + std::to_string(i) + R"(,"result":"0x1"})";
        return text + extra + "]";
    }
};

TEST_F(BalanceReplies, EsploraShapesThatDoNotReadChangeNothing) {
    expect_refused(Chain::Btc, BTC, {
        {"spent more than it received", esplora({{"chain_stats", {{"funded_txo_sum", 1}, {"spent_txo_sum", 9000000001ull}}}}),
         "數字看不懂"},
        {"a sum written twice, the last zeroing it",
         R"({"chain_stats":{"funded_txo_sum":9000000000,"spent_txo_sum":0,"spent_txo_sum":9000000000}})",
         "數字看不懂"},
        {"chain_stats twice",
         R"({"chain_stats":{"funded_txo_sum":9000000000,"spent_txo_sum":0},)"
                      R"("chain_stats":{"funded_txo_sum":9000000000,"spent_txo_sum":9000000000}})",
         "數字看不懂"},
        {"a key twice elsewhere in the reply",
         R"({"address":"a","address":"b","chain_stats":{"funded_txo_sum":9000000000,"spent_txo_sum":0}})",
         "數字看不懂"},
        {"a waiting sum that is text",
         esplora({{"chain_stats", {{"funded_txo_sum", 9000000000ull}, {"spent_txo_sum", 0}}},
                  {"mempool_stats", {{"funded_txo_sum", "0"}, {"spent_txo_sum", 0}}}}),
         "數字看不懂"},
        {"a sum as a float", esplora({{"chain_stats", {{"funded_txo_sum", 9000000000.0}, {"spent_txo_sum", 0}}}}),
         "回應裡沒有餘額"},
        {"waiting spends of more than there is",
         esplora({{"chain_stats", {{"funded_txo_sum", 300000000}, {"spent_txo_sum", 100000000}}},
                  {"mempool_stats", {{"funded_txo_sum", 0}, {"spent_txo_sum", 500000000}}}}),
         "數字看不懂"},
        {"a sum written -0", R"({"chain_stats":{"funded_txo_sum":-0,"spent_txo_sum":0}})", "數字看不懂"},
    });
}

TEST_F(BalanceReplies, DogecoinShapesThatDoNotReadChangeNothing) {
    expect_refused(Chain::Doge, DOGE, {
        {"below zero", doge({{"balance", -5}}), "數字看不懂"},
        {"balance twice", R"({"balance":100000000,"balance":0})", "數字看不懂"},
        {"balance as text", doge({{"balance", "0"}}), "回應裡沒有餘額"},
        {"waiting change as a float", doge({{"balance", 0}, {"unconfirmed_balance", 0.5}}), "數字看不懂"},
        {"no balance beside a final balance", doge({{"balance", 0}, {"unconfirmed_balance", 0}, {"final_balance", 500000000}}),
         "數字看不懂"},
        {"a waiting spend of more than there is", doge({{"balance", 100000000}, {"unconfirmed_balance", -300000000}}),
         "數字看不懂"},
        {"an error beside the balance", doge({{"balance", 0}, {"error", "Limits reached."}}), "BlockCypher 回應失敗"},
        {"balance written -0", R"({"balance":-0})", "數字看不懂"},
    });
}

TEST_F(BalanceReplies, EvmShapesThatDoNotReadChangeNothing) {
    expect_refused(Chain::Eth, EVM, {
        {"token contract without code", eth_rows({{"result", "0x1bc16d674ec80000"}}, {{"result", "0x"}}),
         "數字看不懂"},
        {"empty", eth_balance(""), "數字看不懂"},
        {"0x alone", eth_balance("0x"), "數字看不懂"},
        {"0 without a prefix", eth_balance("0"), "數字看不懂"},
        {"00 without a prefix", eth_balance("00"), "數字看不懂"},
        {"a sign after the prefix", eth_balance("0x+0"), "數字看不懂"},
        {"the prefix twice", eth_balance("0x0x0"), "數字看不懂"},
        {"upper-case prefix", eth_balance("0X0"), "數字看不懂"},
        {"a number, not text", eth_balance(0), "數字看不懂"},
        {"null", eth_balance(nullptr), "數字看不懂"},
        {"answer without a result",
         eth_rows(json::object()), "數字看不懂"},
        {"2^128 - 1 wei", eth_balance("0x" + std::string(32, 'f')), "數字看不懂"},
        {"an id answered twice, the second zero", eth_answers(ETH_ROW0, R"(,{"jsonrpc":"2.0","id":0,"result":"0x0"})"),
         "數字看不懂"},
        {"an id answered twice alike", eth_answers(ETH_ROW0, std::string(",") + ETH_ROW0), "數字看不懂"},
        {"result twice in one answer",
         eth_answers(R"({"jsonrpc":"2.0","id":0,"result":"0x1bc16d674ec80000","result":"0x0"})"), "數字看不懂"},
        {"a JSON-RPC error", eth_rows({{"error", {{"code", -32000}, {"message", "header not found"}}}}),
         "節點錯誤：header not found"},
        {"null beside the answers", eth_answers(R"({"jsonrpc":"2.0","id":0,"result":"0x0"})", ",null"), "數字看不懂"},
        {"a nested array beside the answers",
         eth_answers(R"({"jsonrpc":"2.0","id":0,"result":"0x0"})", "," + std::string(60, '[') + std::string(60, ']')),
         "數字看不懂"},
        {"JSON-RPC 1.0", eth_answers(R"({"jsonrpc":"1.0","id":0,"result":"0x0"})"), "數字看不懂"},
        {"id written -0", eth_answers(R"({"jsonrpc":"2.0","id":-0,"result":"0x0"})"), "數字看不懂"},
    });
}

TEST_F(BalanceReplies, TronShapesThatDoNotReadChangeNothing) {
    const std::string usdt = "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t";
    expect_refused(Chain::Tron, TRON, {
        {"account null", tron({{"data", json::array({nullptr})}, {"success", true}}), "數字看不懂"},
        {"account a number", tron({{"data", json::array({1})}, {"success", true}}), "數字看不懂"},
        {"account a text", tron({{"data", json::array({"x"})}, {"success", true}}), "數字看不懂"},
        {"account a list", tron({{"data", json::array({json::array()})}, {"success", true}}), "數字看不懂"},
        {"two accounts", tron({{"data", json::array({{{"balance", 5000000}}, {{"balance", 0}}})}, {"success", true}}),
         "數字看不懂"},
        {"trc20 an object", tron_account("trc20", {{usdt, "0"}}), "數字看不懂"},
        {"trc20 null", tron_account("trc20", nullptr), "數字看不懂"},
        {"trc20 a text", tron_account("trc20", "0"), "數字看不懂"},
        {"trc20 holding null", tron_account("trc20", json::array({nullptr})), "數字看不懂"},
        {"USDT twice, the last zero", tron_account("trc20", json::array({{{usdt, "1500000"}}, {{usdt, "0"}}})), "數字看不懂"},
        {"USDT with a sign", tron_account("trc20", json::array({{{usdt, "+0"}}})), "數字看不懂"},
        {"USDT with a fraction", tron_account("trc20", json::array({{{usdt, "1.5"}}})), "數字看不懂"},
        {"balance twice", R"({"data":[{"balance":5000000,"balance":0}],"success":true})", "數字看不懂"},
        {"USDT key twice in one entry",
         R"({"data":[{"balance":5000000,"trc20":[{")" + usdt + R"(":"1500000",")" + usdt + R"(":"0"}]}],"success":true})",
         "數字看不懂"},
        {"no accounts beside success as text", tron({{"data", json::array()}, {"success", "false"}}), "TronGrid 回應失敗"},
        {"no accounts beside an error", tron({{"data", json::array()}, {"success", true}, {"error", "rate limited"}}),
         "TronGrid 回應失敗"},
        {"no accounts without success", tron({{"data", json::array()}}), "TronGrid 回應失敗"},
        {"success false", tron({{"data", json::array()}, {"success", false}}), "TronGrid 回應失敗"},
        {"balance written -0", R"({"data":[{"balance":-0}],"success":true})", "數字看不懂"},
    });
}

TEST_F(BalanceReplies, XrplShapesThatDoNotReadChangeNothing) {
    expect_refused(Chain::Xrp, XRP, {
        {"below zero", xrpl({{"account_data", {{"Balance", "-1"}}}}), "數字看不懂"},
        {"minus zero", xrpl({{"account_data", {{"Balance", "-0"}}}}), "數字看不懂"},
        {"plus zero", xrpl({{"account_data", {{"Balance", "+0"}}}}), "數字看不懂"},
        {"an error that is no text beside a balance", xrpl({{"error", 5}, {"account_data", {{"Balance", "0"}}}}),
         "XRP 節點錯誤：?"},
        {"Balance twice",
         R"({"result":{"account_data":{"Balance":"25000000","Balance":"0"},"status":"success"}})",
         "數字看不懂"},
        {"not validated", xrpl(validated_result({{"validated", false}})), "XRP 節點回的不是已驗證的帳本"},
        {"validated as text", xrpl(validated_result({{"validated", "true"}})), "XRP 節點回的不是已驗證的帳本"},
        {"the open ledger's index instead",
         xrpl({{"account_data", {{"Balance", "0"}}}, {"ledger_current_index", 90000004}, {"status", "success"}, {"validated", true}}),
         "XRP 節點回的不是已驗證的帳本"},
        {"status error beside the account", xrpl(validated_result({{"status", "error"}})), "XRP 節點錯誤：?"},
        {"account not found beside a funded account",
         xrpl(validated_result({{"error", "actNotFound"}, {"account_data", {{"Balance", "25000000"}}}})), "數字看不懂"},
    });
}

// What is truly zero still reads as zero, and an outflow from a cold wallet still rings.
TEST_F(BalanceReplies, GenuineZerosAndARealOutflowStillRing) {
    const struct {
        const char* what;
        Chain chain;
        std::string addr;
        std::string reply;
        std::vector<std::string> moved;  // the symbols whose outflow is recorded
    } cases[] = {
        {"TRON never activated", Chain::Tron, TRON, tron({{"data", json::array()}, {"success", true}}), {"TRX", "USDT"}},
        {"every ETH row 0x0", Chain::Eth, EVM,
         eth_rows({{"result", "0x0"}}, {{"result", "0x" + std::string(64, '0')}}),
         {"ETH", "USDT"}},
        {"XRP account not found", Chain::Xrp, XRP, xrpl({{"error", "actNotFound"}, {"status", "error"}}), {"XRP"}},
        {"XRP account emptied", Chain::Xrp, XRP, xrpl(validated_result(json::object())), {"XRP"}},
        {"Bitcoin spent part", Chain::Btc, BTC,
         esplora({{"chain_stats", {{"funded_txo_sum", 9000000000ull}, {"spent_txo_sum", 4000000000ull}}},
                  {"mempool_stats", {{"funded_txo_sum", 0}, {"spent_txo_sum", 0}}}}),
         {"BTC"}},
        {"Dogecoin emptied", Chain::Doge, DOGE, doge({{"balance", 0}, {"unconfirmed_balance", 0}, {"final_balance", 0}}), {"DOGE"}},
        {"Dogecoin spend waiting for its block", Chain::Doge, DOGE,
         doge({{"balance", 100000000}, {"unconfirmed_balance", -100000000}, {"final_balance", 0}}), {"DOGE"}},
        {"Bitcoin spend waiting for its block", Chain::Btc, BTC,
         esplora({{"chain_stats", {{"funded_txo_sum", 9000000000ull}, {"spent_txo_sum", 0}}},
                  {"mempool_stats", {{"funded_txo_sum", 1000000000ull}, {"spent_txo_sum", 5000000000ull}}}}),
         {"BTC"}},
        {"ETH answers out of order", Chain::Eth, EVM,
         R"([{"jsonrpc":"2.0","id":7,"result":"0x0"},{"jsonrpc":"2.0","id":0,"result":"0x0"},)"
                   R"({"jsonrpc":"2.0","id":1,"result":"0x0"},{"jsonrpc":"2.0","id":2,"result":"0x0"},)"
                   R"({"jsonrpc":"2.0","id":6,"result":"0x0"},{"jsonrpc":"2.0","id":5,"result":"0x0"},)"
                   R"({"jsonrpc":"2.0","id":4,"result":"0x0"},{"jsonrpc":"2.0","id":3,"result":"0x0"}])",
         {"ETH", "USDT"}},
    };
    const store::Snapshot held = app.records.snapshot;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.notifications.clear();
        app.records.settings.cold_alert = false;
        run_reply(held, c.chain, c.addr, c.reply);  // each case moves out of what the wallets held at first
        std::vector<std::string> moved;
        for (const auto& e : run_events()) {
            EXPECT_EQ(e.kind, "out");
            EXPECT_LT(e.delta, 0);
            moved.push_back(e.sym);
        }
        EXPECT_EQ(moved, c.moved);
        EXPECT_TRUE(app.records.settings.cold_alert);
        EXPECT_FALSE(fake.notifications.empty());
        for (const auto& sym : c.moved)
            EXPECT_EQ(app.records.snapshot[c.addr + "|" + std::string(chains::chain_key(c.chain)) + "|" + sym],
                      c.chain == Chain::Btc ? "5000000000" : "0");
    }
}

// Replies whose fields cannot all be true together: about another address than the one asked,
// counts that contradict the sums, a ledger that never was, more of a coin than can exist.
TEST_F(BalanceReplies, RepliesThatCannotAllBeTrueChangeNothing) {
    const char* bad = "數字看不懂";
    auto stats = [](std::uint64_t txs, std::uint64_t funded_outputs, std::uint64_t funded, std::uint64_t spent_outputs,
                    std::uint64_t spent) {
        return json{{"funded_txo_count", funded_outputs}, {"funded_txo_sum", funded}, {"spent_txo_count", spent_outputs},
                    {"spent_txo_sum", spent}, {"tx_count", txs}};
    };
    const json held = stats(3, 3, 9000000000ull, 0, 0);  // what the wallet holds, as Esplora gives it
    expect_refused(Chain::Btc, BTC, {
        {"another address", esplora({{"address", "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa"}, {"chain_stats", stats(2, 1, 1000000000, 0, 0)}}),
         bad},
        {"no transaction, yet sums", esplora({{"address", BTC}, {"chain_stats", stats(0, 1, 1000000000, 0, 0)}}), bad},
        {"no waiting transaction, yet waiting sums",
         esplora({{"chain_stats", held}, {"mempool_stats", stats(0, 0, 0, 1, 5000000000ull)}}), bad},
        {"no output received, yet a sum", esplora({{"chain_stats", stats(2, 0, 1000000000, 0, 0)}}), bad},
        {"more outputs spent than received", esplora({{"chain_stats", stats(5, 2, 9000000000ull, 3, 1000)}}), bad},
        {"more than 21 million BTC", esplora({{"chain_stats", stats(3, 3, 2100000000000001ull, 0, 0)}}), bad},
        {"the waiting sums bringing more than 21 million BTC",
         esplora({{"chain_stats", held}, {"mempool_stats", stats(1, 1, 2100000000000000ull, 0, 0)}}), bad},
        {"the largest sum there is", esplora({{"chain_stats", stats(3, 3, 18446744073709551615ull, 0, 0)}}), bad},
    });
}

TEST_F(BalanceReplies, BlockCypherRepliesThatCannotAllBeTrueChangeNothing) {
    const char* bad = "數字看不懂";
    // The account as BlockCypher gives it: 1 DOGE held, every count and sum agreeing.
    auto doge_with = [](const json& members) {
        json body = {{"address", DOGE},      {"total_received", 300000000}, {"total_sent", 200000000},
                     {"balance", 100000000}, {"unconfirmed_balance", 0},    {"final_balance", 100000000},
                     {"n_tx", 3},            {"unconfirmed_n_tx", 0},       {"final_n_tx", 3}};
        body.update(members);
        return doge(body);
    };
    expect_refused(Chain::Doge, DOGE, {
        {"another address", doge_with({{"address", "DH5yaieqoZN36fDVciNyRueRGvGLR3mr7L"}, {"balance", 0}, {"total_sent", 300000000},
                                       {"final_balance", 0}}),
         bad},
        {"no transaction, yet a balance", doge_with({{"n_tx", 0}, {"final_n_tx", 0}, {"balance", 500000000}, {"total_received", 700000000},
                                                     {"final_balance", 500000000}}),
         bad},
        {"fewer transactions in all than confirmed", doge_with({{"final_n_tx", 2}, {"balance", 0}, {"total_sent", 300000000},
                                                                {"final_balance", 0}}),
         bad},
        {"a balance other than received less sent", doge_with({{"balance", 0}, {"final_balance", 0}}), bad},
        {"no waiting transaction, yet a waiting spend",
         doge_with({{"unconfirmed_balance", -100000000}, {"final_balance", 0}}), bad},
        {"a count as text", doge_with({{"n_tx", "3"}, {"balance", 0}, {"total_sent", 300000000}, {"final_balance", 0}}), bad},
    });
}

TEST_F(BalanceReplies, TronAndXrplRepliesThatCannotAllBeTrueChangeNothing) {
    const char* bad = "數字看不懂";
    const std::string usdt = "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t";
    auto account = [&](const std::string& address, json balance, const std::string& usdt_amount) {
        return tron({{"data", json::array({{{"address", address}, {"balance", std::move(balance)},
                                            {"trc20", json::array({{{usdt, usdt_amount}}})}}})},
                     {"success", true}});
    };
    const std::string own_hex = "41e28b3cfd4e0e909077821478e9fcb86b84be786e";  // TRON's own account, as TronGrid names it
    expect_refused(Chain::Tron, TRON, {
        {"another account", account("41aececb19ad86082af56342d95ddecf24ae329551", 0, "0"), bad},
        {"another account written as its address", account("TRuWJh6Q8k8ZGuiD9F8sWEKVpgmxsXpPXr", 0, "0"), bad},
        {"2^63 - 1 sun", account(own_hex, 9223372036854775807ll, "1500000"), bad},
        {"10^20 USDT units", account(own_hex, 5000000, "100000000000000000000"), bad},
    });
    expect_refused(Chain::Xrp, XRP, {
        {"another account", xrpl(validated_result({{"account_data", {{"Account", "rpCErDE6uSQ36WCF7sJGCyoHE5pXesG7nM"}, {"Balance", "0"}}}})),
         bad},
        {"another account not found", xrpl({{"account", "rpCErDE6uSQ36WCF7sJGCyoHE5pXesG7nM"}, {"error", "actNotFound"}, {"status", "error"}}),
         bad},
        {"ledger 0", xrpl(validated_result({{"ledger_index", 0}})), "XRP 節點回的不是已驗證的帳本"},
        {"more than 10^17 drops", xrpl(validated_result({{"account_data", {{"Account", XRP}, {"Balance", "100000000000000001"}}}})), bad},
    });
}

TEST_F(BalanceReplies, EvmRepliesBeyondTheSupplyChangeNothing) {
    expect_refused(Chain::Eth, EVM, {
        {"2^96 wei", eth_balance("0x1000000000000000000000000"), "數字看不懂"},
        {"10^20 USDT units", eth_rows({{"result", "0x1bc16d674ec80000"}}, {{"result", "0x" + std::string(47, '0') + "56bc75e2d63100000"}}),
         "數字看不懂"},
    });
}

// Shapes that can all be true still read: an untouched address, a spend waiting within the
// balance, every count and sum agreeing, the most of a coin there can be.
TEST_F(BalanceReplies, GenuineShapesStillRead) {
    const std::string usdt = "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t";
    const struct {
        const char* what;
        Chain chain;
        std::string addr;
        std::string reply;
        std::string key;
        std::string stored;  // the snapshot's value after the reply
    } cases[] = {
        {"Esplora, untouched", Chain::Btc, BTC,
         esplora({{"address", BTC},
                  {"chain_stats", {{"funded_txo_count", 0}, {"funded_txo_sum", 0}, {"spent_txo_count", 0}, {"spent_txo_sum", 0}, {"tx_count", 0}}},
                  {"mempool_stats", {{"funded_txo_count", 0}, {"funded_txo_sum", 0}, {"spent_txo_count", 0}, {"spent_txo_sum", 0}, {"tx_count", 0}}}}),
         BTC_KEY, "0"},
        {"Esplora, 21 million BTC and a waiting spend of change", Chain::Btc, BTC,
         esplora({{"address", BTC},
                  {"chain_stats", {{"funded_txo_count", 2}, {"funded_txo_sum", 2100000000000000ull}, {"spent_txo_count", 0}, {"spent_txo_sum", 0}, {"tx_count", 2}}},
                  {"mempool_stats", {{"funded_txo_count", 1}, {"funded_txo_sum", 100}, {"spent_txo_count", 2}, {"spent_txo_sum", 300}, {"tx_count", 1}}}}),
         BTC_KEY, "2099999999999800"},
        {"BlockCypher, a spend waiting within the balance", Chain::Doge, DOGE,
         doge({{"address", DOGE}, {"total_received", 300000000}, {"total_sent", 200000000}, {"balance", 100000000},
               {"unconfirmed_balance", -40000000}, {"final_balance", 60000000}, {"n_tx", 3}, {"unconfirmed_n_tx", 1}, {"final_n_tx", 4}}),
         DOGE + "|doge|DOGE", "60000000"},
        {"BlockCypher, untouched", Chain::Doge, DOGE,
         doge({{"address", DOGE}, {"total_received", 0}, {"total_sent", 0}, {"balance", 0}, {"unconfirmed_balance", 0},
               {"final_balance", 0}, {"n_tx", 0}, {"unconfirmed_n_tx", 0}, {"final_n_tx", 0}}),
         DOGE + "|doge|DOGE", "0"},
        {"TronGrid, its own account", Chain::Tron, TRON,
         tron({{"data", json::array({{{"address", "41e28b3cfd4e0e909077821478e9fcb86b84be786e"}, {"balance", 7000000},
                                      {"trc20", json::array({{{usdt, "1500000"}}})}}})},
               {"success", true}}),
         TRON + "|tron|TRX", "7000000"},
        {"XRPL, every drop there is", Chain::Xrp, XRP,
         xrpl(validated_result({{"account_data", {{"Account", XRP}, {"Balance", "100000000000000000"}}}, {"ledger_index", 1}})),
         XRP + "|xrp|XRP", "100000000000000000"},
        {"XRPL, its own account not found", Chain::Xrp, XRP, xrpl({{"account", XRP}, {"error", "actNotFound"}, {"status", "error"}}),
         XRP + "|xrp|XRP", "0"},
    };
    const store::Snapshot held = app.records.snapshot;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_reply(held, c.chain, c.addr, c.reply);
        EXPECT_EQ(app.records.snapshot[c.key], c.stored);
    }
}

// Whole runs through the real worker, client, quote readers and logic pass, each with BitoPro's
// btc_twd quote written one way (Binance's quotes as usual): a quote that cannot be taken gives
// no NT$ figure. Bitcoin keeps the session's last good price, or has none and the total says it
// is incomplete; the value history gets no point from such a total.
TEST_F(FrameLogic, RefusedQuotesGiveNoFigure) {
    using json = nlohmann::json;
    app.records.addresses = {{"冷錢包", BTC, "我的錢包", true}};
    app.records.snapshot[BTC_KEY] = "5000150000";  // what the replies give: no change, no event
    app.records.settings.scan = false;
    app.figures.changed(app::figure_inputs::ALL);
    std::ifstream live(std::string(AMBERVANE_SOURCE_DIR) + "/tests/netsim/fixtures/live/bitopro.json");
    const json tickers = json::parse(live)["routes"][0];
    // The tickers with btc_twd's last price as given; none: left out; two: quoted twice.
    auto run_with = [&](std::vector<json> btc_twd) {
        json route = tickers;
        json& data = route["body"]["data"];
        json others = json::array();
        for (const json& el : data)
            if (el["pair"] != "btc_twd") others.push_back(el);
        for (const json& last : btc_twd) others.push_back({{"pair", "btc_twd"}, {"lastPrice", last}});
        data = others;
        netsim::Server net({netsim::fixtures("live")}, json::array({route}));
        ASSERT_TRUE(net.ok()) << net.error();
        whole_run();
    };
    auto btc_price = [&]() -> std::optional<double> {
        auto it = app.market.bitopro_prices.find("btc_twd");
        return it == app.market.bitopro_prices.end() ? std::nullopt : std::optional<double>(it->second);
    };
    auto history_points = [] { return store::load_total_history().size(); };

    // A session whose first quote cannot be taken: Bitcoin has no price.
    for (const std::vector<json>& first : {std::vector<json>{"0"}, {"1e308"}, {1e308}, {"-1000"}, {"1000abc"}, {}}) {
        SCOPED_TRACE(json(first).dump());
        app.market = {};
        const std::size_t points = history_points();
        run_with(first);
        EXPECT_FALSE(btc_price());
        EXPECT_TRUE(app.market.bitopro_prices.count("eth_twd")) << "the other quotes are taken";
        const app::TotalsTexts t = app::totals_texts(app);
        EXPECT_EQ(t.total, chains::format_twd(0) + std::string(app::INCOMPLETE_TOTAL_TEXT));
        EXPECT_EQ(t.price_note, app::UNPRICED_NOTE_TEXT);
        EXPECT_EQ(history_points(), points) << "no point from a total without the BTC";
        EXPECT_TRUE(app.records.events.empty());
    }

    // A good quote, then ones that cannot be taken: the good one stays.
    run_with({"3100000"});
    ASSERT_EQ(btc_price(), 3100000.0);
    const std::string whole = app::totals_texts(app).total;
    EXPECT_EQ(whole, chains::format_twd(3100000.0 * 50.0015));
    const std::size_t points = history_points();
    for (const std::vector<json>& later : {std::vector<json>{"0"}, {"1e15"}, {1e15}, {"1e-300"}, {"31000000"}, {},
                                           {"3100000", "31"}, {"NaN"}}) {
        SCOPED_TRACE(json(later).dump());
        run_with(later);
        EXPECT_EQ(btc_price(), 3100000.0);
        EXPECT_EQ(app::totals_texts(app).total, whole);
        EXPECT_EQ(history_points(), points) << "runs within ten minutes refresh the one point";
        EXPECT_EQ(store::load_total_history().back().second, 3100000.0 * 50.0015);
    }
    EXPECT_TRUE(app.records.events.empty());
}

// Sessions of whole runs through the real worker, quote readers, quote checks and logic pass (the
// exchanges' replies and the balances given by hand): the user holds 1 BTC (NT$6,000,000), 1 ETH
// (NT$100,000) and BITO (NT$5, which Binance does not quote), 1,000 at first and 1,000 more each
// run; a watch group's address gets 1 BITO more each run. A quote nothing vouches for, neither
// Binance's quote of the coin nor an earlier quote of the session it agrees with, values nothing:
// the total leaves the coin out and says so, the value history and the day's rows get nothing
// from it, and no receipt becomes dust or a whale by it. From the first vouched quote on the
// total is the true one.
TEST_F(FrameLogic, OnlyVouchedQuotesValueAnything) {
    using json = nlohmann::json;
    const std::string WATCHED = "0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDb";
    constexpr double BTC_TWD = 6000000, ETH_TWD = 100000, BITO_TWD = 5, USDT_TWD = 32;
    struct Run {
        double btc_twd, bito_twd;
        bool binance_answers;
        std::set<std::string> priced;  // the coins the run leaves a price for
    };
    const std::set<std::string> ALL = {"BTC", "ETH", "BITO"};
    const struct {
        const char* name;
        std::vector<Run> runs;
    } rows[] = {
        {"BITO's first quote a thousand times too high",
         {{BTC_TWD, 5000, true, {"BTC", "ETH"}}, {BTC_TWD, 5, true, {"BTC", "ETH"}}, {BTC_TWD, 5, true, ALL},
          {BTC_TWD, 5, true, ALL}}},
        {"BITO's first quote a thousand times too low",
         {{BTC_TWD, 0.005, true, {"BTC", "ETH"}}, {BTC_TWD, 5, true, {"BTC", "ETH"}}, {BTC_TWD, 5, true, ALL},
          {BTC_TWD, 5, true, ALL}}},
        {"BTC's first quote a thousand times too high while Binance does not answer",
         {{BTC_TWD * 1000, 5, false, {}}, {BTC_TWD, 5, true, ALL}, {BTC_TWD, 5, true, ALL}}},
        {"the same, and Binance stays away",
         {{BTC_TWD * 1000, 5, false, {}}, {BTC_TWD, 5, false, {"ETH", "BITO"}}, {BTC_TWD, 5, false, ALL},
          {BTC_TWD, 5, false, ALL}}},
        {"BitoPro's BTC at 2.9 times Binance's",
         {{BTC_TWD * 2.9, 5, true, {"ETH"}}, {BTC_TWD, 5, true, ALL}, {BTC_TWD, 5, true, ALL}}},
        {"a broken BITO quote between good ones",
         {{BTC_TWD, 5, true, {"BTC", "ETH"}}, {BTC_TWD, 5, true, ALL}, {BTC_TWD, 5000, true, ALL},
          {BTC_TWD, 0.005, true, ALL}, {BTC_TWD, 5, true, ALL}}},
    };
    const auto coins = [](std::int64_t n) { return static_cast<base::i128>(n) * 1'000'000'000'000'000'000; };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new session on a fresh data folder.
        app.market = {};
        app.records.snapshot.clear();
        app.records.events.clear();
        app.records.history.clear();
        for (const char* name : {"snapshot.json", "events.json", "history.json"}) fs::remove(dir_ / name);
        app.records.addresses = {{"冷錢包", BTC, "我的錢包", false},
                                 {"主錢包", EVM, "我的錢包", false},
                                 {"大戶", WATCHED, "鯨魚", false}};
        app.records.settings.scan = false;
        app.figures.changed(app::figure_inputs::ALL);
        for (std::size_t k = 0; k < row.runs.size(); ++k) {
            const Run& run = row.runs[k];
            SCOPED_TRACE("run " + std::to_string(k + 1));
            const std::int64_t bito_held = 1000 * static_cast<std::int64_t>(k + 1);
            // The exchanges' replies as they write them; the mirror fails like the main base.
            json bitopro = json::array();
            for (const auto& [pair, price] : {std::pair<const char*, double>{"btc_twd", run.btc_twd}, {"eth_twd", ETH_TWD},
                                              {"bito_twd", run.bito_twd}, {"usdt_twd", USDT_TWD}})
                bitopro.push_back({{"pair", pair}, {"lastPrice", json(price).dump()}});
            json binance = json::array();
            for (const auto& [symbol, price] :
                 {std::pair<const char*, double>{"BTCUSDT", BTC_TWD / USDT_TWD}, {"ETHUSDT", ETH_TWD / USDT_TWD}})
                binance.push_back({{"symbol", symbol}, {"openPrice", json(price).dump()}, {"lastPrice", json(price).dump()}});
            const std::vector<store::TotalPoint> history_before = store::load_total_history();
            const store::DailyMap daily_before = store::load_daily_history();
            whole_run([&](app::WorkerServices& services) {
                services.bitopro_tickers = [&] { return chains::read_bitopro_tickers({{"data", bitopro}}); };
                services.binance_tickers = [&] {
                    if (!run.binance_answers) return chains::BinanceTickers{{}, {}, "連不上伺服器"};
                    return chains::read_binance_tickers(binance).value_or(chains::BinanceTickers{{}, {}, "?"});
                };
                services.balances = [&](Chain chain, const std::string& addr) {
                    chains::BalancesResult r;
                    if (chain == Chain::Btc) r.holdings = {btc(100000000)};
                    if (chain == Chain::Eth && addr == EVM)
                        r.holdings = {{"ETH", coins(1), 0, 18}, {"BITO", coins(bito_held), 0, 18}};
                    if (chain == Chain::Eth && addr == WATCHED)
                        r.holdings = {{"BITO", coins(100 + static_cast<std::int64_t>(k)), 0, 18}};
                    return r;
                };
            });
            if (HasFatalFailure()) return;

            const std::map<std::string, double> worth = {
                {"BTC", BTC_TWD}, {"ETH", ETH_TWD}, {"BITO", BITO_TWD * static_cast<double>(bito_held)}};
            double total = 0;
            for (const std::string& coin : run.priced) total += worth.at(coin);
            const bool whole = run.priced == ALL;
            EXPECT_EQ(app::totals_texts(app).total,
                      run.priced.empty() ? "—"
                                         : chains::format_twd(total) + (whole ? "" : std::string(app::INCOMPLETE_TOTAL_TEXT)));
            const std::vector<store::TotalPoint> history = store::load_total_history();
            if (whole) {
                ASSERT_FALSE(history.empty());
                EXPECT_DOUBLE_EQ(history.back().second, total);
            } else {
                EXPECT_EQ(history, history_before) << "no value-history point from a total without a coin";
            }
            const store::DailyMap daily = store::load_daily_history();
            if (run.priced.empty()) {
                EXPECT_EQ(daily, daily_before) << "no day's rows without a price";
            } else {
                ASSERT_FALSE(daily.empty());
                for (const store::DailyRow& r : daily.rbegin()->second) {
                    const std::map<std::string, double> prices = {{"BTC", BTC_TWD}, {"ETH", ETH_TWD}, {"BITO", BITO_TWD}};
                    EXPECT_EQ(r.price, run.priced.count(r.sym) ? std::optional<double>(prices.at(r.sym)) : std::nullopt)
                        << r.sym;
                }
            }
            for (const store::ChangeEvent& e : run_events()) {
                EXPECT_NE(e.kind, "whale") << "1 BITO is NT$5, below the watch group's NT$500: " << e.note;
                EXPECT_FALSE(e.dust) << "1,000 BITO are NT$5,000, above the dust line: " << e.note;
            }
        }
    }
}

TEST_F(FrameLogic, EventsAreCappedOnlyWhenARunBroughtNewOnes) {
    for (int i = 0; i < 498; ++i) {
        auto e = event("");
        e.txid = std::to_string(i);
        app.records.events.push_back(e);
    }
    begin_run();
    send(app::CycleFinished{});
    frame();
    saved();
    EXPECT_FALSE(read_raw("events.json").has_value()) << "no new events: nothing saved";

    std::vector<store::ChangeEvent> fresh(5, event(""));
    for (int i = 0; i < 5; ++i) fresh[i].txid = "new" + std::to_string(i);
    run_with_events(fresh);
    ASSERT_EQ(app.records.events.size(), 500u);
    EXPECT_EQ(app.records.events.front().txid, "3") << "the three oldest went";
    EXPECT_EQ(app.records.events.back().txid, "new4");
    EXPECT_EQ(store::load_events().size(), 500u);
}

// The end of a run that trims a few events names the cards whose holding's newest change went
// with them; one that trims most, which may be nearly every card's, names none (a pass over the
// whole list) and has every card measured again.
TEST_F(FrameLogic, TrimmedChangesNameTheirCardsOrOutdateAll) {
    auto numbered = [](const std::string& addr, int i) {
        store::ChangeEvent e = event("");
        e.addr = addr;
        e.txid = std::to_string(i);
        return e;
    };
    for (int i = 0; i < 499; ++i) app.records.events.push_back(numbered(i == 0 ? BTC : EVM, i));
    run_with_events({numbered(EVM, 1000), numbered(EVM, 1001)});
    EXPECT_EQ(app.changed_cards, std::vector<std::string>{BTC}) << "its only change went";
    EXPECT_FALSE(app.all_cards_changed);

    app.changed_cards.clear();
    std::vector<store::ChangeEvent> many;
    for (int i = 0; i < 600; ++i) many.push_back(numbered(i % 2 ? BTC : EVM, 2000 + i));
    run_with_events(std::move(many));
    EXPECT_TRUE(app.all_cards_changed);
    EXPECT_TRUE(app.changed_cards.empty());
    EXPECT_EQ(app.records.events.size(), 500u);
}

TEST_F(FrameLogic, AlertTable) {
    struct Case {
        const char* name;
        std::vector<store::ChangeEvent> events;
        bool dust_alert, cold_alert, urgent;
    };
    const std::vector<Case> cases = {
        {"cold outflow", {event("out")}, false, true, true},
        {"poison", {event("poison")}, true, false, true},
        {"dust", {event("", true)}, true, false, true},
        {"ordinary", {event("")}, false, false, false},
        {"whale only", {event("whale"), event("whale")}, false, false, false},
        {"all of them", {event("whale"), event("out"), event("poison")}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_ / "settings.json");
        app.records.settings = store::Settings{};
        app.records.settings.auto_query = false;
        fake = FakeHost{};
        fake.app = &app;
        app.query.alarm_clock = app::Clock::time_point{};
        run_with_events(c.events);
        EXPECT_EQ(app.records.settings.dust_alert, c.dust_alert);
        EXPECT_EQ(app.records.settings.cold_alert, c.cold_alert);
        EXPECT_EQ(app.query.alarm_clock == fake.t, c.cold_alert) << "the alarm clock starts at the outflow";
        if (c.urgent) {
            EXPECT_EQ(store::load_settings().cold_alert, c.cold_alert) << "the flags are saved";
            EXPECT_EQ(store::load_settings().dust_alert, c.dust_alert);
        } else {
            EXPECT_FALSE(read_raw("settings.json").has_value()) << "nothing to save";
        }
        ASSERT_EQ(fake.notifications.size(), 1u);
        EXPECT_EQ(fake.notifications[0].urgent, c.urgent);
        EXPECT_EQ(fake.beeps, std::vector<app::Beep>{c.urgent ? app::Beep::Warning : app::Beep::Information});
        EXPECT_TRUE(fake.flashed) << "visible and not in front";
    }
}

TEST_F(FrameLogic, NotificationFlashAndBeepGoTogether) {
    struct Case {
        const char* name;
        bool notify, service, visible, foreground, hidden, has_window;
        bool sent, flashed, beeped;
    };
    const std::vector<Case> cases = {
        {"in the background", true, true, true, false, false, true, true, true, true},
        {"in front", true, true, true, true, false, true, true, false, true},
        {"minimised away", true, true, false, false, false, true, true, false, true},
        {"hidden to the tray", true, true, true, false, true, true, true, false, true},
        {"no notification service", true, false, true, false, false, true, true, false, false},
        {"notifications off", false, true, true, false, false, true, false, false, false},
        {"no main window", true, true, true, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHost{};
        fake.app = &app;
        app.records.settings.notify = c.notify;
        app.window.notify_window = c.has_window ? reinterpret_cast<app::WindowHandle>(0x1) : nullptr;
        fake.notification_service = c.service;
        fake.tray_available = false;  // notifications need no icon
        fake.visible = c.visible;
        fake.foreground = c.foreground;
        fake.hidden_to_tray = c.hidden;
        run_with_events({event("")});
        EXPECT_EQ(!fake.notifications.empty(), c.sent);
        EXPECT_EQ(fake.tray_calls, c.sent ? 1 : 0) << "the icon is made on first need";
        EXPECT_EQ(fake.flashed, c.flashed);
        EXPECT_EQ(!fake.beeps.empty(), c.beeped);
        EXPECT_EQ(app.view.status->text, "查詢完成") << "the status line is set all the same";
    }
}

TEST_F(FrameLogic, StatusPrecedenceAndColours) {
    for (std::uint64_t theme : {0u, 3u}) {
        zq_theme::current_theme = theme;
        SCOPED_TRACE(theme);

        app.query.task_errors.clear();
        app.query.scan_errors.clear();
        begin_run();
        send(app::ScanDone{{}, {"萊特幣 MQd1fJwq…qDbPQS：伺服器回應 HTTP 500", "second"}});
        send(app::CycleFinished{});
        frame();
        saved();
        EXPECT_EQ(app.view.status->text, "查詢完成；交易明細有 2 項這次讀不到，下次會再試（萊特幣 MQd1fJwq…qDbPQS：伺服器回應 HTTP 500）");
        EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::WARNING));

        // A pair this run did not query still counts; the same pair twice counts once.
        app.query.task_errors[{XRP, Chain::Xrp}] = "earlier";
        begin_run();
        send(failed(BTC, "a"));
        send(failed(BTC, "b"));
        send(app::ScanDone{{}, {"x"}});
        send(app::CycleFinished{});
        frame();
        saved();
        EXPECT_EQ(app.view.status->text, "查詢完成，2 項失敗（卡片上有原因，下次會再試）");
        EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::WARNING));

        // A save that fails wins over everything.
        block("snapshot.json");
        run_with_events({event("")});
        fs::remove_all(dir_ / "snapshot.json");
        EXPECT_EQ(app.view.status->text.rfind("存檔失敗（snapshot.json）：", 0), 0u) << app.view.status->text;
        EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::ERROR));

        app.query.task_errors.clear();
        begin_run();
        send(app::CycleFinished{});
        frame();
        saved();
        EXPECT_EQ(app.view.status->text, "查詢完成");
        EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::SUCCESS));
    }
    EXPECT_NE(zq_theme::THEMES[0].colors[zq_theme::SUCCESS], zq_theme::THEMES[3].colors[zq_theme::SUCCESS]);
}

// The settings and the value history of the finish step are records like the others: a write
// that fails is shown, never a "查詢完成" over a cold-wallet flag that was not stored.
TEST_F(FrameLogic, FinishStepSaveFailuresReachTheStatusLine) {
    app.market.bitopro_prices = {{"btc_twd", 3000000.0}};
    block("settings.json");
    run_with_events({event("out")});
    EXPECT_EQ(app.view.status->text.rfind("存檔失敗（settings.json）：", 0), 0u) << app.view.status->text;
    EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::ERROR));
    EXPECT_TRUE(app.records.settings.cold_alert) << "memory keeps the flag";
    fs::remove_all(dir_ / "settings.json");

    // The value history is read before it is written: a folder in its place cannot be read, so it
    // is left alone and the status line names it.
    block("history.json");
    begin_run();
    send(app::CycleFinished{});
    frame();
    saved();
    frame();  // the record files' notices come first
    EXPECT_EQ(app.view.status->text.rfind("讀不到 history.json（", 0), 0u) << app.view.status->text;
    EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::ERROR));
    fs::remove_all(dir_ / "history.json");

    // Two failures are joined, the save's naming its file.
    block("history.json");
    block("events.json");
    run_with_events({event("")});
    const std::string& s = app.view.status->text;
    EXPECT_NE(s.find("；存檔失敗（events.json）："), std::string::npos) << s;
}

// What happened to record files stays in front of the status line for the whole run: a file that
// could not be read (never saved over, so the run is no plain "查詢完成") and a file put aside.
TEST_F(FrameLogic, RecordFileTroublesStayInTheStatusLine) {
    app.market.bitopro_prices = {{"btc_twd", 3000000.0}};
    write_raw("history.json", "[]");
    write_raw("groups.json", "not json");
    store::inject_read_error("history.json", EACCES);
    (void)store::load_groups();
    run_with_events({});
    frame();
    const std::string unread = "讀不到 history.json（" + std::system_category().message(EACCES) +
                               "），這次不會存這個檔，以免蓋掉原本的內容";
    const std::string aside = "groups.json 的內容看不懂，已改名為 groups.json.unreadable 留著";
    EXPECT_EQ(app.view.status->text.rfind(aside + "；" + unread, 0), 0u) << app.view.status->text;
    EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::ERROR));
    EXPECT_EQ(read_raw("history.json"), "[]");
    frame();
    frame();
    EXPECT_EQ(app.view.status->text.find(aside), app.view.status->text.rfind(aside)) << "said once";
    store::inject_read_error("history.json", 0);
}

TEST_F(FrameLogic, AWorkerGoneWithoutItsLastMessageEndsTheRun) {
    app.records.snapshot[BTC_KEY] = "500";
    begin_run();
    send(reply(BTC, {btc(400)}));
    sender.reset();  // the worker ended without CycleFinished
    frame();
    saved();
    EXPECT_FALSE(app.query.query_receiver.has_value()) << "the run is no longer in flight";
    EXPECT_EQ(app.view.status->text, app::RUN_INTERRUPTED_TEXT);
    EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::ERROR));
    EXPECT_EQ(store::load_snapshot()[BTC_KEY], "400") << "what arrived is kept";
    EXPECT_TRUE(app.records.settings.cold_alert) << "and its alarm raised";
    ASSERT_EQ(fake.notifications.size(), 1u);

    // Nothing stays blocked: the tray's request starts the next run.
    fake.query_request = true;
    frame();
    EXPECT_EQ(fake.runs, std::vector<bool>{true});
}

// Every read and write of a record file goes through `hook` while it lives.
struct RecordAccessHook {
    explicit RecordAccessHook(std::function<void(const std::string&, store::RecordAccess)> hook) {
        store::set_record_access_hook(std::move(hook));
    }
    ~RecordAccessHook() { store::set_record_access_hook({}); }
};

// A disk so slow that every read and write of a record file off the test's thread waits until the
// test lets it go. Those of the test's thread (the window's) are only noted: a window that waited
// for the writer would wait here until the disk gives up after 30 s, and then write on its own
// thread, which the test sees.
struct SlowDisk {
    std::mutex m;
    std::condition_variable go;
    bool released = false;
    const std::thread::id window_thread = std::this_thread::get_id();
    std::vector<std::string> accesses;         // off the window's thread, in order
    std::vector<std::string> window_accesses;  // on it
    RecordAccessHook hook{[this](const std::string& name, store::RecordAccess access) {
        std::unique_lock lock(m);
        const std::string seen = name + (access == store::RecordAccess::Read ? " read" : " written");
        if (std::this_thread::get_id() == window_thread) return window_accesses.push_back(seen);
        accesses.push_back(seen);
        if (!go.wait_for(lock, 30s, [this] { return released; })) released = true;
    }};

    void release() {
        {
            std::lock_guard lock(m);
            released = true;
        }
        go.notify_all();
    }
};

// The end of a run leaves its records to a thread of their own. With a disk so slow that every
// read and write of a record file waits until the test lets it go, the frames go on without
// touching one; once the writes are made, in the order snapshot, value history, events and
// settings, the status line tells how the run went.
TEST_F(FrameLogic, TheEndOfARunLeavesItsRecordsToAnotherThread) {
    app.market.bitopro_prices = {{"btc_twd", 3000000.0}};
    app.records.snapshot[BTC_KEY] = "500";
    SlowDisk disk;
    begin_run();
    send(reply(BTC, {btc(400)}));  // the cold wallet's outflow: events and settings are written too
    send(app::CycleFinished{});
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(app::run_in_flight(app.query)) << "the run lasts until its records are written";
    EXPECT_FALSE(app.view.status.has_value());
    EXPECT_TRUE(app.records.settings.cold_alert) << "the alarm does not wait for the disk";
    EXPECT_EQ(fake.notifications.size(), 1u);
    disk.release();
    saved();
    EXPECT_FALSE(app::run_in_flight(app.query));
    EXPECT_EQ(disk.window_accesses, std::vector<std::string>{}) << "a record file on the UI thread";
    EXPECT_EQ(app.view.status->text, "查詢完成");
    EXPECT_EQ(disk.accesses, (std::vector<std::string>{"snapshot.json written", "history.json read", "history.json written",
                                                       "events.json written", "settings.json written"}));
    ASSERT_EQ(app.records.history.size(), 1u) << "the point just recorded, not read back";
    EXPECT_DOUBLE_EQ(app.records.history[0].second, 400 * 3000000.0 / 1e8);
    EXPECT_TRUE(store::load_settings().cold_alert);
}

// What the user changes right after a run, while its records are still being written on a held
// disk: the window waits for none of it. The saves of the same files wait their turn behind the
// run's writes, in order, so the run's older settings and snapshot never land last; no run starts
// before they are made, and the close's wait covers them too.
TEST_F(FrameLogic, SavesRightAfterARunWaitTheirTurnBehindItsWrites) {
    const std::string xrp_key = XRP + "|xrp|XRP";
    app.market.bitopro_prices = {{"btc_twd", 3000000.0}};
    app.records.snapshot[BTC_KEY] = "500";
    app.records.snapshot[xrp_key] = "7";
    SlowDisk disk;
    begin_run();
    send(reply(BTC, {btc(400)}));  // the cold wallet's outflow: the run writes the settings too
    send(app::CycleFinished{});
    frame();
    ASSERT_TRUE(app.records.settings.cold_alert);

    const app::ActionHost actions;
    app::apply_action(app, app::act::AckColdAlarm{}, actions);
    app.records.settings.minutes = 30;
    app::apply_action(app, app::act::SaveSettings{}, actions);
    app::apply_action(app, app::act::DeleteAddress{2}, actions);  // the whale's XRP address
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(disk.window_accesses, std::vector<std::string>{}) << "a record file on the UI thread";
    EXPECT_FALSE(app.records.settings.cold_alert);
    EXPECT_TRUE(app::run_in_flight(app.query));
    qr_test::Harness fakes;
    EXPECT_FALSE(app::start_query_run(app, fakes.env(), true)) << "a start now would read the files half written";
    EXPECT_FALSE(app.view.status.has_value());

    EXPECT_EQ(disk.window_accesses, std::vector<std::string>{}) << "nor while the frames go on";
    disk.release();
    app::wait_for_record_saves();  // as the close does
    EXPECT_EQ(disk.accesses,
              (std::vector<std::string>{"snapshot.json written", "history.json read", "history.json written",
                                        "events.json written", "settings.json written", "settings.json written",
                                        "settings.json written", "addresses.json written", "snapshot.json written"}));
    const store::Settings stored = store::load_settings();
    EXPECT_FALSE(stored.cold_alert) << "the acknowledgement landed after the run's alarm";
    EXPECT_EQ(stored.minutes, 30);
    const store::Snapshot snapshot = store::load_snapshot();
    EXPECT_EQ(snapshot.count(xrp_key), 0u) << "the delete landed after the run's snapshot";
    EXPECT_EQ(snapshot.at(BTC_KEY), "400");

    frame();
    EXPECT_FALSE(app::run_in_flight(app.query));
    EXPECT_EQ(app.view.status->text, "查詢完成");
    EXPECT_FALSE(app.query.unsaved_acks.cold) << "the acknowledgement is stored";
}

// A delete right after a run's end, while the thread that copies the run's records for its
// writes is still held: the delete waits until they are copied, so the run writes the balances
// and the values the list had when it ended (the deleted cold wallet's among them), and the
// delete's own saves land after. A delete that went ahead would take the wallet out of what is
// copied (and, under the thread checker, race with the copy).
TEST_F(FrameLogic, ADeleteRightAfterARunWaitsUntilItsRecordsAreCopied) {
    app.market.bitopro_prices = {{"btc_twd", 3000000.0}};
    app.records.snapshot[BTC_KEY] = "500";
    HeldTaker held;
    begin_run();
    send(reply(BTC, {btc(500)}));
    send(app::CycleFinished{});
    frame();
    ASSERT_TRUE(app.query.run_saves.has_value());
    ASSERT_TRUE(app.query.lent.balances.out()) << "the run's records are lent until copied";

    std::thread window([this] { app::apply_action(app, app::act::DeleteAddress{0}, app::ActionHost{}); });
    held.release();
    window.join();
    saved();
    app::wait_for_record_saves();
    EXPECT_EQ(app.records.addresses.size(), 2u);
    ASSERT_EQ(app.records.history.size(), 1u);
    EXPECT_DOUBLE_EQ(app.records.history[0].second, 500 * 3000000.0 / 1e8)
        << "the run's values, the deleted wallet's among them";
    EXPECT_EQ(store::load_snapshot().count(BTC_KEY), 0u) << "the delete's snapshot landed after the run's";
}

// A run's replies change the snapshot: while a save made just before has not been copied from it
// yet, they stay in their channel (the window does not wait), and the save writes the snapshot as
// it stood when it was made.
TEST_F(FrameLogic, RepliesWaitInTheirChannelWhileASaveCopiesTheSnapshot) {
    app.records.snapshot[BTC_KEY] = "500";
    HeldTaker held;
    app::save_snapshot_quietly(app);
    begin_run();
    send(reply(BTC, {btc(400)}));
    frame();
    EXPECT_EQ(app.records.snapshot.at(BTC_KEY), "500") << "the reply waits until the snapshot is copied";
    held.release();
    app::wait_for_record_saves();
    frame();
    EXPECT_EQ(app.records.snapshot.at(BTC_KEY), "400");
    EXPECT_EQ(store::load_snapshot().at(BTC_KEY), "500") << "the save wrote the snapshot as it stood";
}

// With no run going, a delete and the edits after it leave every save to the records' writer: on a
// disk so slow that each write waits until the test lets it go, the window touches no record file
// and waits for none (a wait would last until the disk gave up and let the writes through). The
// saves land in the order made; a run asked for meanwhile starts once they have, and the close's
// wait covers them.
TEST_F(FrameLogic, ADeleteWaitsForNoWrite) {
    const std::string xrp_key = XRP + "|xrp|XRP";
    app.records.snapshot[BTC_KEY] = "500";
    app.records.snapshot[xrp_key] = "7";
    SlowDisk disk;
    const app::ActionHost actions;
    app::apply_action(app, app::act::DeleteAddress{2}, actions);  // the whale's XRP address
    frame();
    app.records.settings.minutes = 30;
    app::apply_action(app, app::act::SaveSettings{}, actions);
    app::apply_action(app, app::act::SetLabel{0, "舊的冷錢包"}, actions);
    app::apply_action(app, app::act::DeleteGroup{"鯨魚"}, actions);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(disk.window_accesses, std::vector<std::string>{}) << "a record file on the UI thread";
    {
        std::lock_guard lock(disk.m);
        EXPECT_FALSE(disk.released) << "the window waited for the disk";
    }
    EXPECT_EQ(app.records.snapshot.count(xrp_key), 0u);
    EXPECT_FALSE(app::run_in_flight(app.query)) << "saves are no run";
    qr_test::Harness fakes;
    EXPECT_TRUE(app::start_query_run(app, fakes.env(), true));
    EXPECT_TRUE(fakes.jobs.empty()) << "a worker now would read the files half written";
    frame();
    EXPECT_TRUE(fake.runs.empty());
    EXPECT_TRUE(app::run_in_flight(app.query)) << "the run asked for is on its way";

    disk.release();
    app::wait_for_record_saves();  // as the close does
    EXPECT_EQ(disk.accesses,
              (std::vector<std::string>{"addresses.json written", "snapshot.json written", "settings.json written",
                                        "addresses.json written", "addresses.json written", "groups.json written"}));
    EXPECT_EQ(store::load_snapshot(), (store::Snapshot{{BTC_KEY, "500"}}));
    const std::vector<store::AddressEntry> listed = store::load_addresses();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].label, "舊的冷錢包");
    EXPECT_EQ(store::load_groups().size(), 1u);
    EXPECT_EQ(store::load_settings().minutes, 30);
    frame();
    EXPECT_EQ(fake.runs, std::vector<bool>{true}) << "started once the saves landed, forced as asked";
    EXPECT_FALSE(app.view.status.has_value());
}

// A setting saved behind a run's writes that fails says so in the status line with the text a
// save on the spot shows, and an acknowledgement that did not reach the file stays guarded
// against the next run start's merge.
TEST_F(FrameLogic, AQueuedSettingsSaveThatFailsSaysSo) {
    app.records.snapshot[BTC_KEY] = "500";
    app.records.settings.cold_alert = true;  // raised by an earlier run
    SlowDisk disk;
    begin_run();
    send(reply(BTC, {btc(500)}));  // nothing changed: the run writes no settings of its own
    send(app::CycleFinished{});
    frame();
    block("settings.json");
    app::apply_action(app, app::act::AckColdAlarm{}, app::ActionHost{});
    EXPECT_FALSE(app.view.status.has_value());
    disk.release();
    frame();
    saved();
    const store::WriteResult on_the_spot = store::save_settings(app.records.settings);
    ASSERT_TRUE(on_the_spot.error.has_value());
    ASSERT_TRUE(app.view.status.has_value());
    EXPECT_EQ(app.view.status->text, *on_the_spot.error);
    EXPECT_EQ(app.view.status->color(), zq_theme::slot_color(zq_theme::ERROR));
    EXPECT_TRUE(app.query.unsaved_acks.cold);
    EXPECT_FALSE(app::run_in_flight(app.query));
}

// A run start that stamps the watch query leaves its settings save to the records' writer: the
// frame that takes the worker's first message touches no file on a held disk. Once the save
// lands it stores an acknowledgement whose own save had failed; a failed one is not shown (it
// costs only an early watch query) and the acknowledgement stays guarded.
TEST_F(FrameLogic, ARunStartsWatchStampIsSavedBehindTheWindowsBack) {
    for (const bool disk_full : {false, true}) {
        SCOPED_TRACE(disk_full ? "the save fails" : "the save lands");
        SetUp();
        app.records.settings.watch_last = 100;
        app.query.unsaved_acks.cold = true;
        {
            SlowDisk disk;
            if (disk_full) block("settings.json");
            begin_run();
            app::RunPrepared prepared;
            prepared.tasks = 1;
            prepared.stamp_watch = true;
            prepared.now = 1800000000;
            send(std::move(prepared));
            frame();
            EXPECT_EQ(disk.window_accesses, std::vector<std::string>{}) << "a record file on the UI thread";
            EXPECT_EQ(app.records.settings.watch_last, 1800000000);
            EXPECT_TRUE(app.query.unsaved_acks.cold) << "not stored before the save lands";
            disk.release();
            send(app::CycleFinished{});
            frame();
            saved();
        }
        EXPECT_EQ(store::load_settings().watch_last, disk_full ? 0 : 1800000000);
        EXPECT_EQ(app.query.unsaved_acks.cold, disk_full);
        ASSERT_TRUE(app.view.status.has_value());
        EXPECT_EQ(app.view.status->text, "查詢完成");
        EXPECT_FALSE(app::run_in_flight(app.query));
        TearDown();
    }
}

// Nothing of a finished run is lost when the program ends during its writes: the end waits for
// them, however slow the disk; no run starts before they are made.
TEST_F(FrameLogic, TheEndWaitsForTheRunsWrites) {
    RecordAccessHook slow_disk([](const std::string&, store::RecordAccess access) {
        if (access == store::RecordAccess::Write) std::this_thread::sleep_for(20ms);
    });
    app.records.snapshot[BTC_KEY] = "500";
    begin_run();
    send(reply(BTC, {btc(400)}));
    send(app::CycleFinished{});
    frame();
    qr_test::Harness fakes;
    EXPECT_FALSE(app::start_query_run(app, fakes.env(), true)) << "a start now would read the files half written";
    app::wait_for_record_saves();
    EXPECT_EQ(store::load_snapshot()[BTC_KEY], "400");
    EXPECT_EQ(store::load_events().size(), 1u);
    EXPECT_TRUE(store::load_settings().cold_alert);
}

// One writer thread serves run after run: each run's records in their order, and the end still
// waits for the last run's writes.
TEST_F(FrameLogic, RunAfterRunTheSameWriterWritesInOrderAndTheEndWaits) {
    std::mutex m;
    std::vector<std::string> accesses;
    std::set<std::thread::id> threads;
    RecordAccessHook slow_disk([&](const std::string& name, store::RecordAccess access) {
        if (access != store::RecordAccess::Write) return;
        std::this_thread::sleep_for(20ms);
        std::lock_guard lock(m);
        accesses.push_back(name);
        threads.insert(std::this_thread::get_id());
    });
    app.records.snapshot[BTC_KEY] = "500";
    for (const char* amount : {"400", "300"}) {
        begin_run();
        send(reply(BTC, {btc(std::stoll(amount))}));
        send(app::CycleFinished{});
        frame();
        if (std::string(amount) == "400") saved();
    }
    app::wait_for_record_saves();
    EXPECT_EQ(store::load_snapshot()[BTC_KEY], "300") << "the second run's snapshot, written last";
    std::lock_guard lock(m);
    EXPECT_EQ(accesses, (std::vector<std::string>{"snapshot.json", "events.json", "settings.json", "snapshot.json",
                                                  "events.json", "settings.json"}));
    ASSERT_EQ(threads.size(), 1u) << "one writer for both runs";
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    saved();
    EXPECT_EQ(app.view.status->text, "查詢完成");
}

// A balance reply has only its address's cards measured again; prices may change every card.
TEST_F(FrameLogic, RepliesOutdateTheirOwnCardsAndPricesAll) {
    begin_run();
    const std::uint64_t content = app.content_version;
    send(reply(BTC, {btc(400)}));
    send(reply(EVM, {{"ETH", 7, 0, 18}}, Chain::Eth));
    frame();
    EXPECT_EQ(app.changed_cards, (std::vector<std::string>{BTC, EVM}));
    EXPECT_EQ(app.content_version, content);
    send(chains::BitoProPrices{{{"btc_twd", 3000000.0}}, std::nullopt, {}});
    frame();
    EXPECT_GT(app.content_version, content);
}

TEST_F(FrameLogic, AnAddressDeletedDuringTheRunGetsNothingBack) {
    app.records.snapshot[BTC_KEY] = "500";
    app::note_address_removed(app.query, BTC);
    EXPECT_TRUE(app.query.removed_during_run.empty()) << "no run in flight: nothing to guard";

    begin_run();
    // The delete action: the entry, its snapshot keys and its card errors go.
    app.records.addresses.erase(app.records.addresses.begin());
    app.records.snapshot.erase(BTC_KEY);
    app::note_address_removed(app.query, BTC);
    send(reply(BTC, {btc(400, 3)}));
    send(failed(BTC, "逾時", Chain::Btc));
    send(app::CycleFinished{});
    frame();
    saved();
    EXPECT_EQ(app.records.snapshot.count(BTC_KEY), 0u);
    EXPECT_EQ(store::load_snapshot().count(BTC_KEY), 0u) << "a re-import starts without a previous balance";
    EXPECT_TRUE(app.query.task_errors.empty());
    EXPECT_TRUE(app.query.pending_amounts.empty());
    EXPECT_EQ(app.query.progress_done, 2u) << "the replies still count as progress";
    EXPECT_TRUE(app.query.removed_during_run.empty()) << "forgotten when the run ends";

    // Gone from the list without a delete during the run: applied as specified.
    begin_run();
    send(reply(BTC, {btc(400)}));
    send(app::CycleFinished{});
    frame();
    EXPECT_EQ(app.records.snapshot[BTC_KEY], "400");
}

TEST_F(FrameLogic, AutoQueryTimer) {
    app.records.settings.auto_query = true;
    app.records.settings.minutes = 3;  // raised to 5
    fake.t += 299s;
    frame();
    EXPECT_TRUE(fake.runs.empty());
    EXPECT_EQ(fake.repaints, (std::vector<std::chrono::seconds>{30s, 60s}));

    fake.t += 1s;
    frame();
    EXPECT_EQ(fake.runs, std::vector<bool>{false}) << "a timed run is not forced";
    EXPECT_EQ(app.query.auto_query_clock, fake.t);

    // In flight: no second start, and the timer waits for the run's end.
    fake.t += 600s;
    frame();
    EXPECT_EQ(fake.runs.size(), 1u);
    ASSERT_TRUE(fake.run_sender->send(app::CycleFinished{}));
    frame();
    saved();
    frame();
    EXPECT_EQ(fake.runs.size(), 2u) << "a run whose records are written counts as ended";

    // Off: no start and no 30 s frames.
    fake.run_sender.reset();
    app.query.query_receiver.reset();
    app.records.settings.auto_query = false;
    fake.t += 3600s;
    fake.repaints.clear();
    frame();
    EXPECT_EQ(fake.runs.size(), 2u);
    EXPECT_EQ(fake.repaints, std::vector<std::chrono::seconds>{60s});
}

TEST_F(FrameLogic, TrayQueryRequest) {
    fake.query_request = true;
    frame();
    EXPECT_EQ(fake.runs, std::vector<bool>{true});
    EXPECT_FALSE(fake.query_request) << "taken";

    // Meets a run in flight: dropped, now and later.
    fake.query_request = true;
    frame();
    EXPECT_FALSE(fake.query_request);
    ASSERT_TRUE(fake.run_sender->send(app::CycleFinished{}));
    frame();
    saved();
    EXPECT_EQ(fake.runs.size(), 1u);

    // A run the timer starts in the same frame wins over it.
    app.records.settings.auto_query = true;
    fake.t += 31min;
    fake.query_request = true;
    frame();
    EXPECT_EQ(fake.runs, (std::vector<bool>{true, false}));
}

TEST_F(FrameLogic, ColdWalletAlarm) {
    app.records.settings.cold_alert = true;
    fake.t += 29s;
    frame();
    EXPECT_TRUE(fake.beeps.empty());
    EXPECT_EQ(fake.repaints, (std::vector<std::chrono::seconds>{5s, 60s}));
    fake.t += 1s;
    frame();
    EXPECT_EQ(fake.beeps, std::vector<app::Beep>{app::Beep::Error});
    EXPECT_EQ(app.query.alarm_clock, fake.t);
    fake.t += 30s;
    frame();
    EXPECT_EQ(fake.beeps.size(), 2u);

    // Without the main window the clock still moves but nothing sounds.
    app.window.notify_window = nullptr;
    fake.t += 30s;
    frame();
    EXPECT_EQ(fake.beeps.size(), 2u);
    EXPECT_EQ(app.query.alarm_clock, fake.t);

    // Acknowledged: quiet, and no 5 s frames.
    app.records.settings.cold_alert = false;
    app.window.notify_window = reinterpret_cast<app::WindowHandle>(0x1);
    fake.t += 60s;
    fake.repaints.clear();
    frame();
    EXPECT_EQ(fake.beeps.size(), 2u);
    EXPECT_EQ(fake.repaints, std::vector<std::chrono::seconds>{60s});
}

TEST_F(FrameLogic, CloseToTray) {
    struct Case {
        const char* name;
        bool tray_setting, phone, has_window, icon;
        bool hides;
    };
    const std::vector<Case> cases = {
        {"tray on, icon there", true, false, true, true, true},
        {"tray setting off", false, false, true, true, false},
        {"phone layout", true, true, true, true, false},
        {"no main window", true, false, false, true, false},
        {"icon cannot be shown", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHost{};
        fake.app = &app;
        fake.close = true;
        fake.tray_available = c.icon;
        app.records.settings.tray = c.tray_setting;
        app::set_active_layout(c.phone ? app::Layout::Phone : app::Layout::Desktop);
        app.window.notify_window = c.has_window ? reinterpret_cast<app::WindowHandle>(0x1) : nullptr;
        app.window.close_waits_for_icon.reset();
        frame();
        EXPECT_EQ(fake.hidden, c.hides);
        EXPECT_EQ(fake.cancelled && !fake.closed, c.hides) << "otherwise the close goes ahead";
        EXPECT_EQ(fake.hidden_to_tray, c.hides);
    }
    // No close request: nothing.
    app::set_active_layout(app::Layout::Desktop);
    fake = FakeHost{};
    fake.app = &app;
    frame();
    EXPECT_EQ(fake.tray_calls, 0);
    EXPECT_FALSE(fake.hidden);
}

// The desktop answers later, if ever: the pass goes on meanwhile, and what depends on an answer
// (hiding to the tray, the flash and the sound) happens only once it came.
TEST_F(FrameLogic, TheDesktopsAnswersComeLater) {
    struct Case {
        const char* name;
        bool answers;  // the desktop answers after a few frames, else never
        bool icon, service;
        bool hidden, closed, beeped;
    };
    const std::vector<Case> cases = {
        {"icon and notification taken", true, true, true, true, false, true},
        {"no icon, no notification service", true, false, false, false, true, false},
        {"never", false, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHost{};
        fake.app = &app;
        fake.desktop_answers = false;
        fake.tray_available = c.icon;
        fake.notification_service = c.service;
        app.window.close_waits_for_icon.reset();
        fake.close = true;
        run_with_events({event("out")});
        fake.close = false;
        ASSERT_EQ(fake.notifications.size(), 1u);
        EXPECT_GE(fake.tray_calls, 1);
        for (int i = 0; i < 3; ++i) {
            fake.query_request = true;
            frame();
        }
        EXPECT_EQ(fake.runs.size(), 1u) << "the frames go on: the tray's request started a run";
        EXPECT_TRUE(fake.cancelled);
        EXPECT_FALSE(fake.hidden || fake.closed || fake.flashed || !fake.beeps.empty()) << "nothing before the answer";
        EXPECT_EQ(fake.repaints.back(), 1s) << "a frame soon, to close when no answer comes";

        if (c.answers) fake.answers = std::exchange(fake.held, {});
        fake.t += app::CLOSE_WAITS_FOR_ICON;
        frame();
        EXPECT_EQ(fake.hidden, c.hidden);
        EXPECT_EQ(fake.hidden_to_tray, c.hidden);
        EXPECT_EQ(fake.closed, c.closed);
        EXPECT_FALSE(fake.flashed) << "hidden to the tray or closed: nothing to flash";
        EXPECT_EQ(fake.beeps, c.beeped ? std::vector<app::Beep>{app::Beep::Warning} : std::vector<app::Beep>{});
        EXPECT_FALSE(app.window.close_waits_for_icon.has_value());
        if (app.query.query_receiver) app.query.query_receiver.reset();
    }
}

TEST_F(FrameLogic, TheTraysShowRequestShowsTheWindow) {
    frame();
    EXPECT_FALSE(fake.shown);
    fake.show_request = true;
    frame();
    EXPECT_TRUE(fake.shown);
    EXPECT_FALSE(fake.show_request);
}

// Screenshot mode: records and status as usual, but no tray, notification, sound, flash, hiding
// or timed run.
TEST_F(FrameLogic, ScreenshotModeStaysOffTheDesktop) {
    app.window.shot_path = "/tmp/x.png";
    app.window.notify_window = nullptr;
    app.records.settings.auto_query = true;
    app.records.settings.cold_alert = true;
    app.records.snapshot[BTC_KEY] = "500";
    fake.close = true;
    fake.t += 24h;
    begin_run();
    send(reply(BTC, {btc(400)}));
    send(app::ScanDone{{event("poison")}, {}});
    send(app::CycleFinished{});
    frame();
    saved();
    fake.t += 24h;
    frame();
    EXPECT_FALSE(fake.touched_outside());
    EXPECT_TRUE(fake.runs.empty());
    EXPECT_EQ(app.view.status->text, "查詢完成");
    EXPECT_TRUE(store::load_settings().cold_alert);
    EXPECT_TRUE(store::load_settings().dust_alert);
    EXPECT_EQ(store::load_events().size(), 2u);

    // The handle alone is not trusted: the path decides too.
    app.window.notify_window = reinterpret_cast<app::WindowHandle>(0x1);
    run_with_events({event("out")});
    fake.t += 24h;
    frame();
    EXPECT_FALSE(fake.touched_outside());
}

// Only what can change a card has the lists describe every card in view again: new prices and
// found transactions; the market's other figures and a failed price request show in the quotes
// and the top bar alone.
TEST_F(FrameLogic, OnlyWhatChangesCardsDescribesThemAgain) {
    chains::BitoProPrices failed;
    failed.error = "連不上";
    const struct {
        const char* what;
        app::WorkerMsg msg;
        bool cards;
    } cases[] = {
        {"new prices", chains::BitoProPrices{{{"btc_twd", 3000000.0}}, std::nullopt, {}}, true},
        {"a failed price request", failed, false},
        {"the other market's quotes", app::BinanceQuotes{}, false},
        {"the day's changes", app::BitoProStats{}, false},
        {"a transaction scan", app::ScanDone{}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        begin_run();
        const std::uint64_t content = app.content_version;
        send(c.msg);
        frame();
        EXPECT_EQ(app.content_version != content, c.cards);
        send(app::CycleFinished{});
        frame();
        saved();
    }
}

// A task brings an event for each of its holdings that changed, several to a task: they all land
// in the records' events in the order they came, in room made as the run started (a list that
// outgrew it would move them all in one frame), and all are saved.
TEST_F(FrameLogic, ARunsEventsLandInOrderInTheRoomMadeAtItsStartAndAreAllSaved) {
    const std::vector<std::string> symbols = {"ETH", "USDT", "USDC"};
    for (const std::string& sym : symbols) app.records.snapshot[EVM + "|eth|" + sym] = "1";
    app.records.snapshot[BTC_KEY] = "1";
    app.records.events = {event("")};
    app.records.events.shrink_to_fit();
    begin_run();
    app::RunPrepared prepared;
    prepared.tasks = 2;
    send(std::move(prepared));
    frame();
    const store::ChangeEvent* room = app.records.events.data();
    std::vector<chains::Holding> evm;
    for (const std::string& sym : symbols) evm.push_back({sym, 2, 0, 6});
    send(reply(EVM, evm, Chain::Eth));
    send(reply(BTC, {btc(2)}));
    send(app::CycleFinished{});
    frame();
    EXPECT_FALSE(app.query.query_receiver) << "the run ended";
    EXPECT_EQ(app.records.events.data(), room) << "the events were moved during the run";
    std::vector<std::string> landed;
    for (const store::ChangeEvent& e : app.records.events) landed.push_back(e.chain + " " + e.sym);
    const std::vector<std::string> expected = {"eth USDT", "eth ETH", "eth USDT", "eth USDC", "btc BTC"};
    EXPECT_EQ(landed, expected);
    saved();
    EXPECT_EQ(store::load_events(), app.records.events);
}

// The run's first message says what the worker read back and found to do: the frame takes it in
// with the replies that came with it, and a run with nothing to do ends there, quietly, whatever
// follows it; a worker gone before it said anything ends the run as interrupted.
TEST_F(FrameLogic, TheRunsFirstMessageStartsItOrEndsItQuietly) {
    app.records.snapshot[BTC_KEY] = "500";
    const std::uint64_t content = app.content_version;
    begin_run();
    app::RunPrepared prepared;
    prepared.tasks = 2;
    prepared.snapshot = store::Snapshot{{BTC_KEY, "600"}};
    send(std::move(prepared));
    send(reply(BTC, {btc(600)}));
    frame();
    EXPECT_EQ(app.query.progress_total, 2u);
    EXPECT_EQ(app.query.progress_done, 1u);
    EXPECT_TRUE(run_events().empty()) << "the reply is compared with the snapshot read back";
    EXPECT_GT(app.content_version, content);
    send(app::CycleFinished{});
    frame();
    saved();

    app.view.status.reset();
    begin_run();
    send(app::RunPrepared{});
    send(app::CycleFinished{});
    frame();
    EXPECT_FALSE(app::run_in_flight(app.query));
    EXPECT_FALSE(app.view.status) << "no run, nothing to say";

    app.records.events = {};
    app.query.new_events = 1;
    qr_test::Harness fakes;
    ASSERT_TRUE(app::start_query_run(app, fakes.env(), true));
    fakes.jobs.clear();  // the worker goes without a word
    frame();
    saved();
    ASSERT_TRUE(app.view.status);
    EXPECT_NE(app.view.status->text.find(app::RUN_INTERRUPTED_TEXT), std::string::npos) << app.view.status->text;
    EXPECT_FALSE(fs::exists(dir_ / "events.json")) << "the last run's events are not handed on again";
}
