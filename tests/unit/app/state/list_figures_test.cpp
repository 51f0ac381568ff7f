// The list's figures are kept between frames: after every kind of change of the records they come
// from, made the way the program makes it, the kept figures are those worked out afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "action_fixture.h"
#include "app/state/app_query.h"
#include "app/state/frame_logic.h"
#include "app/state/group_rows.h"
#include "app/import/import_box.h"
#include "app/state/list_figures.h"
#include "store/addresses.h"
#include "store/events.h"
#include "store/snapshot.h"

using namespace action_test;
using chains::Chain;
namespace act = app::act;

namespace {

// Everything the views read of the figures, as one text.
std::string figures_text(app::ListFigures& f, const app::App& a) {
    std::ostringstream out;
    out.precision(17);
    for (const app::GroupRow& row : f.group_rows(a)) {
        out << row.name << (row.watch ? " watch " : " ") << row.big << " [";
        for (std::size_t i : row.indices) out << i << ",";
        out << "] " << f.group_total_twd(a, row.name) << "\n";
    }
    out << "watch group: " << f.has_watch_group(a) << "\ntotal: " << f.total_twd(a) << "\nheld:";
    for (std::string_view coin : f.held_coins(a)) out << " " << coin;
    out << "\nown:";
    for (const std::string& addr : f.own_addresses(a)) out << " " << addr;
    out << "\nentries:";
    for (const store::AddressEntry& e : a.records.addresses) {
        out << " " << e.addr << "@";
        for (std::size_t i : f.entries_of(a, e.addr)) out << i << ",";
    }
    out << "\nlatest:";
    std::map<std::string, std::string, std::less<>> latest;  // in key order: the kept and the fresh alike
    f.latest_events(a).for_each([&](std::string_view key, const store::ChangeEvent& e) { latest.emplace(key, e.time); });
    for (const auto& [key, time] : latest) out << " " << key << "@" << time;
    out << "\nprints:";
    for (std::uint64_t print : f.event_prints(a)) out << " " << print;
    for (app::AlarmKind kind : {app::AlarmKind::ColdOutflow, app::AlarmKind::Suspicious}) {
        out << "\nalarms:";
        for (const store::ChangeEvent* e : f.alarm_events(a, kind, app::ALARM_EVENTS_KEPT))
            out << " " << e - a.records.events.data() << "@" << e->time;
    }
    return out.str();
}

// The amount of each coin each group holds, kept through the changes, is what is worked out
// afresh from the records: exactly, whole numbers compared.
void expect_amounts_as_afresh(app::ListFigures& kept, const app::App& a) {
    app::ListFigures fresh;
    for (const app::GroupRow& row : fresh.group_rows(a)) {
        const std::span<const app::AmountSum> k = kept.group_amounts(a, row.name), f = fresh.group_amounts(a, row.name);
        EXPECT_TRUE(std::equal(k.begin(), k.end(), f.begin(), f.end())) << "the amounts of " << row.name;
        EXPECT_EQ(f.size(), row.indices.empty() ? 0 : app::coin_kinds().size());
    }
}

store::ChangeEvent event(const std::string& addr, std::string time, std::string kind = "") {
    store::ChangeEvent e;
    e.time = std::move(time);
    e.addr = addr;
    e.chain = "btc";
    e.sym = "BTC";
    e.dec = 8;
    e.delta = 1;
    e.kind = std::move(kind);
    return e;
}

class ListFiguresTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app.records.groups = {{"我的錢包", 1000000, false}, {"冷錢包", 1000000, false}, {"鯨魚", 500, true}};
        app.records.addresses = {entry(BTC, "我的錢包", "a"), entry(EVM, "冷錢包", "b", true), entry(TRON, "鯨魚", "c")};
        app.records.snapshot = {{BTC + "|btc|BTC", "100000000"}, {EVM + "|eth|ETH", "2000000000000000000"},
                        {EVM + "|pol|USDT", "5000000"}, {TRON + "|tron|TRX", "300000000"}};
        app.market.bitopro_prices = {{"btc_twd", 3000000.0}, {"eth_twd", 100000.0}, {"usdt_twd", 32.0}};
        app.records.events = {event(BTC, "2026-01-01 00:00")};
    }

    // A run in flight that has sent `messages`.
    void run_sends(std::vector<app::WorkerMsg> messages) {
        auto [tx, rx] = base::make_channel<app::WorkerMsg>();
        for (auto& m : messages) ASSERT_TRUE(tx.send(std::move(m)));
        app.query.query_receiver.emplace(std::move(rx));
        sender.emplace(std::move(tx));
        app::run_frame_logic(app, qr_test::quiet_host());
    }

    // Lists `entries` too, the figures worked out with them before what follows.
    void list_again(std::vector<store::AddressEntry> entries) {
        for (store::AddressEntry& e : entries) app.records.addresses.push_back(std::move(e));
        app.figures.changed(app::figure_inputs::LIST);
        (void)app.figures.total_twd(app);
    }

    // Deletes the entry of `addr` in `group`, as the card's confirmed delete does.
    void delete_entry(const std::string& addr, const std::string& group) {
        const auto& list = app.records.addresses;
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.addr == addr && e.group == group; });
        ASSERT_NE(it, list.end()) << addr << " in " << group;
        const std::size_t i = static_cast<std::size_t>(it - list.begin());
        app.view.pending_address_delete = i;
        apply(act::DeleteAddress{i});
    }

    std::optional<base::Sender<app::WorkerMsg>> sender;
};

}  // namespace

