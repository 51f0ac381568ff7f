// Settling what a change killed part-way left behind, for the notes and lists no kill of the
// program's own writes makes (those: tests/unit/app/shell/killed_change_test.cpp).
#include <gtest/gtest.h>

#include "store/snapshot.h"
#include "store/unfinished.h"
#include "store_fixture.h"

namespace {

using store::AddressEntry;
using store::Group;
using store::UnfinishedChange;
using Kind = UnfinishedChange::Kind;

// One change note, the entry and group lists as they stood before settling, and both lists as they
// must stand afterwards.
struct SettleCase {
    const char* what;
    UnfinishedChange change;
    std::vector<AddressEntry> entries;
    std::vector<Group> groups;
    std::vector<AddressEntry> want_entries;
    std::vector<Group> want_groups;
};

TEST(Unfinished, SettlingTakesOnlyWhatTheChangeLeftHalfDone) {
    // a and a_watch share name and amount and differ only in the last flag; in_a and in_a_warm
    // differ only in their last flag, which settling a landed watch group clears.
    const Group a{"A", 1000000.0, false}, b{"B", 1000000.0, false}, a_watch{"A", 1000000.0, true};
    const AddressEntry in_a{"", "x1", "A", true}, in_a_warm{"", "x1", "A", false}, in_b{"", "x2", "B", false};
    const SettleCase cases[] = {
        {"a delete that never reached the list keeps the group and its entries",
         {Kind::DeleteGroup, {"A"}, {}}, {in_a, in_b}, {a, b}, {in_a, in_b}, {a, b}},
        {"a delete whose list landed takes the emptied group", {Kind::DeleteGroup, {"A"}, {}}, {in_b}, {a, b}, {in_b}, {b}},
        {"a rename whose list landed renames the group", {Kind::RenameGroup, {"A", "C"}, {}},
         {{"", "x1", "C", true}}, {a}, {{"", "x1", "C", true}}, {{"C", 1000000.0, false}}},
        {"a rename onto a group that is there already changes nothing", {Kind::RenameGroup, {"A", "B"}, {}}, {in_b}, {a, b},
         {in_b}, {a, b}},
        {"a watch group that landed clears its cold wallets", {Kind::WatchGroup, {"A"}, {}}, {in_a, in_b}, {a_watch, b},
         {in_a_warm, in_b}, {a_watch, b}},
        {"a watch group that never landed keeps them", {Kind::WatchGroup, {"A"}, {}}, {in_a}, {a}, {in_a}, {a}},
        {"an import whose list never landed takes its empty groups only", {Kind::ImportGroups, {"A", "B"}, "x9"}, {in_b},
         {a, b}, {in_b}, {b}},
        {"an import whose list landed keeps them all", {Kind::ImportGroups, {"A", "B"}, "x2"}, {in_b}, {a, b}, {in_b}, {a, b}},
    };
    // Each case settles copies of its lists, so the originals remain available for the
    // changed-or-not checks.
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<AddressEntry> entries = c.entries;
        std::vector<Group> groups = c.groups;
        const store::Settled settled = store::settle_unfinished(c.change, entries, groups);
        EXPECT_EQ(entries, c.want_entries);
        EXPECT_EQ(groups, c.want_groups);
        // Each Settled flag must be true exactly when its list changed, so a caller can tell which
        // lists need saving.
        EXPECT_EQ(settled.addresses, entries != c.entries);
        EXPECT_EQ(settled.groups, groups != c.groups);
    }
}

TEST(Unfinished, OnlyBalancesOfUnlistedAddressesAreDropped) {
    store::Snapshot snapshot{{"x1|btc|BTC", "5"}, {"x1|eth|ETH", "6"}, {"x2|btc|BTC", "7"},
                             {"x20|btc|BTC", "8"}, {"x|btc|BTC", "9"}, {"no-bar", "1"}};
    // Only "x2" is listed, so x1|btc, x1|eth, x20|btc and x|btc go (4 keys); "x20" shows that a
    // shared start is not a match, and "no-bar" stays because it has no address part.
    EXPECT_EQ(store::drop_unlisted_balances(snapshot, {{"", "x2", "A", false}}), 4u);
    EXPECT_EQ(snapshot, (store::Snapshot{{"x2|btc|BTC", "7"}, {"no-bar", "1"}}));
}

// Each test gets a fresh, missing data folder from the fixture.
class UnfinishedFile : public store_test::StoreTest {};

// Every kind of note, with non-ASCII group names and an import address, must load back equal to
// what was saved; saving nullopt removes the file, and removing it again still succeeds.
TEST_F(UnfinishedFile, ANoteReadsBackAndGoes) {
    const UnfinishedChange changes[] = {{Kind::DeleteGroup, {"主錢包"}, {}},
                                        {Kind::RenameGroup, {"舊", "新"}, {}},
                                        {Kind::WatchGroup, {"W"}, {}},
                                        {Kind::ImportGroups, {"新的", "也是新的"}, "bc1qexample"}};
    for (const UnfinishedChange& c : changes) {
        ASSERT_TRUE(store::save_unfinished(c).ok());
        EXPECT_EQ(store::load_unfinished(), c);
    }
    ASSERT_TRUE(store::save_unfinished(std::nullopt).ok());
    EXPECT_FALSE(std::filesystem::exists(path("unfinished.json")));
    EXPECT_TRUE(store::save_unfinished(std::nullopt).ok());  // already gone
}

// Notes with an empty or too-short group list, an unknown change, a non-text group, no group list,
// or an array in place of an object must all load as nothing.
TEST_F(UnfinishedFile, ANoteOfAnotherShapeSettlesNothing) {
    for (const char* text : {R"({"change":"delete_group","groups":[]})", R"({"change":"rename_group","groups":["A"]})",
                             R"({"change":"drop_everything","groups":["A"]})", R"({"change":"delete_group","groups":[1]})",
                             R"({"change":"delete_group"})", R"(["delete_group"])"}) {
        SCOPED_TRACE(text);
        write_raw("unfinished.json", text);
        EXPECT_FALSE(store::load_unfinished());
    }
}

}  // namespace
