/*
 * Drives the application state through its user actions and the phone editors, then checks the
 * records, the view, the files in the data folder and what was asked of the fake host.
 * Actions::SetUp builds one fixed list of four entries in three groups, with balances, query
 * errors and one change event. Each test applies UiActions through apply, which also takes the
 * save outcomes as the following frames would. Phone editors go through commit_phone_prompt, whose
 * queued actions are then applied like any other. Tests that loop call SetUp and TearDown per
 * case, so each case starts from the same state and an empty folder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <limits>

#include "action_fixture.h"
#include "app/import/import_host.h"
#include "app/state/launch_options.h"
#include "app/state/phone_prompt.h"
#include "app/state/query/query_run.h"
#include "store/addresses.h"
#include "store/settings.h"
#include "store/snapshot.h"

using namespace action_test;
using chains::Chain;
namespace act = app::act;

namespace {

// Non-ASCII group names; the forty-character rename rule below counts characters such as these,
// not bytes.
const std::string OWN = "我的錢包";
// The watch group in SetUp: its group row carries the watch flag and a threshold of 500.
const std::string WATCH = "鯨魚";
const std::string FAMILY = "家人";

// Four entries in three groups (one a watch group), balances of two addresses, and a snapshot
// key of another address that only begins with the first one's text.
class Actions : public AppTest {
protected:
    // Tests call this again inside their loops, so it rebuilds everything the cases read rather
    // than relying on the fixture's first run.
    void SetUp() override {
        AppTest::SetUp();
        // A fresh App drops any editor, prompt, status or receiver left over by an earlier case in
        // the same test.
        app = app::App{};
        jobs.clear();
        // Positions matter throughout: 0 is BTC (OWN, note "a"), 1 is EVM (WATCH), 2 is TRON (OWN,
        // cold, note "c"), 3 is XRP (FAMILY, no note).
        app.records.addresses = {entry(BTC, OWN, "a"), entry(EVM, WATCH, "w"), entry(TRON, OWN, "c", true),
                         entry(XRP, FAMILY)};
        // Rows are name, threshold and watch flag, in list order OWN, WATCH, FAMILY; MoveGroupUp
        // and the import fallback depend on this order.
        app.records.groups = {{OWN, 1000000, false}, {WATCH, 500, true}, {FAMILY, 1000000, false}};
        // Keys are address, chain and symbol joined by "|". The BTC+"x" key begins with BTC's full
        // text, so removing balances by prefix instead of by whole address would wrongly take it
        // too.
        app.records.snapshot = {{BTC + "|btc|BTC", "100"},
                        {BTC + "x|btc|BTC", "7"},
                        {EVM + "|eth|ETH", "5"},
                        {TRON + "|tron|TRX", "9"}};
        // Errors keyed by address and chain; deleting BTC must drop only the first one.
        app.query.task_errors = {{{BTC, Chain::Btc}, "e1"}, {{EVM, Chain::Eth}, "e2"}};
        // The only change event, on BTC with chain key "btc"; OpenChangeDetails{0} maps that key
        // to Chain::Btc, and any other index is out of range.
        store::ChangeEvent ev;
        ev.addr = BTC;
        ev.chain = "btc";
        ev.sym = "BTC";
        app.records.events = {ev};
    }
    // set_active_layout takes no App, so the layout lives outside the state that SetUp replaces;
    // without this reset a phone test would leave the phone layout for the next test.
    void TearDown() override {
        app::set_active_layout(app::Layout::Desktop);
        AppTest::TearDown();
    }

    // The addresses in list order, which the ordering and deletion checks compare against.
    std::vector<std::string> addrs() const {
        std::vector<std::string> out;
        for (const auto& e : app.records.addresses) out.push_back(e.addr);
        return out;
    }
};

// One row of the save table: a name for failure messages, a setup run before the action, the
// action itself, and the exact set of file names the data folder must hold afterwards.
struct SaveCase {
    const char* name;
    std::function<void(app::App&)> setup;
    app::UiAction action;
    std::set<std::string> written;
};

// Built fresh on each call because the rows hold std::function setups and UiAction values that the
// loop copies into apply.
std::vector<SaveCase> save_cases() {
    // A setup that leaves the state exactly as SetUp built it.
    auto none = [](app::App&) {};
    // Actions that only touch the view write nothing. Turning a watch group on also writes
    // addresses.json, while turning it off, or toggling a group that does not exist, writes only
    // groups.json. MoveGroupUp of the first group writes nothing at all.
    return {
        {"QueryNow", none, act::QueryNow{}, {}},
        {"OpenImport", none, act::OpenImport{}, {}},
        {"ShareToPhone", none, act::ShareToPhone{}, {}},
        {"DeleteAddress", none, act::DeleteAddress{0}, {"addresses.json", "snapshot.json"}},
        {"BeginLabelEdit", none, act::BeginLabelEdit{0}, {}},
        {"CommitLabel", [](app::App& a) { a.view.label_edit = std::make_pair(std::size_t{0}, std::string(" 新備註 ")); },
         act::CommitLabel{}, {"addresses.json"}},
        {"SetLabel", none, act::SetLabel{0, " 新備註 "}, {"addresses.json"}},
        {"MoveAddressUp", none, act::MoveAddressUp{2}, {"addresses.json"}},
        {"DismissPoisonAlert", none, act::DismissPoisonAlert{}, {"settings.json"}},
        {"AckColdAlarm", none, act::AckColdAlarm{}, {"settings.json"}},
        {"ToggleCold", none, act::ToggleCold{0}, {"addresses.json"}},
        {"OpenChangeDetails", none, act::OpenChangeDetails{0}, {}},
        {"SaveSettings", none, act::SaveSettings{}, {"settings.json"}},
        {"SetAutoQuery", none, act::SetAutoQuery{false}, {"settings.json"}},
        {"NewGroup", none, act::NewGroup{}, {"groups.json"}},
        {"BeginGroupRename", none, act::BeginGroupRename{OWN}, {}},
        {"CommitGroupRename", [](app::App& a) { a.view.group_rename = std::make_pair(OWN, std::string("主錢包")); },
         act::CommitGroupRename{}, {"addresses.json", "groups.json"}},
        {"RenameGroup", none, act::RenameGroup{OWN, "主錢包"}, {"addresses.json", "groups.json"}},
        {"SetGroupCollapsed", none, act::SetGroupCollapsed{OWN, true}, {}},
        {"DeleteGroup", none, act::DeleteGroup{OWN}, {"addresses.json", "groups.json", "snapshot.json"}},
        {"ToggleWatchGroup on", none, act::ToggleWatchGroup{FAMILY}, {"addresses.json", "groups.json"}},
        {"ToggleWatchGroup off", none, act::ToggleWatchGroup{WATCH}, {"groups.json"}},
        {"ToggleWatchGroup of no group", none, act::ToggleWatchGroup{"沒有這組"}, {"groups.json"}},
        {"MoveGroupUp", none, act::MoveGroupUp{WATCH}, {"groups.json"}},
        {"MoveGroupUp of the first", none, act::MoveGroupUp{OWN}, {}},
        {"MoveAddressToGroup", none, act::MoveAddressToGroup{FAMILY, 0}, {"addresses.json"}},
        {"SaveGroups", none, act::SaveGroups{}, {"groups.json"}},
    };
}

}  // namespace

// Each action writes exactly its files; when the saves fail, every failure of a record file
// (not of the snapshot) shows its error text in the status line in the error colour.
TEST_F(Actions, SavesAndFailureNotices) {
    // Only these three count as record files: a case whose only failing write was snapshot.json
    // must leave the status line empty.
    const std::set<std::string> records = {"addresses.json", "groups.json", "settings.json"};
    // Every case runs twice, first against a working folder and then with break_saves, which puts
    // a plain file where the folder should be.
    for (bool broken : {false, true}) {
        for (const SaveCase& c : save_cases()) {
            // Each case starts from the same records; the broken pass pairs this SetUp with the
            // TearDown at its end.
            SetUp();
            if (broken) break_saves();
            // The setup runs before the action because CommitLabel and CommitGroupRename read the
            // editor buffers it fills.
            c.setup(app);
            apply(c.action);
            if (!broken) {
                EXPECT_EQ(files(), c.written) << c.name;
                EXPECT_FALSE(app.view.status) << c.name << ": " << status_text();
                continue;
            }
            // True when the case writes at least one record file. For example, DeleteAddress
            // writes addresses.json and snapshot.json, so it reports; QueryNow writes nothing, so
            // it does not.
            bool reports = std::any_of(c.written.begin(), c.written.end(), [&](auto& f) { return records.count(f); });
            EXPECT_EQ(app.view.status.has_value(), reports) << c.name << ": " << status_text();
            if (reports) {
                // rfind with position 0 returns 0 only when the status begins with the
                // folder-creation failure text, which is the error expected because the data
                // folder path is a file.
                EXPECT_EQ(status_text().rfind("建資料夾失敗：", 0), 0u) << c.name << ": " << status_text();
                EXPECT_EQ(app.view.status->color(), slot(zq_theme::ERROR)) << c.name;
            }
            TearDown();
        }
    }
}

// A list that changed between drawing and applying: indexes past the end change nothing.
TEST_F(Actions, IndexesOutOfRangeDoNothing) {
    // With four entries n is 4, one past the last valid position.
    const std::size_t n = app.records.addresses.size();
    const auto before = app.records.addresses;
    // OpenChangeDetails{1} is out of range because there is a single event. CommitLabel and
    // DeleteAddress are given a stale position through the view state set in the loop.
    const std::vector<app::UiAction> cases = {act::DeleteAddress{n},   act::BeginLabelEdit{n},
                                              act::MoveAddressUp{n},   act::ToggleCold{n},
                                              act::MoveAddressToGroup{FAMILY, n}, act::OpenChangeDetails{1},
                                              act::CommitLabel{},      act::SetLabel{n, "x"}};
    for (const app::UiAction& a : cases) {
        // Re-armed every round, because applying an action closes the confirmation and the editor.
        app.view.pending_address_delete = n;
        app.view.label_edit = std::make_pair(n, std::string("x"));
        apply(a);
        // index() names the failing alternative in the message.
        EXPECT_EQ(app.records.addresses, before) << a.index();
        EXPECT_EQ(files(), std::set<std::string>{}) << a.index();
        EXPECT_FALSE(app.view.change_details) << a.index();
        // An out-of-range event must not start a transaction fetch through the host.
        EXPECT_TRUE(jobs.empty());
    }
    // The confirmations and the editor are closed even so.
    apply(act::DeleteAddress{n});
    EXPECT_FALSE(app.view.pending_address_delete);
    apply(act::CommitLabel{});
    EXPECT_FALSE(app.view.label_edit);
}

TEST_F(Actions, DeletingRemovesTheBalancesOfExactlyThoseAddresses) {
    // Removes BTC at position 0; its balance and its query error go, while the prefix-sharing key
    // and EVM's error stay.
    apply(act::DeleteAddress{0});
    EXPECT_EQ(addrs(), (std::vector<std::string>{EVM, TRON, XRP}));
    EXPECT_EQ(app.records.snapshot.count(BTC + "|btc|BTC"), 0u);
    EXPECT_EQ(app.records.snapshot.count(BTC + "x|btc|BTC"), 1u) << "another address that only begins the same";
    EXPECT_EQ(app.query.task_errors.count({BTC, Chain::Btc}), 0u);
    EXPECT_EQ(app.query.task_errors.count({EVM, Chain::Eth}), 1u);
    // The files must hold what memory holds once the saves are taken.
    EXPECT_EQ(store::load_snapshot(), app.records.snapshot);
    EXPECT_EQ(store::load_addresses(), app.records.addresses);

    // A whole group: both of its entries and their balances, its name everywhere.
    SetUp();
    app.view.collapsed_groups = {OWN};
    app.import_box.import_group = OWN;
    app.view.pending_group_delete = OWN;
    // OWN holds BTC and TRON, so both go along with their balances. The import target falls to
    // FAMILY, since WATCH comes earlier in the list but is a watch group.
    apply(act::DeleteGroup{OWN});
    EXPECT_EQ(addrs(), (std::vector<std::string>{EVM, XRP}));
    EXPECT_EQ(app.records.snapshot.count(TRON + "|tron|TRX"), 0u);
    EXPECT_EQ(app.records.snapshot.count(EVM + "|eth|ETH"), 1u);
    EXPECT_EQ(app.records.groups.size(), 2u);
    EXPECT_TRUE(app.view.collapsed_groups.empty());
    EXPECT_EQ(app.import_box.import_group, FAMILY) << "the first group that is not a watch group";
    EXPECT_FALSE(app.view.pending_group_delete);
    EXPECT_EQ(store::load_groups(), app.records.groups);

    // With only watch groups left the import goes to the default group.
    apply(act::ToggleWatchGroup{FAMILY});
    // Point the import at FAMILY again, so the delete below hits the group the import uses while
    // the only groups left are watch groups.
    app.import_box.import_group = FAMILY;
    apply(act::DeleteGroup{FAMILY});
    // No group is left that can take imports, so the target becomes the default name, which is no
    // longer a group in the list.
    EXPECT_EQ(app.import_box.import_group, "我的錢包");
}

TEST_F(Actions, AddressRemovedDuringARunIsNoted) {
    // Holding the receiver as query_receiver makes a query run look in progress; tx stays alive in
    // this scope, so the channel is still open.
    auto [tx, rx] = base::make_channel<app::WorkerMsg>();
    app.query.query_receiver.emplace(std::move(rx));
    // Position 1 is EVM, so its address is recorded as removed mid-run.
    apply(act::DeleteAddress{1});
    EXPECT_EQ(app.query.removed_during_run, std::set<std::string>{EVM});
}

TEST_F(Actions, WatchGroupRules) {
    // Making a group a watch group clears its cold flags; undoing it does not restore them.
    app.records.addresses[3].cold = true;
    apply(act::ToggleWatchGroup{FAMILY});
    EXPECT_TRUE(app.records.groups[2].watch);
    EXPECT_FALSE(app.records.addresses[3].cold);
    apply(act::ToggleWatchGroup{FAMILY});
    EXPECT_FALSE(app.records.groups[2].watch);
    EXPECT_FALSE(app.records.addresses[3].cold);

    // Moving into a watch group clears the flag; into another group, or one that does not
    // exist (no group is made), keeps it.
    struct Case {
        std::string group;
        bool cold_after;
    };
    // Each case moves TRON at position 2. WATCH clears its cold flag, FAMILY keeps it, and "新的"
    // names no group: the entry takes that name, but no group row is added.
    for (const Case& c : {Case{WATCH, false}, Case{FAMILY, true}, Case{"新的", true}}) {
        // The flag is set again each round because the move into WATCH cleared it.
        app.records.addresses[2].cold = true;
        apply(act::MoveAddressToGroup{c.group, 2});
        EXPECT_EQ(app.records.addresses[2].group, c.group);
        EXPECT_EQ(app.records.addresses[2].cold, c.cold_after) << c.group;
    }
    EXPECT_EQ(app.records.groups.size(), 3u);

    // ToggleCold does not look at the group.
    apply(act::ToggleCold{1});
    EXPECT_TRUE(app.records.addresses[1].cold);
}

TEST_F(Actions, MoveAddressUpPassesOtherGroups) {
    // The list is now BTC (OWN), EVM (WATCH), TRON (OWN), XRP (FAMILY), LTC (FAMILY).
    app.records.addresses.push_back(entry(LTC, FAMILY));
    apply(act::MoveAddressUp{2});  // TRON passes the watch group's entry to reach BTC
    EXPECT_EQ(addrs(), (std::vector<std::string>{TRON, EVM, BTC, XRP, LTC}));
    // LTC moves above XRP, its neighbour in the same group.
    apply(act::MoveAddressUp{4});
    EXPECT_EQ(addrs(), (std::vector<std::string>{TRON, EVM, BTC, LTC, XRP}));
    // After the moves, positions 0, 1 and 3 hold the first entry of OWN, WATCH and FAMILY, so each
    // of these moves must change nothing.
    for (std::size_t first_of_group : {0u, 1u, 3u}) apply(act::MoveAddressUp{first_of_group});
    EXPECT_EQ(addrs(), (std::vector<std::string>{TRON, EVM, BTC, LTC, XRP}));
    EXPECT_EQ(store::load_addresses(), app.records.addresses);
}

// The armed delete and the note editor follow their entry when the list moves, so a
// confirmation never reaches another address.
TEST_F(Actions, PositionsFollowTheirEntries) {
    app.view.pending_address_delete = 2;  // TRON
    app.view.label_edit = std::make_pair(std::size_t{2}, std::string("新備註"));
    apply(act::MoveAddressUp{2});  // TRON and BTC exchange places
    // The armed delete followed TRON from position 2 to position 0.
    EXPECT_EQ(app.view.pending_address_delete, 0u);
    EXPECT_EQ(app.view.label_edit->first, 0u);

    apply(act::DeleteAddress{2});  // a position that is no longer the armed one
    EXPECT_EQ(addrs(), (std::vector<std::string>{TRON, EVM, BTC, XRP}));
    // A delete at a position other than the armed one removes nothing and disarms the
    // confirmation.
    EXPECT_FALSE(app.view.pending_address_delete);

    // Arming and confirming the same position does delete: XRP goes.
    app.view.pending_address_delete = 3;  // XRP
    apply(act::DeleteAddress{3});
    EXPECT_EQ(addrs(), (std::vector<std::string>{TRON, EVM, BTC}));

    // Removing an entry before the edited one moves the editor up; removing the edited one ends it.
    apply(act::DeleteAddress{1});
    // After EVM goes, the list is TRON, BTC, and the editor is still on TRON.
    EXPECT_EQ(app.view.label_edit->first, 0u);
    apply(act::CommitLabel{});
    // The commit writes the buffered note to the entry the editor followed, not to whatever now
    // sits at the position where it was opened.
    EXPECT_EQ(app.records.addresses[0].addr, TRON);
    EXPECT_EQ(app.records.addresses[0].label, "新備註");
    // The editor on BTC; deleting OWN removes both TRON and BTC, and with them the edited entry.
    app.view.label_edit = std::make_pair(std::size_t{1}, std::string("x"));
    apply(act::DeleteGroup{OWN});
    EXPECT_FALSE(app.view.label_edit);
}

TEST_F(Actions, LabelEditing) {
    apply(act::BeginLabelEdit{2});
    // The editor opens on the entry's current note.
    EXPECT_EQ(app.view.label_edit, std::make_pair(std::size_t{2}, std::string("c")));
    // The ideographic full-width space and the tab are trimmed just like ordinary spaces.
    app.view.label_edit->second = "\u3000 冷錢包 \t";
    apply(act::CommitLabel{});
    EXPECT_EQ(app.records.addresses[2].label, "冷錢包");
    apply(act::BeginLabelEdit{0});
    // A blank note trims to empty and is stored; a blank group name, by contrast, leaves the name
    // unchanged.
    app.view.label_edit->second = "  ";
    apply(act::CommitLabel{});
    EXPECT_EQ(app.records.addresses[0].label, "") << "an empty note is allowed";
    EXPECT_EQ(store::load_addresses(), app.records.addresses);

    // A note longer than the list's files can hold for every address is refused; the old one
    // stays, and so does the editor with what was typed. A note taken afterwards clears the refusal.
    apply(act::BeginLabelEdit{2});
    // One character over the limit, which the refusal text gives as 400.
    const std::string too_long(store::MAX_LABEL_CHARS + 1, 'x');
    app.view.label_edit->second = too_long;
    apply(act::CommitLabel{});
    EXPECT_EQ(app.records.addresses[2].label, "冷錢包");
    EXPECT_EQ(status_text(), "備註最多 400 個字");
    EXPECT_EQ(app.view.label_edit, std::make_pair(std::size_t{2}, too_long));
    app.view.label_edit->second = "熱錢包";
    apply(act::CommitLabel{});
    EXPECT_EQ(app.records.addresses[2].label, "熱錢包");
    // A successful commit clears the earlier refusal from the status line.
    EXPECT_EQ(status_text(), "");
    EXPECT_FALSE(app.view.label_edit);
}

// The phone's editors queue the actions that carry the typed text; the desktop's inline editors
// queue the commits that take it from their buffer. Both end alike: trimmed, refused alike,
// saved alike.
TEST_F(Actions, CarriedEditsEndAsTheInlineCommits) {
    // Everything either edit path may change, compared as a whole by the defaulted ==.
    struct Outcome {
        std::vector<store::AddressEntry> addresses;
        std::vector<store::Group> groups;
        std::set<std::string> collapsed;
        std::string import_group, status;
        bool operator==(const Outcome&) const = default;
    };
    auto outcome = [this] {
        return Outcome{app.records.addresses, app.records.groups, app.view.collapsed_groups, app.import_box.import_group, status_text()};
    };
    struct Case {
        // inline_commit is the desktop's commit; carried is the phone's action holding the same
        // text.
        std::function<void(app::App&)> inline_edit;  // the desktop's editor, opened and typed in
        app::UiAction inline_commit, carried;
    };
    // A setup that opens the note editor on a position with the given text already typed.
    auto label = [](std::size_t index, std::string typed) {
        return [index, typed](app::App& a) { a.view.label_edit = std::make_pair(index, typed); };
    };
    // A setup that opens the rename editor on a group with the given text already typed.
    auto group = [](std::string from, std::string typed) {
        return [from, typed](app::App& a) { a.view.group_rename = std::make_pair(from, typed); };
    };
    const std::string too_long(store::MAX_LABEL_CHARS + 1, 'x');
    // Cases: a padded note, a blank note, an overlong note, a padded group name, a name FAMILY
    // already has, and a blank group name.
    const std::vector<Case> cases = {
        {label(2, "\u3000 冷錢包 \t"), act::CommitLabel{}, act::SetLabel{2, "\u3000 冷錢包 \t"}},
        {label(0, "  "), act::CommitLabel{}, act::SetLabel{0, "  "}},
        {label(2, too_long), act::CommitLabel{}, act::SetLabel{2, too_long}},
        {group(OWN, " 主錢包 "), act::CommitGroupRename{}, act::RenameGroup{OWN, " 主錢包 "}},
        {group(OWN, FAMILY), act::CommitGroupRename{}, act::RenameGroup{OWN, FAMILY}},
        {group(OWN, "  "), act::CommitGroupRename{}, act::RenameGroup{OWN, "  "}},
    };
    // Each case runs twice from a fresh state. OWN is collapsed and is the import target, so a
    // rename shows whether those fields follow it.
    for (const Case& c : cases) {
        SetUp();
        app.view.collapsed_groups = {OWN};
        app.import_box.import_group = OWN;
        c.inline_edit(app);
        apply(c.inline_commit);
        // A refused text stays in its editor, as in the phone's.
        EXPECT_EQ(app.view.label_edit || app.view.group_rename, !status_text().empty()) << "the inline editor closes";
        // Captured before TearDown so the carried path's outcome can be compared with it.
        const Outcome inline_outcome = outcome();
        const std::set<std::string> inline_files = files();
        TearDown();

        SetUp();
        app.view.collapsed_groups = {OWN};
        app.import_box.import_group = OWN;
        // The carried action runs with no editor open; its text arrives in the action itself.
        apply(c.carried);
        EXPECT_EQ(outcome(), inline_outcome) << c.carried.index();
        EXPECT_EQ(files(), inline_files) << c.carried.index();
        TearDown();
    }
}

// Switching the timed query restarts its clock and saves; collapsing a group is remembered only
// for this session.
TEST_F(Actions, AutoQueryAndCollapsing) {
    for (bool on : {false, true}) {
        // The clock is set an hour back, so a restart shows up as a time at or after `before`.
        app.query.auto_query_clock = app::Clock::now() - std::chrono::hours(1);
        const app::Clock::time_point before = app::Clock::now();
        apply(act::SetAutoQuery{on});
        EXPECT_EQ(app.records.settings.auto_query, on);
        EXPECT_GE(app.query.auto_query_clock, before);
        EXPECT_EQ(store::load_settings().auto_query, on);
    }
    apply(act::SetGroupCollapsed{OWN, true});
    apply(act::SetGroupCollapsed{WATCH, true});
    // Collapsing the same group twice leaves it in the set only once.
    apply(act::SetGroupCollapsed{OWN, true});
    EXPECT_EQ(app.view.collapsed_groups, (std::set<std::string>{OWN, WATCH}));
    apply(act::SetGroupCollapsed{OWN, false});
    // Expanding a group that was never collapsed changes nothing.
    apply(act::SetGroupCollapsed{FAMILY, false});
    EXPECT_EQ(app.view.collapsed_groups, std::set<std::string>{WATCH});
    // Only the SetAutoQuery saves wrote a file; collapsing is kept in view state alone.
    EXPECT_EQ(files(), std::set<std::string>{"settings.json"});
}

TEST_F(Actions, NewGroupsStopAtTheBound) {
    // The three groups from SetUp are kept and copies named "x" fill the list to one short of the
    // bound.
    app.records.groups.resize(store::MAX_GROUPS - 1, store::Group{"x", 1000000, false});
    apply(act::NewGroup{});
    EXPECT_EQ(app.records.groups.size(), store::MAX_GROUPS);
    // "新群組 1" is free, since no group carries that name.
    EXPECT_EQ(app.records.groups.back().name, "新群組 1");
    apply(act::NewGroup{});
    // The second NewGroup is refused at the bound, and the status names the limit.
    EXPECT_EQ(app.records.groups.size(), store::MAX_GROUPS);
    EXPECT_EQ(status_text(), "群組最多 20000 個，不能再新增");
    // The full list stays on disk; the refused action saves nothing in its place.
    EXPECT_EQ(store::load_groups().size(), store::MAX_GROUPS);
}

// The phone has no inline editors: the same actions open its editor, which commits through the
// desktop's paths (trimming, refusing a taken name, saving).
TEST_F(Actions, PhoneEditorsCommitThroughTheDesktopPaths) {
    // Global layout switch, reset by TearDown.
    app::set_active_layout(app::Layout::Phone);
    apply(act::BeginLabelEdit{2});
    EXPECT_FALSE(app.view.label_edit);
    ASSERT_TRUE(app.view.phone_prompt);
    // The key is "label:" followed by the entry's position, and the prompt opens with the current
    // note.
    EXPECT_EQ(app::prompt_key(*app.view.phone_prompt), "label:2");
    EXPECT_EQ(app.view.phone_prompt->text, "c");
    app.view.phone_prompt->text = " 冷錢包 ";
    app::Actions queued;
    // Committing closes the prompt and queues the actions that carry the text; they are applied
    // below as later frames would.
    app::commit_phone_prompt(app, queued);
    EXPECT_FALSE(app.view.phone_prompt);
    for (app::UiAction& a : queued) apply(a);
    EXPECT_EQ(app.records.addresses[2].label, "冷錢包");
    EXPECT_EQ(store::load_addresses(), app.records.addresses);

    apply(act::BeginGroupRename{OWN});
    EXPECT_FALSE(app.view.group_rename);
    ASSERT_TRUE(app.view.phone_prompt);
    EXPECT_EQ(app::prompt_key(*app.view.phone_prompt), "grename:" + OWN);
    // Refused: the editor stays open with what was typed and says why; nothing changes.
    std::string forty_one;
    for (int i = 0; i < 41; ++i) forty_one += "字";
    struct Refused {
        std::string typed, why;
    };
    // A padded WATCH trims to a name that is taken; forty-one characters is one over the limit.
    for (const Refused& r : {Refused{" " + WATCH + " ", "已經有叫「" + WATCH + "」的群組"},
                             Refused{forty_one, "群組名稱最多 40 個字"}}) {
        app.view.phone_prompt->text = r.typed;
        queued.clear();
        app::commit_phone_prompt(app, queued);
        // A refusal queues nothing, keeps the prompt and the text, and writes the reason into the
        // prompt instead of the status line.
        EXPECT_TRUE(queued.empty()) << r.typed;
        ASSERT_TRUE(app.view.phone_prompt) << r.typed;
        EXPECT_EQ(app.view.phone_prompt->text, r.typed);
        EXPECT_EQ(app.view.phone_prompt->refusal, r.why);
        EXPECT_EQ(app.records.groups[0].name, OWN);
        EXPECT_FALSE(app.view.status);
    }
    // A refused prompt stays open, so it is closed here by hand.
    app.view.phone_prompt.reset();

    // A group made on the phone opens the editor for its name, and can be renamed.
    apply(act::NewGroup{});
    ASSERT_TRUE(app.view.phone_prompt);
    EXPECT_EQ(app.view.phone_prompt->group, "新群組 1");
    app.view.phone_prompt->text = "旅費";
    queued.clear();
    app::commit_phone_prompt(app, queued);
    for (app::UiAction& a : queued) apply(a);
    EXPECT_EQ(app.records.groups.back().name, "旅費");
    EXPECT_EQ(store::load_groups().back().name, "旅費");
}

// Number editors start on the current value as a whole number and take only whole numbers
// within the desktop's ranges: anything else is refused with the reason and the range, never
// rounded or moved into range. The threshold's group may be gone by the time it commits.
TEST_F(Actions, PhoneNumberEditorsTakeWholeNumbersInRange) {
    using F = app::PhonePrompt::Field;
    // Stored values need not be whole numbers, yet the editors must open on one.
    app.records.groups[1].big = 2500.5;
    app.records.settings.dust_twd = 12.5;
    const app::PhonePrompt big = app::group_big_prompt(app.records.groups[1]);
    EXPECT_EQ(app::prompt_key(big), "gbig:" + WATCH);
    EXPECT_EQ(big.text, "2501") << "halves round away from zero";
    EXPECT_EQ(app::settings_prompt(app.records.settings, F::WatchMinutes).text, std::to_string(app.records.settings.watch_minutes));
    // 12.5 opens as "13", again rounded away from zero.
    EXPECT_EQ(app::settings_prompt(app.records.settings, F::DustTwd).text, "13");

    struct Case {
        F field;
        const char* typed;
        double stored;        // when taken
        const char* refusal;  // when refused: the editor stays open and nothing is saved
    };
    // Accepted: surrounding spaces, full-width digits, a leading plus, zero, and the upper bound
    // 1e13. Refused as out of range: whole numbers beyond the bounds, including 1e20. Refused as
    // not a whole number: fractions, separators, exponents, letters, empty text and a lone sign.
    const std::vector<Case> cases = {
        {F::QueryMinutes, "5", 5, ""},
        {F::QueryMinutes, " 1440 ", 1440, ""},
        {F::WatchMinutes, "９０", 90, ""},
        {F::DustTwd, "0", 0, ""},
        {F::GroupBig, "+8", 8, ""},
        {F::GroupBig, "10000000000000", 1e13, ""},
        {F::QueryMinutes, "4", 0, "超出範圍，可填 5～1440"},
        {F::QueryMinutes, "99999", 0, "超出範圍，可填 5～1440"},
        {F::DustTwd, "-3", 0, "超出範圍，可填 0～100000"},
        {F::GroupBig, "100000000000000000000", 0, "超出範圍，可填 0～10000000000000"},
        {F::GroupBig, "12abc.5", 0, "只能填整數，可填 0～10000000000000"},
        {F::GroupBig, "2500.5", 0, "只能填整數，可填 0～10000000000000"},
        {F::WatchMinutes, "90.4", 0, "只能填整數，可填 5～1440"},
        {F::DustTwd, "1,000", 0, "只能填整數，可填 0～100000"},
        {F::DustTwd, "1e3", 0, "只能填整數，可填 0～100000"},
        {F::QueryMinutes, "", 0, "只能填整數，可填 5～1440"},
        {F::QueryMinutes, "-", 0, "只能填整數，可填 5～1440"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Kept so a refused case can prove nothing changed.
        const store::Settings settings_before = app.records.settings;
        const double big_before = app.records.groups[1].big;
        // GroupBig reuses the prompt built above for WATCH at position 1; the settings fields
        // build a fresh prompt each time.
        app.view.phone_prompt = c.field == F::GroupBig ? big : app::settings_prompt(app.records.settings, c.field);
        app.view.phone_prompt->text = c.typed;
        app::Actions queued;
        app::commit_phone_prompt(app, queued);
        // Picks the field this case edits, as a double, so all four fields compare with c.stored.
        const double stored = c.field == F::GroupBig        ? app.records.groups[1].big
                              : c.field == F::DustTwd       ? app.records.settings.dust_twd
                              : c.field == F::QueryMinutes  ? double(app.records.settings.minutes)
                                                            : double(app.records.settings.watch_minutes);
        // A non-empty refusal text marks a case that must be refused.
        if (*c.refusal) {
            EXPECT_TRUE(queued.empty());
            ASSERT_TRUE(app.view.phone_prompt);
            EXPECT_EQ(app.view.phone_prompt->refusal, c.refusal);
            EXPECT_EQ(app.view.phone_prompt->text, c.typed) << "what was typed stays";
            EXPECT_EQ(app.records.settings, settings_before);
            EXPECT_EQ(app.records.groups[1].big, big_before);
            continue;
        }
        // Taken text queues exactly one action and closes the prompt.
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_FALSE(app.view.phone_prompt);
        for (app::UiAction& a : queued) apply(a);
        EXPECT_EQ(stored, c.stored);
    }
    // The last taken GroupBig value and the WatchMinutes value reached the files.
    EXPECT_EQ(store::load_groups()[1].big, 1e13);
    EXPECT_EQ(store::load_settings().watch_minutes, 90u);

    // A threshold prompt for a group that is no longer in the list queues nothing and simply
    // closes.
    app.view.phone_prompt = app::group_big_prompt(store::Group{"沒有這組", 5, true});
    app::Actions queued;
    app::commit_phone_prompt(app, queued);
    EXPECT_TRUE(queued.empty());
    EXPECT_FALSE(app.view.phone_prompt);
}

TEST_F(Actions, NewGroupTakesTheSmallestFreeNumber) {
    struct Case {
        std::vector<std::string> existing;
        std::string made;
    };
    // The smallest unused number is chosen: 1 with no groups, 2 when 1 and 3 are taken, and 1 when
    // only 2 exists.
    for (const Case& c : {Case{{}, "新群組 1"}, Case{{"新群組 1", "新群組 3"}, "新群組 2"}, Case{{"新群組 2"}, "新群組 1"}}) {
        app.records.groups.clear();
        for (const auto& n : c.existing) app.records.groups.push_back({n, 1000000, false});
        apply(act::NewGroup{});
        // The new group is appended with a threshold of 1000000 and no watch flag.
        EXPECT_EQ(app.records.groups.back(), (store::Group{c.made, 1000000, false}));
        // On the desktop the rename editor opens on the new name, with the buffer holding that
        // same name.
        EXPECT_EQ(app.view.group_rename, std::make_pair(c.made, c.made)) << "the new group opens in rename mode";
    }
    app::set_active_layout(app::Layout::Phone);
    app.view.group_rename.reset();
    // On the phone no rename editor opens.
    apply(act::NewGroup{});
    EXPECT_FALSE(app.view.group_rename);
}

TEST_F(Actions, GroupRename) {
    struct Case {
        std::string old_name;
        std::string buffer;
        std::string status;  // empty: none
        int slot;
        bool renamed;
    };
    // Forty characters is exactly at the limit; forty-one is one over.
    std::string forty_han, forty_one_han;
    for (int i = 0; i < 40; ++i) forty_han += "字";
    forty_one_han = forty_han + "字";
    // A padded forty-character name is trimmed and taken. Forty-one is refused with a warning. A
    // blank name or OWN's own name closes the editor with no change and no status. FAMILY is
    // refused as taken.
    const std::vector<Case> cases = {
        {OWN, "  " + forty_han + " ", "", 0, true},
        {OWN, forty_one_han, "群組名稱最多 40 個字", zq_theme::WARNING, false},
        {OWN, "  ", "", 0, false},
        {OWN, OWN + " ", "", 0, false},
        {OWN, FAMILY, "已經有叫「家人」的群組", zq_theme::WARNING, false},
    };
    for (const Case& c : cases) {
        SetUp();
        app.view.collapsed_groups = {OWN};
        app.import_box.import_group = OWN;
        apply(act::BeginGroupRename{c.old_name});
        app.view.group_rename->second = c.buffer;
        apply(act::CommitGroupRename{});
        if (c.status.empty()) EXPECT_FALSE(app.view.group_rename) << "the editor closes";
        else EXPECT_EQ(app.view.group_rename, std::make_pair(c.old_name, c.buffer)) << "a refused name stays in the editor";
        EXPECT_EQ(status_text(), c.status) << c.buffer;
        if (!c.status.empty()) {
            EXPECT_EQ(app.view.status->color(), slot(c.slot));
        }
        // The name expected afterwards: the trimmed forty characters if the rename went through,
        // OWN otherwise.
        const std::string now = c.renamed ? forty_han : OWN;
        EXPECT_EQ(app.records.groups[0].name, now) << c.buffer;
        // A rename carries to both OWN entries (positions 0 and 2), the import target and the
        // collapsed set.
        EXPECT_EQ(app.records.addresses[0].group, now);
        EXPECT_EQ(app.records.addresses[2].group, now);
        EXPECT_EQ(app.import_box.import_group, now);
        EXPECT_EQ(app.view.collapsed_groups, std::set<std::string>{now});
        TearDown();
    }
    apply(act::CommitGroupRename{});  // without an editor: nothing
    EXPECT_EQ(files(), std::set<std::string>{});
}

TEST_F(Actions, MoveGroupUp) {
    // FAMILY passes WATCH and lands at position 1.
    apply(act::MoveGroupUp{FAMILY});
    EXPECT_EQ(app.records.groups[1].name, FAMILY);
    // An unknown name leaves the order as it was.
    apply(act::MoveGroupUp{"沒有這組"});
    EXPECT_EQ(app.records.groups[0].name, OWN);
    EXPECT_EQ(app.records.groups[2].name, WATCH);
}

// The status colour follows whether the file was written, whatever words the path holds.
TEST_F(Actions, ExportMessages) {
    struct Case {
        app::UiAction action;
        std::optional<app::ExportMessage> reply;
        std::string offered;
        std::string status;
        int slot;
    };
    // The first path contains a failure word but the write succeeded, so the colour is SUCCESS. A
    // false reply gives ERROR. A cancelled dialog leaves the earlier status untouched.
    const std::vector<Case> cases = {
        {act::ExportAddressList{}, app::ExportMessage{"已匯出：/home/u/匯出失敗/清單.txt", true}, "地址清單.txt",
         "已匯出：/home/u/匯出失敗/清單.txt", zq_theme::SUCCESS},
        {act::MonthlyCsv{}, app::ExportMessage{"匯出失敗：Permission denied", false}, "每月結算.csv",
         "匯出失敗：Permission denied", zq_theme::ERROR},
        {act::ExportAddressList{}, std::nullopt, "地址清單.txt", "之前的", zq_theme::SUCCESS},
    };
    for (const Case& c : cases) {
        // An earlier status, so the cancelled case can show that it is kept.
        app.view.status = app::make_notice(zq_theme::SUCCESS, "之前的");
        offered_names.clear();
        export_reply = c.reply;
        apply(c.action);
        // Each export offers its own default file name to the dialog.
        EXPECT_EQ(offered_names, std::vector<std::string>{c.offered});
        EXPECT_EQ(status_text(), c.status);
        EXPECT_EQ(app.view.status->color(), slot(c.slot)) << c.status;
    }
    // No dialog at all: said so, not nothing.
    app::ActionHost without = host();
    // A host with no save function must produce a message rather than silence.
    without.save_text = nullptr;
    app::apply_action(app, act::ExportAddressList{}, without);
    EXPECT_EQ(app.view.status->text, app::no_file_dialog_text());
}

TEST_F(Actions, ShareImportAndQuery) {
    apply(act::ShareToPhone{});
    ASSERT_TRUE(app.view.share_pages);
    EXPECT_FALSE(app.view.share_pages->pages.empty());
    // Opening the share again must start over at page 0.
    app.view.share_pages->page = 3;
    apply(act::ShareToPhone{});
    EXPECT_EQ(app.view.share_pages->page, 0u);
    app.view.share_pages.reset();
    app.records.addresses.clear();
    apply(act::ShareToPhone{});
    // With no addresses there is nothing to share and no pages are made.
    EXPECT_FALSE(app.view.share_pages) << "no pages without addresses";

    app.import_box.import_text = "留著";
    app.import_box.import_notices = {app::make_notice(zq_theme::ERROR, "舊的")};
    // Opening the import keeps the typed text but clears the old notices.
    apply(act::OpenImport{});
    EXPECT_TRUE(app.import_box.import_open);
    EXPECT_TRUE(app.import_box.import_notices.empty());
    EXPECT_EQ(app.import_box.import_text, "留著");

    apply(act::QueryNow{});
    // QueryNow hands the run to the host's query_now, which the fake counts.
    EXPECT_EQ(queries, 1);
}

TEST_F(Actions, ChangeDetails) {
    // A copy of the BTC event whose chain key is "sol", which maps to no chain.
    store::ChangeEvent odd = app.records.events[0];
    odd.chain = "sol";
    app.records.events.push_back(odd);

    // Event 0 starts one fetch job with its address and chain; the details show loading and hold
    // the receiver for the job's result.
    apply(act::OpenChangeDetails{0});
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].address, BTC);
    EXPECT_EQ(jobs[0].chain, Chain::Btc);
    ASSERT_TRUE(app.view.change_details);
    EXPECT_TRUE(std::holds_alternative<app::TxLoading>(app.view.change_details->fetch));
    EXPECT_TRUE(app.view.change_details->receiver);

    // Opening another replaces it: the earlier fetch finds its channel closed.
    apply(act::OpenChangeDetails{1});
    EXPECT_FALSE(jobs[0].sender.receiver_alive());
    ASSERT_EQ(jobs.size(), 1u) << "no fetch for a chain key that names no chain";
    EXPECT_EQ(app.view.change_details->event.chain, "sol");
    EXPECT_FALSE(app.view.change_details->receiver);
    ASSERT_TRUE(std::holds_alternative<app::TxFailed>(app.view.change_details->fetch));
    EXPECT_EQ(std::get<app::TxFailed>(app.view.change_details->fetch).error, "不支援的鏈：sol");

    // The fake host now throws system_error when asked to start a fetch; the details must show the
    // no-thread failure and hold no receiver.
    thread_fails = true;
    apply(act::OpenChangeDetails{0});
    EXPECT_FALSE(app.view.change_details->receiver);
    ASSERT_TRUE(std::holds_alternative<app::TxFailed>(app.view.change_details->fetch));
    EXPECT_EQ(std::get<app::TxFailed>(app.view.change_details->fetch).error, app::DETAILS_NO_THREAD);
}

// Acknowledging an alarm whose save fails says so, and the acknowledgement holds over the next
// run's merge of the file's flags until a save succeeds.
TEST_F(Actions, AlarmAcknowledgementHoldsUntilSaved) {
    // Member pointers select each case's unsaved-ack flag and settings alarm, so both alarms run
    // through the same steps.
    struct Case {
        app::UiAction action;
        bool app::UnsavedAcks::*unsaved;
        bool store::Settings::*alert;
    };
    for (const Case& c : {Case{act::AckColdAlarm{}, &app::UnsavedAcks::cold, &store::Settings::cold_alert},
                          Case{act::DismissPoisonAlert{}, &app::UnsavedAcks::dust, &store::Settings::dust_alert}}) {
        SetUp();
        // Broken before the action, so the acknowledgement's settings save fails.
        break_saves();
        app.records.settings.*c.alert = true;
        apply(c.action);
        // The alarm is off in memory and marked unsaved even though the save failed.
        EXPECT_FALSE(app.records.settings.*c.alert);
        EXPECT_EQ(status_text().rfind("建資料夾失敗：", 0), 0u) << status_text();
        EXPECT_TRUE(app.query.unsaved_acks.*c.unsaved);

        // The file still holds the alarm: a run start (which saves nothing here) keeps it off.
        fs::remove_all(dir_);
        store::Settings file;
        file.*c.alert = true;
        ASSERT_TRUE(store::save_settings(file).ok());
        // A plain run with one non-watch address, started unforced, which according to the comment
        // above saves nothing.
        qr_test::Harness run;
        run.records.addresses = {entry(BTC, OWN)};
        run.records.settings = app.records.settings;
        run.query.unsaved_acks = app.query.unsaved_acks;
        ASSERT_TRUE(run.start(false));
        EXPECT_FALSE(run.records.settings.*c.alert);
        EXPECT_TRUE(run.query.unsaved_acks.*c.unsaved);

        // A run start whose save succeeds stores it (a forced run with a watch address saves).
        qr_test::Harness forced;
        forced.records.addresses = {entry(BTC, WATCH)};
        forced.records.groups = {{WATCH, 500, true}};
        forced.records.settings = app.records.settings;
        forced.query.unsaved_acks = app.query.unsaved_acks;
        ASSERT_TRUE(forced.start(true));
        EXPECT_TRUE(forced.query.unsaved_acks.*c.unsaved) << "until the save has landed";
        forced.take_saves();
        EXPECT_FALSE(forced.query.unsaved_acks.*c.unsaved);
        EXPECT_FALSE(store::load_settings().*c.alert);

        // Any successful settings save of the actions does the same.
        app.view.status.reset();
        apply(act::SaveSettings{});
        EXPECT_FALSE(app.view.status);
        EXPECT_FALSE(app.query.unsaved_acks.*c.unsaved);
        TearDown();
    }
}