TEST_F(ListFiguresTest, EachChangeShowsUp) {
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"a balance arrives", [&] { run_sends({app::BalanceReply{Chain::Btc, BTC, std::nullopt, {{"BTC", 7, 0, 8}}}}); }},
        {"an address's first balance on a chain",
         [&] { run_sends({app::BalanceReply{Chain::Bsc, EVM, std::nullopt, {{"BNB", 9, 0, 18}}}}); }},
        {"new prices",
         [&] { run_sends({chains::BitoProPrices{{{"btc_twd", 2000000.0}, {"bnb_twd", 19000.0}}, std::nullopt, {}}}); }},
        {"scanned events", [&] { run_sends({app::ScanDone{{event(EVM, "2026-01-03 00:00", "poison")}, {}}}); }},
        {"many scanned events",
         [&] { run_sends({app::ScanDone{std::vector<store::ChangeEvent>(600, event(TRON, "2026-01-04 00:00")), {}}}); }},
        {"the run ends, the oldest events go",
         [&] {
             run_sends({app::CycleFinished{}});
             app::take_record_saves(app, true);
         }},
        {"events arrive and the oldest go in the same frame",
         [&] {
             store::ChangeEvent newest = event(EVM, "2026-01-05 00:00", "out");
             newest.chain = "eth";
             run_sends({app::ScanDone{std::vector<store::ChangeEvent>(499, event(TRON, "2026-01-05 00:00")), {}},
                        app::ScanDone{{newest}, {}}, app::CycleFinished{}});
             app::run_frame_logic(app, qr_test::quiet_host());  // the run ends in the frame after its messages
             app::take_record_saves(app, true);
         }},
        {"alarms arrive and the run's end takes the oldest of them",
         [&] {
             // The two cold outflows go, the poisoning attempt before them stays.
             std::vector<store::ChangeEvent> found = {event(EVM, "2026-01-05 01:00", "out"),
                                                      event(EVM, "2026-01-05 01:01", "out"),
                                                      event(TRON, "2026-01-05 01:02", "poison")};
             found.resize(found.size() + store::EVENTS_KEPT - 3, event(TRON, "2026-01-05 01:03"));
             found.push_back(event(EVM, "2026-01-05 01:04", "out"));
             found.push_back(event(TRON, "2026-01-05 01:05"));
             found.back().dust = true;
             run_sends({app::ScanDone{std::move(found), {}}});
             EXPECT_EQ(app.figures.alarm_events(app, app::AlarmKind::ColdOutflow, 3).size(), 3u);
             run_sends({app::CycleFinished{}});
             app::take_record_saves(app, true);
             ASSERT_EQ(app.records.events.size(), store::EVENTS_KEPT);
             const auto cold = app.figures.alarm_events(app, app::AlarmKind::ColdOutflow, 3);
             ASSERT_EQ(cold.size(), 1u);
             EXPECT_EQ(cold[0]->time, "2026-01-05 01:04");
             EXPECT_EQ(app.figures.alarm_events(app, app::AlarmKind::Suspicious, 3).size(), 2u);
         }},
        {"a long run ends and most events go, a holding's newest change with them",
         [&] {
             std::vector<store::ChangeEvent> found(300, event(TRON, "2026-01-06 00:00"));
             for (int i = 0; i < 900; ++i) found.push_back(event(i % 2 ? BTC : EVM, "2026-01-07 00:" + std::to_string(10 + i % 50)));
             app.changed_cards.clear();
             app.all_cards_changed = false;
             run_sends({app::ScanDone{std::move(found), {}}});
             run_sends({app::CycleFinished{}});
             app::take_record_saves(app, true);
             // Named, or every card measured again (too many to name).
             EXPECT_TRUE(app.all_cards_changed ||
                         std::find(app.changed_cards.begin(), app.changed_cards.end(), TRON) != app.changed_cards.end())
                 << "its card shows it no more";
         }},
        {"a run over many holdings ends and most events go, the holdings kept outnumbered",
         [&] {
             // More holdings changed than twice the events kept: the newest changes left are
             // those of the events kept, a holding that changed twice among them.
             std::vector<store::ChangeEvent> found;
             for (int i = 0; i < 1200; ++i)
                 found.push_back(event(BTC + "#" + std::to_string(i % 1100), "2026-01-08 00:" + std::to_string(10 + i % 50)));
             run_sends({app::ScanDone{std::move(found), {}}});
             run_sends({app::CycleFinished{}});
             app::take_record_saves(app, true);
         }},
        {"an import adds an address and a group",
         [&] {
             app.import_box.import_text = "# 群組：新的\n備註\t" + LTC + "\n";
             app::import_from_text(app);
         }},
        {"a group becomes a watch group", [&] { apply(act::ToggleWatchGroup{"冷錢包"}); }},
        {"a watch group becomes an ordinary one", [&] { apply(act::ToggleWatchGroup{"鯨魚"}); }},
        {"an address moves to another group", [&] { apply(act::MoveAddressToGroup{"新的", 0}); }},
        {"an address moves up", [&] { apply(act::MoveAddressUp{3}); }},
        {"a group is renamed",
         [&] {
             apply(act::BeginGroupRename{"我的錢包"});
             app.view.group_rename->second = "日常";
             apply(act::CommitGroupRename{});
         }},
        {"an own address is listed again in the watch group",
         [&] {
             app.records.addresses.push_back(entry(BTC, "鯨魚", "d"));
             app.figures.changed(app::figure_inputs::LIST);
         }},
        {"a group moves up", [&] { apply(act::MoveGroupUp{"鯨魚"}); }},
        {"a threshold is edited",
         [&] {
             app.records.groups[1].big = 12345;  // the drag field edits it in place and saves
             apply(act::SaveGroups{});
         }},
        {"a new group", [&] { apply(act::NewGroup{}); }},
        {"an address is deleted",
         [&] {
             app.view.pending_address_delete = 1;
             apply(act::DeleteAddress{1});
         }},
        {"an address of a watch group is deleted",
         [&] {
             list_again({entry(TRON, "冷錢包", "w"), entry(BTC, "冷錢包", "x")});
             delete_entry(TRON, "冷錢包");
         }},
        {"an address listed twice loses its watch-group entry and is one's own again",
         [&] { delete_entry(BTC, "冷錢包"); }},
        {"an own address listed after a watched one is deleted",
         [&] {
             list_again({entry(LTC, "冷錢包", "y"), entry(TRON, "日常", "z"), entry(DOGE, "日常", "z")});
             delete_entry(TRON, "日常");
         }},
        {"addresses join two groups",
         [&] {
             app.import_box.import_text = "# 群組：新的\n" + EVM + "\n" + TRON + "\n# 群組：日常\n" + DOGE + "\n";
             app::import_from_text(app);
         }},
        {"an address and a watch group are deleted in one pass, an address of both one's own again",
         [&] {
             apply(act::NewGroup{});
             apply(act::ToggleWatchGroup{app.records.groups.back().name});
             list_again({entry(DOGE, app.records.groups.back().name, "e")});
             delete_entry(EVM, "新的");
             apply(act::DeleteGroup{app.records.groups.back().name});
         }},
        {"a group with several addresses is deleted", [&] { apply(act::DeleteGroup{"新的"}); }},
        {"the run start reads the records back",
         [&] {
             store::Snapshot file = app.records.snapshot;
             file[BTC + "|btc|BTC"] = "1";
             ASSERT_TRUE(store::save_snapshot(file).ok());
             ASSERT_TRUE(store::save_events({event(BTC, "2026-02-02 00:00")}).ok());
             qr_test::Harness fakes;
             ASSERT_TRUE(app::start_query_run(app, fakes.env(), true));
             ASSERT_EQ(fakes.jobs.size(), 1u);
             app.query.query_receiver.reset();
             run_sends({app::prepare_run(fakes.jobs[0])});
             app.query.query_receiver.reset();
         }},
        {"an address deleted is listed again and its balance arrives",
         [&] {
             list_again({entry(EVM, "日常", "again")});
             run_sends({app::BalanceReply{Chain::Eth, EVM, std::nullopt, {{"ETH", 5, 0, 18}}}});
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        (void)figures_text(app.figures, app);  // worked out before the change
        const std::string before = figures_text(app.figures, app);
        c.make();
        app::ListFigures fresh;
        const std::string now = figures_text(app.figures, app);
        EXPECT_EQ(now, figures_text(fresh, app));
        EXPECT_NE(now, before) << "the change is one the figures show";
        expect_amounts_as_afresh(app.figures, app);
        std::vector<std::string> own;
        for (const store::AddressEntry& e : store::own_addresses(app.records.addresses, app.records.groups)) own.push_back(e.addr);
        EXPECT_EQ(app.figures.own_addresses(app), own);
    }
}

