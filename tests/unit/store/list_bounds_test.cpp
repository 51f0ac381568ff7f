// What the program lets a list grow to, it reads back. At the bounds, with the longest address
// the import accepts and the longest notes and group names made of the characters that take the
// most room in a file (a control character is written as six), every record file the list
// makes saves and loads back unchanged.
#include <cstdio>
#include <string>
#include <vector>

#include "chains/address.h"
#include "chains/chain.h"
#include "chains/texts.h"
#include "store/addresses.h"
#include "store/events.h"
#include "store/history.h"
#include "store/history_file.h"
#include "store/json_file.h"
#include "store/snapshot.h"
#include "store_fixture.h"

namespace {

using store_test::StoreTest;
namespace fs = std::filesystem;

// Bech32m with a 40-byte program: as long as an address the import takes gets.
const std::string LONGEST = "bc1pw508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7kt5nd6y";
// The amount and the price that take the most room.
const std::string WIDEST_AMOUNT = "-170141183460469231731687303715884105727";
constexpr double WIDEST_PRICE = 1.2345678901234567e-300;
constexpr std::int64_t T0 = 1704110400;

std::string widest_text(std::size_t chars) { return std::string(chars, '\x01'); }

// A distinct address valid on Ethereum, BSC and Polygon: the most coin rows an address has.
std::string evm(std::size_t i) {
    char text[43];
    std::snprintf(text, sizeof text, "0x%040zx", i + 1);
    return text;
}

std::vector<store::AddressEntry> widest_evm_list() {
    std::vector<store::AddressEntry> own;
    for (std::size_t i = 0; i < store::MAX_ADDRESSES; ++i) own.push_back({"", evm(i), "我的錢包", false});
    return own;
}

void expect_within_bound(const fs::path& file) {
    EXPECT_LE(fs::file_size(file), store::MAX_RECORD_FILE_BYTES) << file;
}

}  // namespace

TEST_F(StoreTest, LargestAddressListAndGroupsLoadBack) {
    ASSERT_TRUE(chains::classify_address(LONGEST).ok());
    std::vector<store::Group> groups;
    for (std::size_t i = 0; i < store::MAX_GROUPS; ++i) {
        const std::string number = std::to_string(i);
        groups.push_back({widest_text(40 - number.size()) + number, 1.2345678901234567e12, i % 2 == 0});
    }
    // The same address throughout: a list of distinct ones this long takes as many bytes.
    std::vector<store::AddressEntry> entries;
    for (std::size_t i = 0; i < store::MAX_ADDRESSES; ++i)
        entries.push_back({widest_text(store::MAX_LABEL_CHARS), LONGEST, groups[i % groups.size()].name, true});
    ASSERT_TRUE(store::save_groups(groups).ok());
    ASSERT_TRUE(store::save_addresses(entries).ok());
    expect_within_bound(path("groups.json"));
    expect_within_bound(path("addresses.json"));
    EXPECT_EQ(store::load_groups(), groups);
    EXPECT_EQ(store::load_addresses(), entries);

    // The events copy the notes: the newest 500 of them.
    std::vector<store::ChangeEvent> events(store::EVENTS_KEPT);
    for (store::ChangeEvent& e : events) {
        e = {"2026-01-01 00:00", widest_text(store::MAX_LABEL_CHARS), LONGEST, "btc", "BTC", 8, -1, 1.0, true, "poison",
             widest_text(400), widest_text(128)};
    }
    ASSERT_TRUE(store::save_events(events).ok());
    EXPECT_EQ(store::load_events(), events);
}

TEST_F(StoreTest, LargestSnapshotAndValueHistoryLoadBack) {
    const std::vector<store::AddressEntry> own = widest_evm_list();
    store::Snapshot snapshot;
    chains::PriceMap prices;
    for (const store::AddressEntry& e : own)
        for (chains::Chain chain : chains::classify_address(e.addr).chains)
            for (const chains::CoinRow& row : chains::coin_rows(chain)) {
                snapshot[store::snapshot_key(e.addr, chains::chain_key(chain), row.symbol)] = WIDEST_AMOUNT;
                prices[chains::twd_price_key(row.symbol)] = WIDEST_PRICE;
            }
    ASSERT_TRUE(store::save_snapshot(snapshot).ok());
    expect_within_bound(path("snapshot.json"));
    EXPECT_EQ(store::load_snapshot(), snapshot);

    // A history already as large as it may be, of days each as long as a list of a tenth as many
    // addresses makes: the new day takes the room of the oldest ones.
    store::History before;
    for (int i = 0; i < 4000; ++i) before.total.emplace_back(T0 - 4000 * 60 + i * 60, WIDEST_PRICE);
    std::vector<store::DailyRow> day;
    for (std::size_t i = 0; i < own.size() / 10; ++i)
        for (const char* sym : {"ETH", "USDT", "USDC", "APE", "BITO", "SHIB", "TON", "XAUT", "BNB", "POL", "USDC.e"})
            day.push_back({own[i].addr, "eth", sym, 18, -1, WIDEST_PRICE});
    before.daily[chains::local_time_text(T0 - 86400).substr(0, 10)] = day;
    const std::size_t one_day = store::history_file::serialize(before)->size();
    for (std::int64_t d = 2; one_day * static_cast<std::size_t>(d) < store::MAX_RECORD_FILE_BYTES; ++d)
        before.daily[chains::local_time_text(T0 - d * 86400).substr(0, 10)] = day;
    std::string text = *store::history_file::serialize(before);
    while (text.size() > store::MAX_RECORD_FILE_BYTES) {
        before.daily.erase(before.daily.begin());
        text = *store::history_file::serialize(before);
    }
    write_raw("history.json", text);
    ASSERT_EQ(store::load_total_history().size(), 4000u);

    const store::HistoryRecorded recorded = store::record_history_at(own, snapshot, prices, T0);
    ASSERT_TRUE(recorded.ok()) << *recorded.error;
    expect_within_bound(path("history.json"));
    const store::DailyMap daily = store::load_daily_history();
    const std::string today = chains::local_time_text(T0).substr(0, 10);
    ASSERT_TRUE(daily.count(today));
    EXPECT_EQ(daily.at(today).size(), snapshot.size()) << "every holding of the day";
    EXPECT_LT(daily.size(), before.daily.size() + 1) << "older days made room";
    EXPECT_EQ(daily.rbegin()->first, today);
    ASSERT_TRUE(recorded.total);
    EXPECT_EQ(*recorded.total, store::load_total_history());
    EXPECT_EQ(recorded.total->size(), 4000u);
}

// A text the reader would refuse is not written, and the file there stays as it was.
TEST_F(StoreTest, AWriteTheReaderWouldRefuseIsRefused) {
    ASSERT_TRUE(store::write_text("groups.json", "[]").ok());
    const store::WriteResult r = store::write_text("groups.json", std::string(store::MAX_RECORD_FILE_BYTES + 1, ' '));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.error, "存檔失敗：groups.json 會超過 64 MB，存了下次也讀不回來");
    EXPECT_EQ(read_raw("groups.json"), "[]");
    EXPECT_TRUE(store::write_text("groups.json", std::string(store::MAX_RECORD_FILE_BYTES, ' ')).ok());
}
