// The address list seen by group, the newest change per holding, group totals and the
// per-frame classification memo.
#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "app/state/group_rows.h"
#include "app/state/valuation.h"

using namespace app;

namespace {

const std::string BTC_A = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
const std::string EVM_A = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";

// Builds a change event from only the fields these tests read; every other field keeps its
// default.
store::ChangeEvent event(std::string addr, std::string chain, std::string sym, std::string time, long long delta) {
    store::ChangeEvent e;
    e.addr = std::move(addr);
    e.chain = std::move(chain);
    e.sym = std::move(sym);
    e.time = std::move(time);
    e.delta = delta;
    return e;
}

}  // namespace

TEST(GroupRows, MembersByExactNameInListOrder) {
    App a;
    a.records.groups = {{"我的錢包", 1000000, false}, {"Cold", 2500000, true}, {"空的", 1000000, false}};
    // Only an exact, byte-for-byte match with a group name makes an entry a member. Entries naming
    // no group appear in no row.
    a.records.addresses = {{"", BTC_A, "Cold", false},      {"", EVM_A, "我的錢包", false}, {"", "x1", "cold", false},
                   {"", "x2", "Cold ", false},      {"", "x3", "不存在", false},    {"", "x4", "Cold", false},
                   {"", "x5", "我的錢包", false}};
    // Rows follow the order of records.groups, one per group, even when a group has no members.
    // Indices within a row follow the address list's order.
    std::vector<GroupRow> rows = group_rows(a);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "我的錢包");
    EXPECT_EQ(rows[0].indices, (std::vector<std::size_t>{1, 6}));
    EXPECT_EQ(rows[1].name, "Cold");
    EXPECT_TRUE(rows[1].watch);
    EXPECT_EQ(rows[1].big, 2500000);
    // Case and a trailing blank count: "cold" and "Cold " are other names; "不存在" is no group.
    EXPECT_EQ(rows[1].indices, (std::vector<std::size_t>{0, 5}));
    EXPECT_TRUE(rows[2].indices.empty());
    // With no groups there are no rows, whatever the address list holds.
    EXPECT_TRUE(group_rows(App{}).empty());
}

// Rows kept from a longer list would lead the views to entries that are gone: a list shrunk
// without its change marked stops the program before anything reads them.
TEST(GroupRowsDeathTest, AListShrunkWithoutItsMarkStopsTheProgram) {
    App a;
    a.records.groups = {{"我的錢包", 1000000, false}, {"Cold", 2500000, true}};
    a.records.addresses = {{"", BTC_A, "我的錢包", false}, {"", EVM_A, "Cold", false}, {"", "x1", "我的錢包", false}};
    ASSERT_EQ(group_rows(a).size(), 2u);
    // The list shrinks to one entry, and the LIST mark makes the next read rebuild the rows from
    // it.
    a.records.addresses.resize(1);
    a.figures.changed(figure_inputs::LIST);
    EXPECT_EQ(group_rows(a)[0].indices, (std::vector<std::size_t>{0}));
    EXPECT_TRUE(group_rows(a)[1].indices.empty());
    a.records.addresses.push_back({"", EVM_A, "Cold", false});
    a.figures.changed(figure_inputs::LIST);
    ASSERT_EQ(group_rows(a)[1].indices, (std::vector<std::size_t>{1}));
    // This time nothing is marked, so the kept Cold row still holds index 1 while the list has one
    // entry. The read must abort before any view uses that index.
    a.records.addresses.pop_back();
    EXPECT_DEATH(group_rows(a), "the address list changed without telling the figures");
}