// A balance brings only its address's sums up to date: an address listed in two groups (one a
// watch group) moves both groups' totals, and a coin whose last holder lets it go leaves the
// quotes. Each time the kept figures are those worked out afresh.
TEST_F(ListFiguresTest, BalancesOfAnAddressListedTwice) {
    app.records.addresses.push_back(entry(EVM, "鯨魚", "d"));
    app.figures.changed(app::figure_inputs::LIST);
    const std::vector<std::vector<app::WorkerMsg>> runs = {
        {app::BalanceReply{Chain::Eth, EVM, std::nullopt, {{"ETH", 3000000000000000000, 0, 18}}}},
        {app::BalanceReply{Chain::Pol, EVM, std::nullopt, {{"USDT", 0, 0, 6}}},
         app::BalanceReply{Chain::Eth, EVM, std::nullopt, {{"ETH", 1000000000000000000, 0, 18}}}},
    };
    for (const auto& messages : runs) {
        const std::string before = figures_text(app.figures, app);
        run_sends(messages);
        const std::string now = figures_text(app.figures, app);
        app::ListFigures fresh;
        EXPECT_EQ(now, figures_text(fresh, app));
        EXPECT_NE(now, before);
        expect_amounts_as_afresh(app.figures, app);
    }
    const auto& held = app.figures.held_coins(app);
    EXPECT_EQ(std::find(held.begin(), held.end(), "USDT"), held.end()) << "no entry holds USDT any more";
}

