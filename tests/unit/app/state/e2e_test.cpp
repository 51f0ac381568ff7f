// Whole query runs against the offline test network: the real starter, worker thread, HTTPS
// client, price feeds, balance adapters and transaction fetchers; only the sleeps are skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include <nlohmann/json.hpp>

#include "app/state/query/query_run.h"
#include "app/state/query/refresh_worker.h"
#include "helpers.h"
#include "net/http.h"
#include "netsim/netsim.h"
#include "store/json_file.h"
#include "store/settings.h"
#include "txscan/dispatch.h"

using chains::Chain;
using nlohmann::json;
using namespace qr_test;

namespace {

// The fixtures answer for this Litecoin address. Its transaction list returns HTTP 500, which the
// scan reports as an error.
const std::string E2E_LTC = "MQd1fJwqBJvwLuyhr17PhEFx1swiqDbPQS";
// With the helper addresses, these make eight balance tasks once the EVM address spreads over
// three chains.
const std::string E2E_DOGE = "DH5yaieqoZN36fDVciNyRueRGvGLR3mr7L";

// One call to the recent-transactions service, recorded so tests can check the mode and cursor the
// run chose for each chain.
struct FetchSeen {
    Chain chain;
    txscan::TxScanMode mode;
    std::uint64_t cursor;
};

class QueryRunE2E : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // The second group has the watch flag. A forced run queries it, while a timed run a minute
        // later skips it as not due.
        h.records.groups = {{"我的錢包", 1000000, false}, {"鯨魚", 500, true}};
        // Only the XRP address sits in the watch group. It is the one task the timed run drops and
        // the one address the scan never fetches.
        h.records.addresses = {
            {"冷錢包", BTC, "我的錢包", true},  {"", E2E_LTC, "我的錢包", false}, {"", E2E_DOGE, "我的錢包", false},
            {"主錢包", EVM, "我的錢包", false}, {"", TRON, "我的錢包", false},   {"大戶", XRP, "鯨魚", false},
        };
        // A fixed clock, so the watch stamp can be compared exactly and moved forward by hand.
        h.now = 1765100000;
    }

    // The real starter, a real thread, the real services without their waits.
    app::QueryRunEnv env() {
        // repaints counts each wake-up the run asks of the UI, which tests check against an
        // expected total.
        app::QueryRunEnv e = app::default_query_run_env([this] { ++repaints; });
        e.now_unix = [this] { return h.now; };
        e.services.sleep = [](std::chrono::steady_clock::duration) {};
        // fetches is filled on the worker thread and read on the test thread, so both sides take
        // fetch_mutex. The real fetcher then runs with its waits skipped.
        e.services.recent_txs = [this](Chain c, const std::string& a, txscan::TxScanMode m, std::uint64_t k) {
            {
                std::lock_guard<std::mutex> lock(fetch_mutex);
                fetches.push_back({c, m, k});
            }
            return txscan::fetch_recent_txs(c, a, m, k, [](std::chrono::milliseconds) {});
        };
        // The worker runs on a detached thread and fulfils worker_done when it returns. A second
        // run needs a fresh promise, because a promise can be set only once.
        e.spawn = [this](app::RefreshJob job) {
            std::thread([this, job = std::move(job)]() mutable {
                app::refresh_worker(std::move(job));
                worker_done.set_value();
            }).detach();
        };
        return e;
    }

    // What the logic pass does with a run, minus applying the messages: collect until the end.
    std::vector<app::WorkerMsg> finish_run() {
        // A run must have started; otherwise the test fails and gets no messages.
        EXPECT_TRUE(h.query.query_receiver.has_value());
        if (!h.query.query_receiver) return {};
        auto msgs = collect_until_end(*h.query.query_receiver);
        h.query.query_receiver.reset();
        return msgs;
    }

    bool wait_worker() {
        // Waits at most 60 seconds, so a worker that never returns fails the test instead of
        // hanging it.
        return worker_done.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    }

    Harness h;
    std::atomic<int> repaints{0};
    std::mutex fetch_mutex;
    std::vector<FetchSeen> fetches;
    std::promise<void> worker_done;
};

