/*
 * Tests how a query run starts: the watch-group timing rule, the expansion of the address list
 * into scan tasks, and start_query_worker driven through a Harness whose record files live in the
 * fixture's data directory. The start must refuse when nothing can run or a run is in flight. It
 * reloads the record files without letting an unreadable file empty what is in memory, and it
 * brings watch groups in only when due. It resets the progress fields and hands a RefreshJob to
 * the spawn hook. Reading the records back happens on the worker; the result arrives as a
 * RunPrepared message, which take_run_prepared merges into the window's state.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/state/query/query_run.h"
#include "app/state/query/refresh_worker.h"
#include "app/state/query/scan_tasks.h"
#include "helpers.h"
#include "store/events.h"
#include "store/settings.h"

using app::ScanTask;
using chains::Chain;
using nlohmann::json;
using namespace qr_test;
using namespace std::chrono_literals;

namespace {

// Entries default to the owned group; tests that need a watch group pass its name in.
store::AddressEntry entry(std::string addr, std::string group = "我的錢包", std::string label = "") {
    return store::AddressEntry{std::move(label), std::move(addr), std::move(group), false};
}

// Events differ only by txid, so tests can follow which list survived and in what order.
store::ChangeEvent event(std::string txid) {
    store::ChangeEvent e;
    e.time = "2026-01-01 00:00";
    e.addr = BTC;
    e.chain = "btc";
    e.sym = "BTC";
    e.dec = 8;
    e.delta = 5;
    e.txid = std::move(txid);
    return e;
}

// Record files are read and written in the fixture's data directory. Looped cases call SetUp again
// so each case starts fresh.
class RunStart : public DataDirTest {};

}  // namespace

// The interval has a five-minute floor, so 0 or 3 minutes behave as 5. For example, last T-3600 at
// 60 minutes gives 3600 s elapsed, which is due. A last time after now is never due, and INT64_MAX
// against 0 must not overflow.
TEST(WatchGroupsDue, Table) {
    struct Case {
        bool force;
        std::int64_t last;
        std::uint32_t minutes;
        std::int64_t now;
        bool due;
        const char* why;
    };
    const std::int64_t T = 1800000000;
    const std::vector<Case> cases = {
        {true, T, 60, T, true, "a forced run is always due"},
        {false, 0, 60, T, true, "never queried"},
        {false, -5, 60, T, true, "negative last query"},
        {false, T - 3599, 60, T, false, "one second short of 60 minutes"},
        {false, T - 3600, 60, T, true, "exactly 60 minutes"},
        {false, T - 299, 5, T, false, "5 minutes: 299 s is too early"},
        {false, T - 300, 5, T, true, "5 minutes: 300 s"},
        {false, T - 299, 3, T, false, "3 minutes count as 5"},
        {false, T - 300, 0, T, true, "0 minutes count as 5"},
        {false, T + 100, 5, T, false, "a last query in the future is not due"},
        {false, INT64_MAX, 5, 0, false, "extreme values do not overflow"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::watch_groups_due(c.force, c.last, c.minutes, c.now), c.due) << c.why;
}

TEST(ScanTasks, ExpandsEveryChainOfEachAddressInListOrder) {
    std::vector<store::AddressEntry> entries = {entry(EVM), entry("not an address"), entry(BTC, "鯨魚"),
                                                entry(TRON), entry(EVM)};
    std::unordered_map<std::string, double> watch = {{BTC, 500.0}};
    const std::vector<ScanTask> due = {{EVM, Chain::Eth},  {EVM, Chain::Bsc}, {EVM, Chain::Pol}, {BTC, Chain::Btc},
                                       {TRON, Chain::Tron}, {EVM, Chain::Eth}, {EVM, Chain::Bsc}, {EVM, Chain::Pol}};
    // EVM expands to eth, bsc and pol; an invalid address gives nothing; a repeated address
    // repeats its tasks.
    EXPECT_EQ(app::scan_tasks(entries, watch, true), due);
    // When watch groups are not due, every task whose address is in the watch map is dropped: 8 -
    // 1 = 7.
    auto not_due = app::scan_tasks(entries, watch, false);
    EXPECT_EQ(not_due.size(), 7u);
    for (const auto& t : not_due) EXPECT_NE(t.addr, BTC);
    // The address is kept exactly as stored, surrounding blanks included.
    auto padded = app::scan_tasks({entry(" " + XRP + " ")}, {}, false);
    ASSERT_EQ(padded.size(), 1u);
    // The blanks do not stop the address from being recognised, yet the task keeps the raw string.
    EXPECT_EQ(padded[0], (ScanTask{" " + XRP + " ", Chain::Xrp}));
}

TEST_F(RunStart, EmptyAddressListChangesNothing) {
    Harness h;
    h.records.snapshot["x"] = "1";
    write_raw("snapshot.json", R"({"y":"2"})");
    // Returns false before any reload, so the file's "y" never replaces the in-memory "x", and the
    // progress count is left as it was.
    EXPECT_FALSE(h.start(true));
    EXPECT_EQ(h.records.snapshot.count("x"), 1u) << "not even the reloads happen";
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_EQ(h.query.progress_total, 9u);
}

TEST_F(RunStart, RunInFlightChangesNothing) {
    Harness h;
    h.records.addresses = {entry(BTC)};
    auto [tx, rx] = base::make_channel<app::WorkerMsg>();
    // A held query_receiver marks a run as still in flight.
    h.query.query_receiver.emplace(std::move(rx));
    h.records.snapshot["x"] = "1";
    write_raw("snapshot.json", R"({"y":"2"})");
    EXPECT_FALSE(h.start(true));
    EXPECT_EQ(h.records.snapshot.count("x"), 1u);
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_TRUE(tx.receiver_alive()) << "the running run's receiver stays";
}

TEST_F(RunStart, ReloadsRecordsAndMergesOnlyTheRunValuesOfTheSettings) {
    Harness h;
    h.records.addresses = {entry(BTC)};
    h.records.snapshot = {{"old|btc|BTC", "1"}};
    h.records.events = {event("mem")};
    h.records.settings.minutes = 45;
    h.records.settings.dust_alert = false;
    h.records.settings.cold_alert = true;
    h.records.settings.watch_last = 100;
    write_raw("snapshot.json", R"({"a|btc|BTC":"5","b|btc|BTC":7})");
    ASSERT_TRUE(store::save_events({event("f1"), event("f2")}).ok());
    store::Settings file;
    file.minutes = 10;
    file.dust_alert = true;
    file.cold_alert = false;
    file.watch_last = 200;
    file.scan = false;
    ASSERT_TRUE(store::save_settings(file).ok());

    h.now = 1000;  // watch groups would not be due; there are none anyway
    // The snapshot and events come whole from the files. watch_last follows the file (200 over
    // 100), while minutes and scan keep their memory values, so the job scans.
    EXPECT_TRUE(h.start(false));
    EXPECT_EQ(h.records.snapshot, (store::Snapshot{{"a|btc|BTC", "5"}, {"b|btc|BTC", 7}}))
        << "nothing of the old snapshot survives; odd values stay as read";
    ASSERT_EQ(h.records.events.size(), 2u);
    EXPECT_EQ(h.records.events[0].txid, "f1");
    EXPECT_TRUE(h.records.settings.dust_alert);
    EXPECT_TRUE(h.records.settings.cold_alert);
    EXPECT_EQ(h.records.settings.watch_last, 200);
    EXPECT_EQ(h.records.settings.minutes, 45u) << "other settings keep their in-memory values";
    EXPECT_TRUE(h.records.settings.scan);
    ASSERT_EQ(h.jobs.size(), 1u);
    EXPECT_TRUE(h.jobs[0].scan);
}

// A missing or damaged file must not wipe what the run compares against: an empty snapshot
// would record every balance silently and swallow this run's outflow alarms.
TEST_F(RunStart, UnreadableRecordFilesLeaveNonEmptyMemoryAlone) {
    // Missing, broken, wrongly typed or overly deep files all keep the non-empty memory; only
    // readable empty files replace it.
    struct Case {
        std::optional<std::string> snapshot_file, events_file;
        bool keeps;
        const char* why;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, true, "files missing"},
        {"{broken", "[broken", true, "files damaged"},
        {R"(["not an object"])", R"({"not":"an array"})", true, "wrong top-level values"},
        {"{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         std::string(100000, '[') + std::string(100000, ']'), true, "nested far too deep to copy"},
        {"{}", "[]", false, "readable empty files are the truth"},
    };
    for (const auto& c : cases) {
        SetUp();
        Harness h;
        h.records.addresses = {entry(BTC)};
        h.records.snapshot = {{BTC + "|btc|BTC", "100"}};
        h.records.events = {event("mem")};
        if (c.snapshot_file) write_raw("snapshot.json", *c.snapshot_file);
        if (c.events_file) write_raw("events.json", *c.events_file);
        EXPECT_TRUE(h.start(true)) << c.why;
        EXPECT_EQ(h.records.snapshot.size(), c.keeps ? 1u : 0u) << c.why;
        EXPECT_EQ(h.records.events.size(), c.keeps ? 1u : 0u) << c.why;
    }
}

TEST_F(RunStart, EmptyMemoryAndNoFilesStartEmpty) {
    Harness h;
    h.records.addresses = {entry(BTC)};
    EXPECT_TRUE(h.start(true));
    EXPECT_TRUE(h.records.snapshot.empty());
    EXPECT_TRUE(h.records.events.empty());
}

TEST_F(RunStart, TimedRunLeavesOutWatchGroupsUntilTheyAreDue) {
    Harness h;
    h.records.groups = {{"我的錢包", 1000000, false}, {"鯨魚", 500, true}};
    // The third group field marks the watch group, so TRON is left out until watch_minutes have
    // passed since watch_last.
    h.records.addresses = {entry(BTC), entry(TRON, "鯨魚")};
    h.records.settings.watch_minutes = 60;
    h.records.settings.watch_last = h.now - 600;

    EXPECT_TRUE(h.start(false));
    ASSERT_EQ(h.jobs.size(), 1u);
    EXPECT_EQ(h.jobs[0].tasks, (std::vector<ScanTask>{{BTC, Chain::Btc}}));
    // 600 s elapsed against 60 minutes is not due, so the stamp and the settings file stay
    // untouched.
    EXPECT_EQ(h.records.settings.watch_last, h.now - 600);
    EXPECT_FALSE(read_raw("settings.json").has_value()) << "nothing to save while not due";

    // A forced run takes them and stamps the watch query.
    h.query.query_receiver.reset();
    EXPECT_TRUE(h.start(true));
    ASSERT_EQ(h.jobs.size(), 2u);
    EXPECT_EQ(h.jobs[1].tasks, (std::vector<ScanTask>{{BTC, Chain::Btc}, {TRON, Chain::Tron}}));
    EXPECT_EQ(h.records.settings.watch_last, h.now);
    h.take_saves();
    EXPECT_EQ(store::load_settings().watch_last, h.now);
    // own_entries holds only the owned group's addresses, not the watch ones.
    EXPECT_EQ(h.jobs[1].own_entries, (std::vector<store::AddressEntry>{entry(BTC)}));

    // An hour later a timed run is due as well.
    h.query.query_receiver.reset();
    // Exactly 3600 s after the stamp, which meets the 60-minute interval.
    h.now += 3600;
    EXPECT_TRUE(h.start(false));
    EXPECT_EQ(h.jobs[2].tasks.size(), 2u);
    h.take_saves();
    EXPECT_EQ(store::load_settings().watch_last, h.now);
}

TEST_F(RunStart, DueWithoutWatchAddressesKeepsTheLastWatchTime) {
    Harness h;
    h.records.addresses = {entry(BTC)};
    EXPECT_TRUE(h.start(true));
    // Due, but with no watch address there is nothing to stamp or save.
    EXPECT_EQ(h.records.settings.watch_last, 0);
    EXPECT_FALSE(read_raw("settings.json").has_value());
}

TEST_F(RunStart, NoTaskMeansNoRunButTheReloadsStay) {
    Harness h;
    h.records.groups = {{"鯨魚", 500, true}};
    h.records.addresses = {entry("junk", "鯨魚")};
    h.records.snapshot = {{"x", "1"}};
    write_raw("snapshot.json", R"({"y":"2"})");
    // The only address is a watch-group "junk", so the spawned job has no tasks and start reports
    // false, clearing the receiver again.
    EXPECT_FALSE(h.start(true));
    ASSERT_EQ(h.jobs.size(), 1u);
    EXPECT_TRUE(h.jobs[0].tasks.empty()) << "the worker finds nothing to do and sends nothing more";
    EXPECT_FALSE(h.query.query_receiver.has_value());
    EXPECT_EQ(h.records.snapshot.count("y"), 1u);
    EXPECT_EQ(h.records.settings.watch_last, h.now) << "the watch stamp is saved before the tasks are known";
    EXPECT_EQ(h.query.progress_total, 0u) << "the count was not known while the worker worked it out";
    EXPECT_EQ(h.query.scan_errors.size(), 1u);
    EXPECT_EQ(h.query.auto_query_clock, std::chrono::steady_clock::time_point{});
}

TEST_F(RunStart, StartResetsTheRunFieldsAndHandsOverTheJob) {
    Harness h;
    h.records.addresses = {entry(EVM, "我的錢包", "主錢包"), entry(DOGE)};
    h.records.settings.scan = false;
    EXPECT_TRUE(h.start(true));
    EXPECT_EQ(h.query.progress_done, 0u);
    // EVM gives three tasks and DOGE one, so the total is 4.
    EXPECT_EQ(h.query.progress_total, 4u);
    EXPECT_EQ(h.query.new_events, 0u);
    EXPECT_TRUE(h.query.scan_errors.empty());
    EXPECT_EQ(h.query.auto_query_clock, h.mono);
    ASSERT_TRUE(h.query.query_receiver.has_value());
    ASSERT_EQ(h.jobs.size(), 1u);
    auto& job = h.jobs[0];
    EXPECT_FALSE(job.scan);
    EXPECT_EQ(job.own_entries, h.records.addresses);
    EXPECT_TRUE(job.repaint);
    // The job's sender feeds the receiver the application state now holds.
    EXPECT_TRUE(job.sender.send(app::CycleFinished{}));
    auto r = h.query.query_receiver->try_recv();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r.value->index(), 5u);
}

TEST_F(RunStart, AThreadThatCannotStartLeavesNoRunInFlight) {
    Harness h;
    h.records.addresses = {entry(BTC)};
    h.spawn_fails = true;
    EXPECT_FALSE(h.start(true));
    // With the receiver cleared, a failed spawn does not leave a run that looks like it is in
    // flight.
    EXPECT_FALSE(h.query.query_receiver.has_value()) << "the next request can try again";
}

// The window hands the run over and goes on: however slow the disk, the records are read back on
// the worker, and what it read arrives as the run's first message, before any price or balance.
TEST_F(RunStart, TheWorkerReadsTheRecordsBackAndTheyArriveFirst) {
    Harness h;
    h.records.addresses = {entry(BTC)};
    h.records.snapshot = {{"old|btc|BTC", "1"}};
    h.records.events = {event("mem")};
    h.records.settings.scan = false;
    write_raw("snapshot.json", R"({"a|btc|BTC":"5"})");
    ASSERT_TRUE(store::save_events({event("f1"), event("f2")}).ok());

    std::mutex m;
    std::condition_variable go;
    bool released = false;
    std::vector<std::thread::id> readers;
    // Every record-file access logs its thread and then blocks until released, so
    // start_query_worker must return without waiting on the disk.
    store::set_record_access_hook([&](const std::string&, store::RecordAccess) {
        std::unique_lock lock(m);
        readers.push_back(std::this_thread::get_id());
        go.wait_for(lock, 30s, [&] { return released; });
    });
    app::QueryRunEnv e = h.env();
    // Every service fails at once with an offline error, and sleeps are no-ops, so the real thread
    // finishes quickly once released.
    e.services.bitopro_tickers = [] { return chains::BitoProTickers{{}, {}, "離線"}; };
    e.services.binance_tickers = [] { return chains::BinanceTickers{{}, {}, "離線"}; };
    e.services.balances = [](Chain, const std::string&) { return chains::BalancesResult{{}, "離線"}; };
    e.services.sleep = [](std::chrono::steady_clock::duration) {};
    e.services.now = [] { return std::chrono::steady_clock::now(); };
    std::thread worker;
    e.spawn = [&worker](app::RefreshJob job) { worker = std::thread(app::refresh_worker, std::move(job)); };

    const bool started = app::start_query_worker(h.records, h.query, e, true);
    // Copied while the worker is still blocked in the hook, before any reload could land.
    const store::Snapshot held = h.records.snapshot;
    {
        std::lock_guard lock(m);
        released = true;
    }
    go.notify_all();
    std::vector<app::WorkerMsg> msgs;
    if (h.query.query_receiver) msgs = collect_until_end(*h.query.query_receiver);
    if (worker.joinable()) worker.join();
    store::set_record_access_hook({});

    ASSERT_TRUE(started);
    EXPECT_EQ(held, (store::Snapshot{{"old|btc|BTC", "1"}})) << "nothing is read back before the worker does";
    EXPECT_EQ(readers.size(), 3u) << "the snapshot, the events and the settings";
    for (std::thread::id t : readers) EXPECT_NE(t, std::this_thread::get_id()) << "a record file read on the window's thread";
    // RunPrepared (6) comes before the prices. Failed prices send no stats, there is one balance,
    // and scan is off.
    ASSERT_EQ(tags(msgs), "6 0 1 3 5");
    EXPECT_TRUE(app::take_run_prepared(h.records, h.query, std::get<app::RunPrepared>(msgs[0])));
    EXPECT_EQ(h.records.snapshot, (store::Snapshot{{"a|btc|BTC", "5"}}));
    ASSERT_EQ(h.records.events.size(), 2u);
    EXPECT_EQ(h.records.events[1].txid, "f2");
    EXPECT_EQ(h.query.progress_total, 1u);
}

// An address deleted while the worker read the snapshot back stays deleted: its keys in what was
// read are dropped, as its late replies are.
TEST_F(RunStart, AnAddressDeletedMeanwhileDoesNotComeBackWithTheFile) {
    Harness h;
    h.records.addresses = {entry(BTC), entry(TRON)};
    write_raw("snapshot.json", "{\"" + BTC + "|btc|BTC\":\"5\",\"" + TRON + "|tron|TRX\":\"7\",\"" + TRON +
                                   "x|tron|TRX\":\"8\"}");
    ASSERT_TRUE(app::start_query_worker(h.records, h.query, h.env(), true));
    // TRON is removed after the worker started but before its read-back is taken.
    h.query.removed_during_run.insert(TRON);
    app::RunPrepared prepared = app::prepare_run(h.jobs.at(0));
    EXPECT_TRUE(app::take_run_prepared(h.records, h.query, prepared));
    // Only keys whose address part is exactly TRON are dropped; the TRON+"x" key survives, so
    // matching is not by prefix.
    EXPECT_EQ(h.records.snapshot,
              (store::Snapshot{{BTC + "|btc|BTC", "5"}, {TRON + "x|tron|TRX", "8"}}));
}

// A run appends its events to the records' events, in room the worker made for all it can bring:
// the window takes that list as it is, with the events it held (or the file's other ones), in
// their order.
TEST_F(RunStart, TheWorkerHandsTheEventsBackWithRoomForTheRuns) {
    struct Case {
        std::optional<std::vector<store::ChangeEvent>> file;
        std::vector<std::string> txids;
        const char* why;
    };
    const std::vector<Case> cases = {
        {std::vector{event("a"), event("b")}, {"a", "b"}, "the file holds the window's events"},
        {std::nullopt, {"a", "b"}, "no file"},
        {std::vector{event("f")}, {"f"}, "the file holds other events"},
    };
    for (const auto& c : cases) {
        SetUp();
        Harness h;
        h.records.addresses = {entry(BTC), entry(EVM)};
        h.records.snapshot = {{BTC + "|btc|BTC", "1"}, {EVM + "|eth|ETH", "2"}, {EVM + "|eth|USDT", "3"}};
        h.records.events = {event("a"), event("b")};
        if (c.file) {
            ASSERT_TRUE(store::save_events(*c.file).ok()) << c.why;
        }
        ASSERT_TRUE(app::start_query_worker(h.records, h.query, h.env(), true)) << c.why;
        app::RunPrepared prepared = app::prepare_run(h.jobs.at(0));
        // The worker fills one of the two lists; the test follows whichever it chose.
        std::optional<std::vector<store::ChangeEvent>>& list = prepared.events ? prepared.events : prepared.events_with_room;
        ASSERT_TRUE(list) << c.why;
        const store::ChangeEvent* room = list->data();
        EXPECT_TRUE(app::take_run_prepared(h.records, h.query, prepared)) << c.why;
        EXPECT_EQ(h.records.events.data(), room) << c.why << ": the window moves none of them";
        // Here there are three snapshot keys and a progress total of 4 (BTC 1, EVM 3), so the list
        // must hold at least seven more without growing.
        EXPECT_GE(h.records.events.capacity(), h.records.events.size() + 3 + h.query.progress_total) << c.why;
        std::vector<std::string> txids;
        for (const store::ChangeEvent& e : h.records.events) txids.push_back(e.txid);
        EXPECT_EQ(txids, c.txids) << c.why;
    }
}