// A long run's end over more holdings than twice the events kept: the table of each holding's
// newest change is made again of the events kept. Through every read each holding's newest
// change is the one found afresh, the holdings whose change went are found no more, and the
// next run's end still names the cards whose newest change it takes away.
TEST_F(ListFiguresTest, NewestChangesHoldAfterALongRun) {
    auto holding = [](int i) { return BTC + "#" + std::to_string(i); };
    std::vector<store::ChangeEvent> found;
    for (int i = 0; i < 1200; ++i) found.push_back(event(holding(i % 1100), "2026-01-08 00:" + std::to_string(10 + i % 50)));
    run_sends({app::ScanDone{std::move(found), {}}});
    run_sends({app::CycleFinished{}});
    app::take_record_saves(app, true);
    ASSERT_EQ(app.records.events.size(), store::EVENTS_KEPT);
    for (int read = 0; read < 3; ++read) {
        SCOPED_TRACE(read);
        app::ListFigures fresh;
        EXPECT_EQ(figures_text(app.figures, app), figures_text(fresh, app));
        const app::LatestEvents& latest = app.figures.latest_events(app);
        EXPECT_EQ(latest.find(holding(150) + "|btc|BTC"), nullptr) << "its only change went";
        const store::ChangeEvent* kept = latest.find(holding(50) + "|btc|BTC");  // changed twice, the newest kept
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept, &app.records.events[1150 - 700]);
    }
    // The oldest kept of these went with this run's end: it was the newest change of its holding.
    app.changed_cards.clear();
    app.all_cards_changed = false;
    run_sends({app::ScanDone{std::vector<store::ChangeEvent>(10, event(TRON, "2026-01-09 00:00")), {}}});
    run_sends({app::CycleFinished{}});
    app::take_record_saves(app, true);
    EXPECT_FALSE(app.all_cards_changed);
    for (int i = 700; i < 710; ++i)
        EXPECT_NE(std::find(app.changed_cards.begin(), app.changed_cards.end(), holding(i)), app.changed_cards.end()) << i;
    app::ListFigures fresh;
    EXPECT_EQ(figures_text(app.figures, app), figures_text(fresh, app));
    EXPECT_EQ(app.figures.latest_events(app).find(holding(700) + "|btc|BTC"), nullptr);
}