// Balance replies come after the three price messages, so reply i is at index 3 + i. This holds
// only when all three price messages arrived.
const app::BalanceReply& balance(const std::vector<app::WorkerMsg>& msgs, std::size_t i) {
    return std::get<app::BalanceReply>(msgs.at(3 + i));
}

// Counts requests to the host whose dump contains the text, for example one RPC method name.
std::size_t requests_with(const netsim::Server& net, const std::string& host, const std::string& text) {
    std::size_t n = 0;
    for (auto& r : net.requests_to(host)) {
        if (r.dump().find(text) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace

TEST_F(QueryRunE2E, ForcedRunThenTimedRun) {
    netsim::Server net({netsim::fixtures("query_run"), netsim::fixtures("live")});
    ASSERT_TRUE(net.ok()) << net.error();

    // ---- first run: forced, so the watch group is queried too ----
    ASSERT_TRUE(h.start_with(env(), true));
    EXPECT_EQ(h.query.progress_total, 8u);
    auto msgs = finish_run();
    // As the std::get calls below read it, 0 is the BitoPro prices, 2 their stats, 1 the Binance
    // quotes, 3 each balance reply and 4 the scan result. The 5 ends the run.
    ASSERT_EQ(tags(msgs), "0 2 1 3 3 3 3 3 3 3 3 4 5");

    const auto& bito = std::get<chains::BitoProPrices>(msgs[0]);
    ASSERT_FALSE(bito.error) << *bito.error;
    EXPECT_FALSE(bito.prices.empty());
    EXPECT_EQ(bito.prices[0], (std::pair<std::string, double>{"btc_twd", 3100000.0}));
    EXPECT_TRUE(std::get<app::BitoProStats>(msgs[1]).stats.count("btc_twd"));
    const auto& binance = std::get<app::BinanceQuotes>(msgs[2]);
    ASSERT_FALSE(binance.error) << *binance.error;
    EXPECT_FALSE(binance.prices.empty());

    // Every chain's balances, in task order.
    const std::vector<std::pair<Chain, std::string>> order = {
        {Chain::Btc, BTC}, {Chain::Ltc, E2E_LTC}, {Chain::Doge, E2E_DOGE}, {Chain::Eth, EVM},
        {Chain::Bsc, EVM}, {Chain::Pol, EVM},     {Chain::Tron, TRON},     {Chain::Xrp, XRP}};
    // Rows per chain follow the coin tables: 8 on Ethereum, 3 on BSC, 4 on Polygon, 2 on Tron, and
    // one elsewhere.
    const std::vector<std::size_t> rows = {1, 1, 1, 8, 3, 4, 2, 1};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& b = balance(msgs, i);
        EXPECT_EQ(b.chain, order[i].first) << i;
        EXPECT_EQ(b.addr, order[i].second) << i;
        EXPECT_FALSE(b.error) << i << ": " << b.error.value_or("");
        EXPECT_EQ(b.holdings.size(), rows[i]) << i;
    }
    ASSERT_FALSE(balance(msgs, 0).holdings.empty());
    EXPECT_EQ(balance(msgs, 0).holdings[0].amount, 5000000000);  // funded minus spent
    EXPECT_EQ(balance(msgs, 0).holdings[0].pending, 150000);
    // One XRP is 1,000,000 drops, so this is 25,000 XRP.
    EXPECT_EQ(balance(msgs, 7).holdings[0].amount, 25000000000);  // XRP drops

    // The scan: a look-alike zero-value transfer on Ethereum and a fake USDT on TRON, both from
    // a first scan; the Litecoin list could not be read.
    const auto& scan = std::get<app::ScanDone>(msgs[11]);
    ASSERT_EQ(scan.events.size(), 2u);
    EXPECT_EQ(scan.events[0].chain, "eth");
    EXPECT_EQ(scan.events[0].txid, "0xpoison1");
    EXPECT_EQ(scan.events[0].label, "主錢包");
    EXPECT_EQ(scan.events[0].note,
              "對方地址 0x5aaeff…ffeaed 跟「主錢包」頭尾一樣但不是同一個（仿冒地址）：" + EVM +
                  "；零元代幣轉帳（地址投毒：讓你的紀錄出現假地址）（較早的交易）　對方：0x5aaeffffffffffffffffffffffffffffffffeaed");
    EXPECT_EQ(scan.events[1].chain, "tron");
    EXPECT_EQ(scan.events[1].txid, "trfake1");
    EXPECT_EQ(scan.events[1].delta, 5000000);
    EXPECT_EQ(scan.events[1].note,
              "假代幣「USDТ」冒充 USDT（合約不是正牌的，看到的數字是假的）（較早的交易）　對方：TTcGFjAckHwAo6Qu781eow4qwS5vysr1K4");
    ASSERT_EQ(scan.errors.size(), 1u);
    EXPECT_EQ(scan.errors[0], "萊特幣 MQd1fJwq…qDbPQS：伺服器回應 HTTP 500");

    // The memory file is complete by the time the run ends.
    auto memory = store::read_json("txseen.json");
    ASSERT_TRUE(memory.has_value());
    // The done list holds each own (address, chain) pair whose first scan succeeded. That is seven
    // pairs minus the Litecoin one.
    EXPECT_EQ((*memory)["done"], json::array({EVM + "|bsc", EVM + "|eth", EVM + "|pol", E2E_DOGE + "|doge",
                                              TRON + "|tron", BTC + "|btc"}))
        << "the Litecoin pair stays undone";
    // The cursors the next run resumes from: 5000 for BSC and 4000000 for Polygon, stored under a
    // prefixed key.
    EXPECT_EQ((*memory)["bsc"], json({{EVM, 5000}, {"pol:" + EVM, 4000000}}));
    EXPECT_EQ((*memory)["ids"].size(), 4u);
    h.take_saves();
    EXPECT_EQ(store::load_settings().watch_last, h.now) << "the forced run stamped the watch query";
    // The bound only ends a failing test.
    for (int i = 0; i < 1000 && repaints.load() < 12; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(repaints.load(), 12)
        << "after the records read back, the watch stamp's save, the prices, each of 8 balances, at the end";
    {
        std::lock_guard<std::mutex> lock(fetch_mutex);
        // Seven fetches, one per own pair and none for the watch-group XRP address, all of them
        // first scans.
        ASSERT_EQ(fetches.size(), 7u);
        for (const auto& f : fetches) EXPECT_EQ(f.mode, txscan::TxScanMode::FirstScan);
        fetches.clear();
    }
    EXPECT_TRUE(wait_worker());

    // ---- second run a minute later, on the timer: the watch group is not due ----
    net.clear_requests();
    worker_done = std::promise<void>();
    h.now += 60;
    ASSERT_TRUE(h.start_with(env(), false));
    msgs = finish_run();
    // Seven balance replies, because the watch group is not due a minute after its stamp.
    ASSERT_EQ(tags(msgs), "0 2 1 3 3 3 3 3 3 3 4 5");
    EXPECT_EQ(net.requests_to("s1.ripple.com").size(), 0u) << "no XRP task";
    const auto& scan2 = std::get<app::ScanDone>(msgs[10]);
    EXPECT_TRUE(scan2.events.empty()) << "every transaction was judged in the first run";
    ASSERT_EQ(scan2.errors.size(), 1u);
    // Both cursors already reached the head, so each chain is only asked its block number and
    // never for logs.
    EXPECT_EQ(requests_with(net, "bsc-rpc", "eth_getLogs"), 0u) << "the BSC cursor is at the head already";
    EXPECT_EQ(requests_with(net, "polygon-bor-rpc", "eth_getLogs"), 0u);
    EXPECT_EQ(requests_with(net, "bsc-rpc", "eth_blockNumber"), 1u);
    {
        std::lock_guard<std::mutex> lock(fetch_mutex);
        ASSERT_EQ(fetches.size(), 7u);
        // Fetches follow task order, Btc, Ltc, Doge, Eth, Bsc, Pol and Tron, so index 4 is BSC and
        // 5 is Polygon.
        EXPECT_EQ(fetches[4].chain, Chain::Bsc);
        EXPECT_EQ(fetches[4].mode, txscan::TxScanMode::Incremental);
        EXPECT_EQ(fetches[4].cursor, 5000u);
        EXPECT_EQ(fetches[5].mode, txscan::TxScanMode::Incremental);
        EXPECT_EQ(fetches[5].cursor, 4000000u);
        // Litecoin never reached the done list, so it starts its first scan again.
        EXPECT_EQ(fetches[1].mode, txscan::TxScanMode::FirstScan) << "Litecoin";
    }
    EXPECT_EQ((*store::read_json("txseen.json"))["ids"].size(), 4u);
    EXPECT_EQ(store::load_settings().watch_last, h.now - 60);
    EXPECT_TRUE(wait_worker());
}

// A service that answers one byte now and then, for ever: its request fails at the deadline like
// any other, and the run goes on to the other addresses and ends.
TEST_F(QueryRunE2E, ADrippingReplyCostsOnlyItsDeadline) {
    // The dripping reply is set only on the BTC balance path, so only the first task should time
    // out.
    netsim::Server net({netsim::fixtures("query_run"), netsim::fixtures("live")},
                       json::array({{{"host", "mempool.space"}, {"path", "/api/address/" + BTC}, {"drip_ms", 400}}}));
    ASSERT_TRUE(net.ok()) << net.error();
    // Deadlines are shortened so the drip hits one quickly. They are reset right after the run so
    // later tests use the defaults.
    net::set_timeouts_for_tests(
        net::Timeouts{std::chrono::milliseconds(5000), std::chrono::milliseconds(20000), std::chrono::milliseconds(1500)});
    ASSERT_TRUE(h.start_with(env(), true));
    auto msgs = finish_run();
    net::set_timeouts_for_tests(std::nullopt);
    ASSERT_EQ(tags(msgs), "0 2 1 3 3 3 3 3 3 3 3 4 5") << "the run ends";
    EXPECT_EQ(balance(msgs, 0).addr, BTC);
    EXPECT_EQ(balance(msgs, 0).error, "連線逾時");
    for (std::size_t i = 1; i < 8; ++i) EXPECT_FALSE(balance(msgs, i).error) << i << ": " << *balance(msgs, i).error;
    // XRP is the last task, so a request to its host shows the run went on past the stuck one.
    EXPECT_EQ(net.requests_to("s1.ripple.com").size(), 1u) << "the last address was queried";
    EXPECT_TRUE(wait_worker());
}

TEST_F(QueryRunE2E, WorkerStopsWhenTheReceiverIsGone) {
    netsim::Server net({netsim::fixtures("query_run"), netsim::fixtures("live")});
    ASSERT_TRUE(net.ok()) << net.error();
    std::promise<void> closed;
    auto closed_future = closed.get_future().share();
    std::atomic<int> balance_calls{0};
    auto e = env();
    // Blocks the first balance call until the receiver is gone, so the worker sees the closed
    // channel before its next task.
    e.services.balances = [&, closed_future](Chain c, const std::string& a) {
        closed_future.wait();  // the window closes while the first balance is on its way
        ++balance_calls;
        return chains::fetch_balances(c, a);
    };
    ASSERT_TRUE(h.start_with(e, true));
    // The receiver is dropped before the worker is released, which is the order the test depends
    // on.
    h.query.query_receiver.reset();
    closed.set_value();
    ASSERT_TRUE(wait_worker());

    // Only the call already in flight runs; the worker skips the remaining balances, the scan and
    // the memory file.
    EXPECT_EQ(balance_calls.load(), 1) << "the remaining tasks are dropped";
    EXPECT_EQ(net.requests_to("api.trongrid.io").size(), 0u);
    EXPECT_EQ(net.requests_to("eth.blockscout.com").size(), 0u) << "no transaction scan";
    EXPECT_EQ(requests_with(net, "mempool.space", "/txs"), 0u);
    EXPECT_FALSE(store::read_json("txseen.json").has_value());
    // The bound only ends a failing test.
    for (int i = 0; i < 1000 && repaints.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(repaints.load(), 3) << "only the ones after the records read back, the watch stamp's save and the prices";
}

TEST_F(QueryRunE2E, WithoutANetworkEveryStepFailsAndTheRunStillEnds) {
    // Every connection is refused for as long as this object lives.
    netsim::RefusedNetwork refused;
    ASSERT_TRUE(h.start_with(env(), true));
    auto msgs = finish_run();
    // The BitoPro feed failed, so no stats message (tag 2) follows it. The balance replies then
    // start at index 2.
    ASSERT_EQ(tags(msgs), "0 1 3 3 3 3 3 3 3 3 4 5");
    EXPECT_TRUE(std::get<chains::BitoProPrices>(msgs[0]).error.has_value());
    EXPECT_TRUE(std::get<app::BinanceQuotes>(msgs[1]).error.has_value());
    for (std::size_t i = 2; i < 10; ++i) EXPECT_TRUE(std::get<app::BalanceReply>(msgs[i]).error.has_value()) << i;
    const auto& scan = std::get<app::ScanDone>(msgs[10]);
    EXPECT_TRUE(scan.events.empty());
    // Seven own pairs, since the watch-group XRP address is not scanned.
    EXPECT_EQ(scan.errors.size(), 7u) << "one line per own (address, chain) pair";
    auto memory = store::read_json("txseen.json");
    ASSERT_TRUE(memory.has_value());
    EXPECT_TRUE((*memory)["done"].empty()) << "every pair keeps its first scan for the next run";
    EXPECT_TRUE(wait_worker());
}

// Runs share a worker thread kept from one run to the next. A run that starts while the last
// run's worker still waits for a reply gets a thread of its own rather than waiting behind it.
TEST_F(QueryRunE2E, ARunNeverWaitsForTheLastRunsWorker) {
    // Shared with the workers, which may outlive a failing test.
    struct Held {
        // first lets only the first balance call block. asking tells the test that it has blocked,
        // and release lets it go.
        std::atomic<bool> first{true};
        std::promise<void> asking, release;
        std::shared_future<void> released = release.get_future().share();
    };
    auto held = std::make_shared<Held>();
    // Releases a worker still blocked when the test returns early. If the test already released
    // it, set_value throws future_error, which is ignored.
    struct ReleaseAtEnd {
        std::shared_ptr<Held> held;
        ~ReleaseAtEnd() {
            try {
                held->release.set_value();
            } catch (const std::future_error&) {
            }
        }
    } release_at_end{held};

    // No repaint callback is needed, because this test reads only the messages.
    app::QueryRunEnv e = app::default_query_run_env({});
    e.now_unix = [this] { return h.now; };
    e.services.sleep = [](std::chrono::steady_clock::duration) {};
    e.services.bitopro_tickers = [] { return chains::BitoProTickers{{}, {}, "test"}; };
    e.services.binance_tickers = [] { return chains::BinanceTickers{{}, {}, "test"}; };
    e.services.balances = [held](Chain, const std::string&) {
        if (held->first.exchange(false)) {
            held->asking.set_value();
            held->released.wait();
        }
        return chains::BalancesResult{{}, "test"};
    };
    e.services.recent_txs = [](Chain, const std::string&, txscan::TxScanMode, std::uint64_t) {
        return txscan::TxFetchResult{txscan::Err{"test"}};
    };
    e.services.read_tx_seen = [] { return std::optional<json>(); };
    e.services.write_tx_seen = [](const json&) { return store::WriteResult{}; };

    // The test waits until the first run's worker is stuck inside its first balance call.
    ASSERT_TRUE(app::start_query_worker(h.records, h.query, e, true));
    ASSERT_EQ(held->asking.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);

    // A second harness with copied records, so the second run has its own receiver to collect
    // from.
    Harness next;
    next.records = h.records;
    ASSERT_TRUE(app::start_query_worker(next.records, next.query, e, true));
    // This returns while the first worker is still held, so the second run did not queue behind
    // it.
    const auto next_msgs = collect_until_end(*next.query.query_receiver);
    ASSERT_FALSE(next_msgs.empty());
    EXPECT_TRUE(std::holds_alternative<app::CycleFinished>(next_msgs.back())) << "the second run ended meanwhile";

    // Lets the first run finish, so its messages can be collected to the end too.
    held->release.set_value();
    const auto msgs = collect_until_end(*h.query.query_receiver);
    ASSERT_FALSE(msgs.empty());
    EXPECT_TRUE(std::holds_alternative<app::CycleFinished>(msgs.back()));
}
