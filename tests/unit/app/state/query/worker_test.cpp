/*
 * Tests refresh_worker and recent_tx_worker by running each job on the test's own thread with fake
 * services, then reading what reached the receiver. Rig puts recording fakes into a RefreshJob: a
 * fake clock, fixed ticker replies, balance and transaction fetchers that log their arguments, and
 * an in-memory file of transactions already seen. run() consumes the job and drains the channel,
 * so each test checks the order of message kinds, the logged calls and the clock's sleeps. Fakes
 * can close the receiver partway through a run, which tests the worker's stop rules.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/state/query/refresh_worker.h"
#include "unit/app/state/helpers.h"

using app::WorkerMsg;
using chains::Chain;
using nlohmann::json;
using namespace qr_test;
using namespace std::chrono_literals;

namespace {

// One logged recent_txs call, so tests can check which chain, scan mode and cursor the scan chose
// for each owned address.
struct FetchCall {
    Chain chain;
    std::string addr;
    txscan::TxScanMode mode;
    std::uint64_t cursor;
};

// Fake network and memory file around one refresh job; everything runs on the calling thread.
struct Rig {
    // Its sleeps advance clock.t and are logged in clock.sleeps instead of blocking, which makes
    // pacing exact (see the Dogecoin test).
    FakeClock clock;
    app::RefreshJob job;
    // Receiving end of the job's channel; closing it from inside a fake is how tests stand in for
    // a window that has gone away.
    base::Receiver<WorkerMsg> rx;
    int repaints = 0;
    std::vector<std::pair<Chain, std::string>> balance_calls;
    // Fake-clock time at each Dogecoin balance call, used to measure the spacing between Dogecoin
    // requests.
    std::vector<std::chrono::steady_clock::time_point> doge_starts;
    std::vector<FetchCall> fetches;
    // Stored memory file of seen transactions; nullopt reads as "no file yet", and each write
    // replaces it whole.
    std::optional<json> memory_file;
    int memory_reads = 0, memory_writes = 0;
    // Default reply is a success with no records; tests swap it out to reply per chain, throw or
    // close the receiver.
    std::function<txscan::TxFetchResult(const FetchCall&)> tx_reply = [](const FetchCall&) {
        return txscan::TxFetchResult(txscan::Ok{});
    };

    // The sender moves into the job and the receiver stays in the rig, so everything the worker
    // sends can be drained once run() returns.
    Rig() {
        auto [tx, r] = base::make_channel<WorkerMsg>();
        job.sender = std::move(tx);
        rx = std::move(r);
        job.repaint = [this] { ++repaints; };
        auto& s = job.services;
        // Must run before the fakes below, which read clock.t.
        clock.install(s);
        s.bitopro_tickers = [] {
            chains::BitoProTickers t;
            t.prices = {{"btc_twd", 3000000.0}, {"usdt_twd", 32.0}};
            t.stats["btc_twd"] = chains::QuoteStats{1.5, 3100000, 2900000};
            return t;
        };
        s.binance_tickers = [] {
            chains::BinanceTickers t;
            t.prices["BTCUSDT"] = 95000;
            return t;
        };
        // Logs every balance request and returns one holding, so each task yields exactly one
        // BalanceReply.
        s.balances = [this](Chain c, const std::string& a) {
            balance_calls.emplace_back(c, a);
            if (c == Chain::Doge) doge_starts.push_back(clock.t);
            chains::BalancesResult r;
            r.holdings.push_back(chains::Holding{"X", 1, 0, 8});
            return r;
        };
        // Logs the call first, then hands tx_reply the logged entry, so replies can depend on
        // chain, mode or cursor.
        s.recent_txs = [this](Chain c, const std::string& a, txscan::TxScanMode m, std::uint64_t k) {
            fetches.push_back({c, a, m, k});
            return tx_reply(fetches.back());
        };
        s.read_tx_seen = [this] {
            ++memory_reads;
            return memory_file;
        };
        s.write_tx_seen = [this](const json& v) {
            ++memory_writes;
            memory_file = v;
            return store::WriteResult{};
        };
    }
    // The job is moved into the worker, so a Rig can run only once; the worker returns before
    // drain, so every message is already queued.
    std::vector<WorkerMsg> run() {
        app::refresh_worker(std::move(job));
        return drain(rx);
    }
};

// Builds an entry for job.own_entries, the addresses the transaction scan covers.
store::AddressEntry own(std::string addr, std::string label = "") {
    return store::AddressEntry{std::move(label), std::move(addr), "我的錢包", false};
}

// Zero-amount transfer to the owner from an address matching it in its first and last hex digits;
// the scan tests expect one event per chain that returns it.
txscan::TxRecord poison_tx(const std::string& owner) {
    txscan::TxRecord t;
    t.txid = "0xdead";
    t.symbol = "USDT";
    // Same first and last four hex digits as the owner: a look-alike.
    t.from = "0x5aae" + std::string(32, 'f') + "eaed";
    t.to = owner;
    t.contract = "0xtoken";
    t.amount = 0;
    t.listed = true;
    t.time = 1765000000;
    t.decimals = 6;
    return t;
}

}  // namespace

// The tags are variant indices, as the std::get calls confirm: 0 prices, 2 stats, 1 quotes, 3
// balance, 4 scan done, 5 cycle finished. The scan here covers the one owned address.
TEST(RefreshWorker, SendsEveryStepInOrderWithRepaints) {
    Rig rig;
    rig.job.tasks = {{BTC, Chain::Btc}, {TRON, Chain::Tron}};
    rig.job.own_entries = {own(BTC)};
    auto msgs = rig.run();
    EXPECT_EQ(tags(msgs), "0 2 1 3 3 4 5");
    const auto& prices = std::get<chains::BitoProPrices>(msgs[0]);
    EXPECT_FALSE(prices.error);
    EXPECT_EQ(prices.prices.size(), 2u);
    EXPECT_EQ(prices.prices[0].first, "btc_twd");
    EXPECT_EQ(std::get<app::BitoProStats>(msgs[1]).stats.count("btc_twd"), 1u);
    EXPECT_EQ(std::get<app::BinanceQuotes>(msgs[2]).prices.at("BTCUSDT"), 95000);
    const auto& b = std::get<app::BalanceReply>(msgs[4]);
    EXPECT_EQ(b.chain, Chain::Tron);
    EXPECT_EQ(b.addr, TRON);
    EXPECT_EQ(b.holdings.size(), 1u);
    // Four repaints for two tasks: one after the price step, one per balance, one at the end.
    EXPECT_EQ(rig.repaints, 1 + 2 + 1) << "after the prices, after each balance, at the end";
    EXPECT_EQ(rig.memory_reads, 1);
    EXPECT_EQ(rig.memory_writes, 1);
}

TEST(RefreshWorker, FailedBitoProSendsNoStatsAndBinanceIsStillAsked) {
    Rig rig;
    rig.job.services.bitopro_tickers = [] {
        chains::BitoProTickers t;
        t.error = "連不上伺服器";
        return t;
    };
    rig.job.services.binance_tickers = [] {
        chains::BinanceTickers t;
        t.error = "幣安壞了";
        return t;
    };
    rig.job.scan = false;
    auto msgs = rig.run();
    // No tag 2: a failed price fetch sends no stats, and the quote request still follows. Scan is
    // off, so no tag 4.
    EXPECT_EQ(tags(msgs), "0 1 5");
    EXPECT_EQ(*std::get<chains::BitoProPrices>(msgs[0]).error, "連不上伺服器");
    EXPECT_EQ(*std::get<app::BinanceQuotes>(msgs[1]).error, "幣安壞了");
}

TEST(RefreshWorker, DogecoinCallsStartAtLeast700msApartAndOthersDoNotReset) {
    Rig rig;
    rig.job.scan = false;
    rig.job.tasks = {{DOGE, Chain::Doge}, {DOGE, Chain::Doge}, {BTC, Chain::Btc}, {DOGE, Chain::Doge}};
    rig.run();
    ASSERT_EQ(rig.doge_starts.size(), 3u);
    EXPECT_EQ(rig.doge_starts[1] - rig.doge_starts[0], 700ms);
    EXPECT_EQ(rig.doge_starts[2] - rig.doge_starts[1], 700ms) << "the Bitcoin call in between does not restart it";
    // Sleeps: 120 ms after each reply, topped up to 700 ms between Dogecoin starts.
    std::vector<std::chrono::steady_clock::duration> expected = {120ms, 580ms, 120ms, 120ms, 460ms, 120ms};
    // Traced from the first Dogecoin start at t0: reply, 120 ms; top up 580 ms to t0+700; call,
    // 120 ms to t0+820; Bitcoin call, 120 ms to t0+940; top up 460 ms to t0+1400; call, 120 ms.
    EXPECT_EQ(rig.clock.sleeps, expected);
}

// Closing the receiver during the first balance makes that reply's send fail, and the worker
// returns at once. Nothing is drained, not even the price messages queued before the close.
TEST(RefreshWorker, StopsAtOnceWhenABalanceReplyCannotBeDelivered) {
    Rig rig;
    rig.job.tasks = {{BTC, Chain::Btc}, {TRON, Chain::Tron}, {XRP, Chain::Xrp}};
    rig.job.own_entries = {own(BTC)};
    // The window goes away while the first balance is being fetched.
    auto inner = rig.job.services.balances;
    rig.job.services.balances = [&rig, inner](Chain c, const std::string& a) {
        rig.rx.close();
        return inner(c, a);
    };
    auto msgs = rig.run();
    EXPECT_TRUE(msgs.empty());
    EXPECT_EQ(rig.balance_calls.size(), 1u) << "the remaining tasks are dropped";
    EXPECT_EQ(rig.memory_reads, 0) << "no scan";
    EXPECT_TRUE(rig.fetches.empty());
    EXPECT_EQ(rig.repaints, 1) << "only the one after the prices";
}

TEST(RefreshWorker, ReceiverGoneDuringTheScanStillFinishesAndWritesTheMemory) {
    Rig rig;
    rig.job.tasks = {{BTC, Chain::Btc}};
    rig.job.own_entries = {own(BTC), own(TRON)};
    // Each scan fetch closes the receiver, yet the scan still makes both fetches and saves its
    // memory.
    rig.tx_reply = [&rig](const FetchCall&) {
        rig.rx.close();
        return txscan::TxFetchResult(txscan::Ok{});
    };
    rig.run();
    EXPECT_EQ(rig.fetches.size(), 2u);
    EXPECT_EQ(rig.memory_writes, 1);
    ASSERT_TRUE(rig.memory_file);
    // Done keys take the form "address|chain".
    EXPECT_EQ((*rig.memory_file)["done"], json::array({TRON + "|tron", BTC + "|btc"}));
}

// Any throw becomes an error text. A std::exception adds its what() after the fixed prefix; a
// thrown int gets the prefix alone. The bad_alloc affects only the Bitcoin reply. A failed memory
// read does not stop the scan or the write.
TEST(RefreshWorker, EveryExceptionBecomesAnErrorAndTheFinalMessageArrives) {
    Rig rig;
    rig.job.tasks = {{BTC, Chain::Btc}, {TRON, Chain::Tron}};
    rig.job.own_entries = {own(BTC)};
    rig.job.services.bitopro_tickers = []() -> chains::BitoProTickers { throw std::runtime_error("boom"); };
    rig.job.services.binance_tickers = []() -> chains::BinanceTickers { throw 42; };
    rig.job.services.balances = [](Chain c, const std::string&) -> chains::BalancesResult {
        if (c == Chain::Btc) throw std::bad_alloc();
        return {};
    };
    rig.job.services.read_tx_seen = []() -> std::optional<json> { throw std::runtime_error("disk"); };
    rig.tx_reply = [](const FetchCall&) -> txscan::TxFetchResult { throw std::out_of_range("bad reply"); };
    auto msgs = rig.run();
    // No tag 2, because the price fetch threw.
    EXPECT_EQ(tags(msgs), "0 1 3 3 4 5");
    EXPECT_EQ(*std::get<chains::BitoProPrices>(msgs[0]).error, "查詢時發生意外錯誤：boom");
    EXPECT_EQ(*std::get<app::BinanceQuotes>(msgs[1]).error, "查詢時發生意外錯誤");
    EXPECT_TRUE(std::get<app::BalanceReply>(msgs[2]).error.has_value());
    EXPECT_FALSE(std::get<app::BalanceReply>(msgs[3]).error.has_value());
    const auto& scan = std::get<app::ScanDone>(msgs[4]);
    ASSERT_EQ(scan.errors.size(), 1u);
    // Scan errors name the chain and shorten the address to its first eight and last six
    // characters.
    EXPECT_EQ(scan.errors[0], "比特幣 bc1qar0s…wf5mdq：查詢時發生意外錯誤：bad reply");
    EXPECT_EQ(rig.memory_writes, 1);
}

TEST(RefreshWorker, BrokenSleepStillEndsWithCycleFinished) {
    Rig rig;
    rig.job.tasks = {{BTC, Chain::Btc}, {TRON, Chain::Tron}};
    rig.job.services.sleep = [](std::chrono::steady_clock::duration) { throw std::runtime_error("no sleep"); };
    auto msgs = rig.run();
    // The throw from the first pacing sleep ends the balance loop and skips the scan (no tag 4),
    // but CycleFinished still goes out.
    EXPECT_EQ(tags(msgs), "0 2 1 3 5");
}

TEST(RefreshWorker, ScanOffTouchesNoMemoryAndSendsNoScanDone) {
    Rig rig;
    rig.job.scan = false;
    rig.job.tasks = {{BTC, Chain::Btc}};
    rig.job.own_entries = {own(BTC)};
    EXPECT_EQ(tags(rig.run()), "0 2 1 3 5");
    EXPECT_EQ(rig.memory_reads + rig.memory_writes, 0);
    EXPECT_TRUE(rig.fetches.empty());
}

// With no owned addresses the scan makes no fetch, yet it still reads the memory file and writes
// it back.
TEST(RefreshWorker, ScanWithoutOwnEntriesStillRewritesTheMemory) {
    Rig rig;
    rig.job.tasks = {{BTC, Chain::Btc}};
    json ids = json::array();
    for (int i = 0; i < 5005; ++i) ids.push_back("k" + std::to_string(i));
    rig.memory_file = json{{"ids", ids}, {"done", {"x|btc"}}, {"bsc", {{"0xa", 5}}}};
    auto msgs = rig.run();
    EXPECT_EQ(tags(msgs), "0 2 1 3 4 5");
    EXPECT_TRUE(std::get<app::ScanDone>(msgs[4]).events.empty());
    // 5005 ids in, the first five (oldest) dropped, so "k5" leads.
    EXPECT_EQ((*rig.memory_file)["ids"].size(), 5000u) << "capped on the way out";
    EXPECT_EQ((*rig.memory_file)["ids"][0], "k5");
    EXPECT_EQ((*rig.memory_file)["done"], json::array({"x|btc"}));
}

// "junk" gives no fetch. EVM expands to eth, bsc and pol; TRON comes last and fails.
TEST(RefreshWorker, ScanFollowsDoneKeysCursorsAndPacing) {
    Rig rig;
    const std::vector<store::AddressEntry> owners = {own(EVM, "主"), own("junk"), own(TRON)};
    rig.job.own_entries = owners;
    // Ethereum was scanned before; BSC has a cursor, Polygon none yet.
    rig.memory_file = json{{"done", {EVM + "|eth"}}, {"bsc", {{EVM, 100}}}, {"ids", json::array()}};
    // Ethereum succeeds without a cursor, BSC and Polygon return new cursors, and TRON fails.
    rig.tx_reply = [&](const FetchCall& c) -> txscan::TxFetchResult {
        if (c.chain == Chain::Eth) return txscan::Ok{{poison_tx(EVM)}};
        if (c.chain == Chain::Bsc) return txscan::OkWithCursor{150, {poison_tx(EVM)}};
        if (c.chain == Chain::Pol) return txscan::OkWithCursor{900, {}};
        return txscan::Err{"讀不到"};
    };
    auto msgs = rig.run();
    ASSERT_EQ(rig.fetches.size(), 4u);
    // Ethereum has a done key and finds its cursor (100) under the bare address in the "bsc" map.
    EXPECT_EQ(rig.fetches[0].mode, txscan::TxScanMode::Incremental) << "Ethereum reads the BSC cursor key too";
    EXPECT_EQ(rig.fetches[0].cursor, 100u);
    EXPECT_EQ(rig.fetches[1].chain, Chain::Bsc);
    EXPECT_EQ(rig.fetches[1].mode, txscan::TxScanMode::Incremental);
    EXPECT_EQ(rig.fetches[1].cursor, 100u);
    EXPECT_EQ(rig.fetches[2].chain, Chain::Pol);
    EXPECT_EQ(rig.fetches[2].mode, txscan::TxScanMode::FirstScan);
    EXPECT_EQ(rig.fetches[2].cursor, 0u);
    EXPECT_EQ(rig.fetches[3].chain, Chain::Tron);

    // ScanDone is the message before CycleFinished; with no tasks there are no balances ahead of
    // it.
    const auto& scan = std::get<app::ScanDone>(msgs.at(msgs.size() - 2));
    ASSERT_EQ(scan.events.size(), 2u);
    EXPECT_EQ(scan.events[0].chain, "eth");
    EXPECT_EQ(scan.events[0].note.find("（較早的交易）"), std::string::npos) << "Ethereum had its first scan";
    EXPECT_EQ(scan.events[0].label, "主");
    EXPECT_EQ(scan.events[1].chain, "bsc");
    // The search string is the marker for older transactions: absent on the Ethereum event (done
    // key present), present on the BSC one (cursor but no done key).
    EXPECT_NE(scan.events[1].note.find("（較早的交易）"), std::string::npos) << "BSC had a cursor but no done key";
    EXPECT_EQ(scan.errors, (std::vector<std::string>{"波場 TRON TWd4WrZ9…ns5jwb：讀不到"}));

    const json& mem = *rig.memory_file;
    // BSC's cursor stays under the bare address, while Polygon's goes under a "pol:" prefix.
    EXPECT_EQ(mem["bsc"], json({{EVM, 150}, {"pol:" + EVM, 900}}));
    EXPECT_EQ(mem["done"], json::array({EVM + "|bsc", EVM + "|eth", EVM + "|pol"})) << "the failed TRON pair stays undone";
    // One id per reported transaction, so the next run stays quiet about them.
    EXPECT_EQ(mem["ids"].size(), 2u);
    // 1.2 s after the TRON fetch, 0.25 s after every other, after errors and successes alike.
    std::vector<std::chrono::steady_clock::duration> scan_sleeps(rig.clock.sleeps.end() - 4, rig.clock.sleeps.end());
    EXPECT_EQ(scan_sleeps, (std::vector<std::chrono::steady_clock::duration>{250ms, 250ms, 250ms, 1200ms}));

    // The next run: TRON is still a first scan, the transactions already judged stay quiet.
    Rig next;
    // A second rig starts from the first run's saved memory and the same replies.
    next.job.own_entries = owners;
    next.memory_file = rig.memory_file;
    next.tx_reply = rig.tx_reply;
    auto again = next.run();
    ASSERT_EQ(next.fetches.size(), 4u);
    // Polygon now resumes from the 900 it stored.
    EXPECT_EQ(next.fetches[2].mode, txscan::TxScanMode::Incremental);
    EXPECT_EQ(next.fetches[2].cursor, 900u);
    EXPECT_TRUE(std::get<app::ScanDone>(again.at(again.size() - 2)).events.empty());
}

TEST(RefreshWorker, RunsOnItsOwnThreadAndEndsWithCycleFinished) {
    Rig rig;
    rig.job.tasks = {{BTC, Chain::Btc}};
    std::thread(app::refresh_worker, std::move(rig.job)).detach();
    // collect_until_end waits on the worker thread's messages until the run ends.
    auto msgs = collect_until_end(rig.rx);
    EXPECT_EQ(tags(msgs), "0 2 1 3 4 5");
}

// Each case must give one reply and one repaint, and the worker always asks for a first scan at
// cursor 0. A thrown exception becomes the prefixed error text with no transactions.
TEST(RecentTxWorker, SendsExactlyOneReply) {
    struct Case {
        txscan::TxFetchResult result;
        bool throws;
        std::optional<std::string> error;
        std::size_t txs;
    };
    txscan::TxRecord t;
    t.txid = "a";
    std::vector<Case> cases = {
        {txscan::Ok{{t, t}}, false, std::nullopt, 2},
        {txscan::OkWithCursor{77, {t}}, false, std::nullopt, 1},
        {txscan::Err{"讀不到"}, false, "讀不到", 0},
        {txscan::Ok{}, true, "查詢時發生意外錯誤：x", 0},
    };
    for (auto& c : cases) {
        auto [tx, rx] = base::make_channel<app::RecentTxReply>();
        app::RecentTxJob job;
        job.sender = std::move(tx);
        job.address = TRON;
        job.chain = Chain::Tron;
        int repaints = 0;
        job.repaint = [&] { ++repaints; };
        std::vector<FetchCall> calls;
        job.services.recent_txs = [&](Chain ch, const std::string& a, txscan::TxScanMode m, std::uint64_t k) {
            calls.push_back({ch, a, m, k});
            if (c.throws) throw std::runtime_error("x");
            return c.result;
        };
        app::recent_tx_worker(std::move(job));
        auto r = rx.try_recv();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r.value->error, c.error);
        EXPECT_EQ(r.value->txs.size(), c.txs);
        // The sender was moved into the job, and it is gone once the worker returns, so the
        // channel then reports disconnected.
        EXPECT_TRUE(rx.try_recv().disconnected()) << "one reply, then the thread is gone";
        EXPECT_EQ(repaints, 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].mode, txscan::TxScanMode::FirstScan);
        EXPECT_EQ(calls[0].cursor, 0u);
    }
    // A closed window: the reply is dropped quietly, and without a repaint request nothing else happens.
    auto [tx, rx] = base::make_channel<app::RecentTxReply>();
    rx.close();
    app::RecentTxJob job;
    job.sender = std::move(tx);
    job.services.recent_txs = [](Chain, const std::string&, txscan::TxScanMode, std::uint64_t) {
        return txscan::TxFetchResult(txscan::Ok{});
    };
    app::recent_tx_worker(std::move(job));
}