// Kept figures are worked out once: frames that change nothing classify no address.
TEST_F(ListFiguresTest, FramesWithoutChangesWorkNothingOut) {
    const double total = app.figures.total_twd(app);
    EXPECT_DOUBLE_EQ(total, 3000000.0 + 200000.0 + 160.0);  // the watch group's TRX is left out
    const std::vector<app::GroupRow>* rows = &app.figures.group_rows(app);
    app.address_classes.clear();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_DOUBLE_EQ(app.figures.total_twd(app), total);
        EXPECT_EQ(&app.figures.group_rows(app), rows);
        (void)app.figures.held_coins(app);
    }
    EXPECT_EQ(app.address_classes.size(), 0u);
}

// New prices value the amount of each coin each group holds: no address is looked at again (at
// tens of thousands of addresses that took a tenth of a second), and every figure is the one
// worked out afresh.
TEST_F(ListFiguresTest, NewPricesValueTheAmountsHeld) {
    app.records.addresses.push_back(entry(EVM, "鯨魚", "d"));
    app.figures.changed(app::figure_inputs::LIST);
    (void)figures_text(app.figures, app);
    app.address_classes.clear();
    run_sends({chains::BitoProPrices{{{"btc_twd", 2000000.0}, {"eth_twd", 90000.0}, {"usdt_twd", 31.0}}, std::nullopt, {}}});
    const std::string now = figures_text(app.figures, app);
    EXPECT_EQ(app.address_classes.size(), 0u) << "the prices had the addresses looked at again";
    app::ListFigures fresh;
    EXPECT_EQ(now, figures_text(fresh, app));
    EXPECT_DOUBLE_EQ(app.figures.total_twd(app), 2000000.0 + 180000.0 + 155.0);
    EXPECT_DOUBLE_EQ(app.figures.group_total_twd(app, "鯨魚"), 180000.0 + 155.0) << "TRX has no price now";
}

// Amounts near the 128-bit limit, as a snapshot may hold, add up and are taken out exactly.
TEST(AmountSum, AddsAndTakesOutExactlyNearTheLimit) {
    const base::i128 max = base::I128_MAX, min = base::I128_MIN;
    const struct {
        std::vector<base::i128> added, taken;
        double value;
    } cases[] = {
        {{5, 7}, {}, 12.0},
        {{5, 7}, {5}, 7.0},
        {{max, max}, {}, 2.0 * static_cast<double>(max)},
        {{max, max, 3}, {max}, static_cast<double>(max) + 3.0},
        {{min, min}, {}, 2.0 * static_cast<double>(min)},
        {{min, max, -1}, {}, -2.0},
        {{max, 1}, {max, 1}, 0.0},
    };
    for (const auto& c : cases) {
        app::AmountSum sum, reference;
        for (base::i128 a : c.added) sum.add(a);
        for (base::i128 a : c.taken) sum.take(a);
        EXPECT_DOUBLE_EQ(sum.as_double(), c.value);
        // The same amounts added in another order, the taken ones never added.
        std::vector<base::i128> kept = c.added;
        for (base::i128 a : c.taken) kept.erase(std::find(kept.begin(), kept.end(), a));
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) reference.add(*it);
        EXPECT_TRUE(sum == reference);
        EXPECT_EQ(sum.zero(), kept.empty() || c.value == 0.0);
    }
}