TEST(GroupRows, LatestEventPerHoldingIsTheLastInTheList) {
    std::vector<store::ChangeEvent> events = {
        event(BTC_A, "btc", "BTC", "2024-05-01 10:00", 5),
        event(EVM_A, "eth", "USDT", "2024-05-01 11:00", 7),
        event(BTC_A, "btc", "BTC", "2024-05-02 09:00", -3),
        event(EVM_A, "bsc", "USDT", "2024-05-03 09:00", 1),
        event(EVM_A, "eth", "USDT", "2024-04-30 08:00", 2),  // stands last: kept although older
    };
    // The key is address, chain and symbol joined by '|'. For each key, the event later in the
    // list replaces an earlier one without comparing times. That is why the eth USDT event at
    // position 4 wins over position 1.
    const LatestEvents latest(events);
    std::map<std::string, std::string, std::less<>> found;
    latest.for_each([&](std::string_view key, const store::ChangeEvent& e) { found.emplace(key, e.time); });
    EXPECT_EQ(found, (std::map<std::string, std::string, std::less<>>{{BTC_A + "|btc|BTC", "2024-05-02 09:00"},
                                                                        {EVM_A + "|bsc|USDT", "2024-05-03 09:00"},
                                                                        {EVM_A + "|eth|USDT", "2024-04-30 08:00"}}));
    ASSERT_TRUE(latest.find(BTC_A + "|btc|BTC"));
    EXPECT_EQ(latest.find(BTC_A + "|btc|BTC")->delta, -3);
    EXPECT_FALSE(latest.find(BTC_A + "|eth|USDT"));
    // An empty event list gives a table in which every lookup finds nothing.
    EXPECT_FALSE(LatestEvents(std::vector<store::ChangeEvent>{}).find(BTC_A + "|btc|BTC"));
}

TEST(GroupRows, GroupTotalSumsItsEntries) {
    App a;
    a.market.bitopro_prices = {{"btc_twd", 2000000.0}, {"eth_twd", 100000.0}};
    a.records.groups = {{"我的錢包", 1000000, false}, {"空的", 1000000, false}};
    a.records.addresses = {{"", BTC_A, "我的錢包", false}, {"", EVM_A, "我的錢包", false}, {"", BTC_A, "別組", false}};
    // Snapshot amounts are whole numbers in the coin's smallest unit. Here 50000000 is 0.5 BTC,
    // which at 2000000 TWD gives 1000000. Likewise 2e18 wei is 2 ETH, giving 200000.
    a.records.snapshot[BTC_A + "|btc|BTC"] = "50000000";
    a.records.snapshot[EVM_A + "|eth|ETH"] = "2000000000000000000";
    std::vector<GroupRow> rows = group_rows(a);
    // The third entry names no group, so its BTC is not added to 我的錢包 a second time.
    EXPECT_DOUBLE_EQ(group_total_twd(a, rows[0]), 1000000.0 + 200000.0);
    // A group with no members totals zero.
    EXPECT_DOUBLE_EQ(group_total_twd(a, rows[1]), 0.0);
}

TEST(ClassMemo, ClassifiesEachTextOnceAndStaysRightWhenTheListChanges) {
    App a;
    a.market.bitopro_prices = {{"btc_twd", 2000000.0}};
    a.records.snapshot[BTC_A + "|btc|BTC"] = "100000000";
    a.records.addresses = {{"", BTC_A, "我的錢包", false}};
    EXPECT_DOUBLE_EQ(address_value_twd(a, BTC_A), 2000000.0);
    EXPECT_DOUBLE_EQ(total_value_twd(a), 2000000.0);
    // The single entry shows that valuing the card and the total needed one classification for the
    // one address.
    EXPECT_EQ(a.address_classes.size(), 1u);  // the card, the group total and the total share it

    const chains::AddressClass& c = address_class(a, EVM_A);
    EXPECT_EQ(c.chains, chains::classify_address(EVM_A).chains);
    // Text that is not an address is classified too, and that result is kept like any other, so
    // the memo now holds three entries.
    EXPECT_FALSE(address_class(a, "not an address").ok());
    EXPECT_EQ(a.address_classes.size(), 3u);

    // An entry replaced: its text is the memo's key, so the new one is valued on its own chains.
    a.records.addresses[0].addr = EVM_A;
    a.records.snapshot[EVM_A + "|eth|ETH"] = "1000000000000000000";
    a.market.bitopro_prices["eth_twd"] = 100000.0;
    // Marking ALL makes the kept figures be worked out again from the changed list, prices and
    // snapshot.
    a.figures.changed(figure_inputs::ALL);
    EXPECT_DOUBLE_EQ(total_value_twd(a), 100000.0);
    // Emptying the memo does not change the total. The figures come out the same whether or not
    // the memo holds entries.
    a.address_classes.clear();
    EXPECT_EQ(a.address_classes.size(), 0u);
    EXPECT_DOUBLE_EQ(total_value_twd(a), 100000.0);
}
