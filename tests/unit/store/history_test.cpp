/*
 * Tests history recording, which turns own addresses, a raw snapshot and a price map into a
 * total-value point and one date's rows in history.json. The tests also cover the lenient readers
 * of that file. Recording reads the existing history and values each held coin. It then replaces
 * or appends the last total point depending on its time, keeps the newest 4000 points and 1100
 * dates, and writes everything back. Loading gives the totals and the daily rows separately. A
 * file that cannot be parsed is moved aside, and the next recording starts fresh.
 */
#include <cstdio>

#include "chains/texts.h"
#include "store/history.h"
#include "store/json_file.h"
#include "store_fixture.h"

namespace {

using base::i128;
using nlohmann::json;
using store::AddressEntry;
using store::DailyRow;
using store::History;
using store::Snapshot;
using store_test::StoreTest;
namespace fs = std::filesystem;

const std::string BTC = "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa";
const std::string EVM = "0xdac17f958d2ee523a2206206994597c13d831ec7";  // valid on eth, bsc and pol
constexpr std::int64_t T0 = 1704110400;                                 // 2024-01-01 12:00 UTC
constexpr std::int64_t DAY = 86400;

// The first ten characters of chains::local_time_text, which the tests use as the daily key for a
// time.
std::string date_of(std::int64_t t) { return chains::local_time_text(t).substr(0, 10); }

AddressEntry own(const std::string& addr) { return {"", addr, "我的錢包", false}; }

const chains::PriceMap PRICES = {{"btc_twd", 1000000.0}};

// A snapshot holding only the BTC address, with the raw amount text given.
Snapshot btc_snapshot(const char* amount) { return {{BTC + "|btc|BTC", amount}}; }

TEST_F(StoreTest, EmptyPriceMapWritesNothing) {
    // With no prices the recording returns no total list and writes nothing. It does not even
    // create the store directory.
    EXPECT_FALSE(store::record_history({own(BTC)}, btc_snapshot("50000000"), {}).total);
    EXPECT_FALSE(fs::exists(path("history.json")));
    EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(StoreTest, RecordingValuesOwnHoldingsInCoinTableOrder) {
    const Snapshot snap = {
        {EVM + "|eth|USDT", "0"},
        {EVM + "|pol|USDT", "2500000"},
        {EVM + "|pol|POL", "1000000000000000000"},
        {EVM + "|pol|USDC.e", "1000000"},           // priced as USDC
        {BTC + "|btc|BTC", "50000000"},
        {"notanaddress|btc|BTC", "100000000"},
    };
    const chains::PriceMap prices = {{"usdt_twd", 32.0}, {"usdc_twd", 31.0}, {"btc_twd", 1000000.0}, {"pol_twd", 7.5}};
    // The address list holds one address that is not valid and BTC twice. The doubled entry is
    // valued and listed twice.
    store::record_history_at({own(EVM), own("notanaddress"), own(BTC), own(BTC)}, snap, prices, T0);

    auto total = store::load_total_history();
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0].first, T0);
    // 1e18 at 18 decimals is 1 POL × 7.5; 2500000 at 6 decimals is 2.5 USDT × 32 = 80. USDC.e is 1
    // × 31, and 50000000 at 8 decimals is 0.5 BTC × 1000000 per entry.
    EXPECT_NEAR(total[0].second, 7.5 + 80.0 + 31.0 + 2 * 500000.0, 1e-6);  // the doubled entry counts twice

    auto daily = store::load_daily_history();
    ASSERT_EQ(daily.size(), 1u);
    // Zero USDT on eth makes no row. The notanaddress entry adds neither a row nor value, though
    // its snapshot holds 100000000.
    const std::vector<DailyRow> want = {
        {EVM, "pol", "POL", 18, *base::parse_i128("1000000000000000000"), 7.5},
        {EVM, "pol", "USDT", 6, 2500000, 32.0},
        {EVM, "pol", "USDC.e", 6, 1000000, 31.0},
        {BTC, "btc", "BTC", 8, 50000000, 1000000.0},
        {BTC, "btc", "BTC", 8, 50000000, 1000000.0},
    };
    EXPECT_EQ(daily.at(date_of(T0)), want);
}

// A total without a held coin's value would record a false drop: the point is not made (nor the
// last one refreshed), while the day's rows keep the coin without a price. A coin held at zero
// needs no price.
TEST_F(StoreTest, AHeldCoinWithoutAPriceMakesNoPoint) {
    store::record_history_at({own(BTC)}, btc_snapshot("100000000"), PRICES, T0);
    const Snapshot snap = {{BTC + "|btc|BTC", "100000000"}, {EVM + "|eth|ETH", "1000000000000000000"}, {EVM + "|eth|USDT", "0"}};
    // T0+60 falls within ten minutes of the last point and T0+3600 does not. In neither case may
    // the unpriced ETH change the point list.
    for (std::int64_t at : {T0 + 60, T0 + 3600}) {
        store::record_history_at({own(BTC), own(EVM)}, snap, PRICES, at);
        EXPECT_EQ(store::load_total_history(), (std::vector<store::TotalPoint>{{T0, 1000000.0}})) << at;
        const std::vector<DailyRow> want = {{BTC, "btc", "BTC", 8, 100000000, 1000000.0},
                                            {EVM, "eth", "ETH", 18, *base::parse_i128("1000000000000000000"), std::nullopt}};
        EXPECT_EQ(store::load_daily_history().at(date_of(at)), want) << at;
    }
    // With ETH at zero no price is needed, so a second point is appended.
    store::record_history_at({own(BTC), own(EVM)}, {{BTC + "|btc|BTC", "100000000"}, {EVM + "|eth|ETH", "0"}}, PRICES, T0 + 7200);
    EXPECT_EQ(store::load_total_history().size(), 2u) << "a coin held at zero leaves the total whole";
}

TEST_F(StoreTest, UnusableSnapshotValuesGiveNoRowAndNoValue) {
    for (json value : {json("0"), json(""), json("+"), json("-"), json("12x"), json(5), json(nullptr)}) {
        SCOPED_TRACE(value.dump());
        std::error_code ec;
        // Clearing the directory makes each value start from an empty history.
        fs::remove_all(dir_, ec);
        store::record_history_at({own(BTC)}, {{BTC + "|btc|BTC", value}}, PRICES, T0);
        auto total = store::load_total_history();
        ASSERT_EQ(total.size(), 1u);
        // Every such value, "0" included, adds nothing. The point is still made, with a total of
        // 0.0, since no held coin lacks a price.
        EXPECT_EQ(total[0].second, 0.0);
        EXPECT_TRUE(store::load_daily_history().at(date_of(T0)).empty());
    }
}

TEST_F(StoreTest, PointsCloserThanTenMinutesReplaceTheLastOne) {
    store::record_history_at({own(BTC)}, btc_snapshot("100000000"), PRICES, T0);
    // 599 seconds after the last point, so it replaces that point with the new value, 2 BTC ×
    // 1000000.
    store::record_history_at({own(BTC)}, btc_snapshot("200000000"), PRICES, T0 + 599);
    auto total = store::load_total_history();
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0], (store::TotalPoint{T0 + 599, 2000000.0}));

    // The recording hands back the list it wrote, as it reads back.
    const store::HistoryRecorded recorded =
        store::record_history_at({own(BTC)}, btc_snapshot("100000000"), PRICES, T0 + 599 + 600);
    EXPECT_EQ(store::load_total_history().size(), 2u);
    EXPECT_EQ(recorded.total, store::load_total_history());

    // A clock set back replaces the last point as well.
    store::record_history_at({own(BTC)}, btc_snapshot("300000000"), PRICES, T0 - 5000);
    total = store::load_total_history();
    ASSERT_EQ(total.size(), 2u);
    EXPECT_EQ(total[1], (store::TotalPoint{T0 - 5000, 3000000.0}));
}

TEST_F(StoreTest, OnlyTheNewest4000PointsAreKept) {
    History h;
    // 5000 points at times 0, 1000, …, 4999000.
    for (std::int64_t i = 0; i < 5000; ++i) h.total.emplace_back(i * 1000, static_cast<double>(i));
    ASSERT_TRUE(store::write_json("history.json", store::history_json(h)).ok());
    store::record_history_at({own(BTC)}, btc_snapshot("1"), PRICES, T0);
    auto total = store::load_total_history();
    ASSERT_EQ(total.size(), 4000u);
    EXPECT_EQ(total.front().first, 1001 * 1000);  // 3999 old points plus the new one
    EXPECT_EQ(total.back().first, T0);

    // Exactly 600 seconds later, so the point is appended, and trimming drops one more from the
    // front.
    store::record_history_at({own(BTC)}, btc_snapshot("1"), PRICES, T0 + 600);
    total = store::load_total_history();
    ASSERT_EQ(total.size(), 4000u);
    EXPECT_EQ(total.front().first, 1002 * 1000);
}

TEST_F(StoreTest, SameDateKeepsOnlyTheLatestRowsAndOldDatesStay) {
    store::record_history_at({own(BTC)}, btc_snapshot("7"), PRICES, T0 - DAY);
    store::record_history_at({own(BTC)}, btc_snapshot("1"), PRICES, T0);
    // The latest rows for a date replace earlier ones. Here the amount is zero, so the date is
    // left with no rows.
    store::record_history_at({own(BTC)}, btc_snapshot("0"), PRICES, T0 + 700);
    auto daily = store::load_daily_history();
    ASSERT_EQ(daily.size(), 2u);
    EXPECT_TRUE(daily.at(date_of(T0)).empty());  // the day now holds no row, but stays
    ASSERT_EQ(daily.at(date_of(T0 - DAY)).size(), 1u);
    EXPECT_TRUE(daily.at(date_of(T0 - DAY))[0].amount == base::i128(7));
}

TEST_F(StoreTest, At1100DatesANewDateDropsTheOldest) {
    History h;
    char key[16];
    for (int i = 0; i < 1100; ++i) {
        // %04d keeps text order equal to number order. All 1100 keys sort before the recorded
        // date.
        std::snprintf(key, sizeof key, "2019-%04d", i);
        h.daily[key] = {{BTC, "btc", "BTC", 8, 1, std::nullopt}};
    }
    ASSERT_TRUE(store::write_json("history.json", store::history_json(h)).ok());

    store::record_history_at({own(BTC)}, btc_snapshot("5"), PRICES, T0);
    auto daily = store::load_daily_history();
    ASSERT_EQ(daily.size(), 1100u);
    // Adding a new date went over 1100, so the first key, 2019-0000, was dropped.
    EXPECT_EQ(daily.begin()->first, "2019-0001");
    EXPECT_EQ(daily.rbegin()->first, date_of(T0));

    // A second recording on the same date adds no key, so nothing more is dropped.
    store::record_history_at({own(BTC)}, btc_snapshot("6"), PRICES, T0 + 700);  // same date
    daily = store::load_daily_history();
    ASSERT_EQ(daily.size(), 1100u);
    EXPECT_EQ(daily.begin()->first, "2019-0001");
}

TEST_F(StoreTest, HistoryFileLayoutRoundTrips) {
    // A negative amount is kept: -0.5 BTC × 1000000 gives a total of -500000.0.
    store::record_history_at({own(BTC)}, btc_snapshot("-50000000"), PRICES, T0);
    const std::string d = date_of(T0);
    // Keys are sorted, so daily comes before total. Rows and points are arrays, amounts are quoted
    // text, and prices and totals keep a decimal point.
    const std::string want =
        "{\n"
        "  \"daily\": {\n"
        "    \"" + d + "\": [\n"
        "      [\n"
        "        \"" + BTC + "\",\n"
        "        \"btc\",\n"
        "        \"BTC\",\n"
        "        8,\n"
        "        \"-50000000\",\n"
        "        1000000.0\n"
        "      ]\n"
        "    ]\n"
        "  },\n"
        "  \"total\": [\n"
        "    [\n"
        "      " + std::to_string(T0) + ",\n"
        "      -500000.0\n"
        "    ]\n"
        "  ]\n"
        "}";
    EXPECT_EQ(read_raw("history.json"), want);

    History back{store::load_total_history(), store::load_daily_history()};
    // Loading both parts and writing them through the general writer must give the same bytes.
    ASSERT_TRUE(store::write_json("history.json", store::history_json(back)).ok());
    EXPECT_EQ(read_raw("history.json"), want);

    // NaN and infinity are written as null. A point with a null value is dropped on read, while
    // the row stays with no price.
    History nan_history{{{5, NAN}}, {{"d", {{BTC, "btc", "BTC", 8, 1, INFINITY}}}}};
    ASSERT_TRUE(store::write_json("history.json", store::history_json(nan_history)).ok());
    EXPECT_TRUE(store::load_total_history().empty());  // a null value is skipped when read back
    auto rows = store::load_daily_history().at("d");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].price);
}

TEST_F(StoreTest, HistoryIsReadLeniently) {
    // Totals: only [100, 5] and [-7, 2.5, "extra"] survive. A fractional time, a short pair, a
    // time of 2^63, a non-array and a null value are each skipped.
    write_raw("history.json", R"({
        "total": [[1.5, 100], [100], [100, 5], [9223372036854775808, 1], "x", [-7, 2.5, "extra"], [1, null]],
        "daily": {
            "b": {"not": "a list"},
            "a": [
                ["A", "btc", "BTC", 8, "+12", 3, "extra"],
                ["A", "btc", "BTC", 8, "1e3", 3],
                ["A", "btc", "BTC", 6.0, "1", 3],
                ["A", "btc", "BTC", -1, "1", 3],
                ["A", "btc", 5, 8, "1", 3],
                ["A", "btc", "BTC", 8, "1"],
                ["A", "btc", "BTC", 8, "-2", "3"],
                {"A": 1},
                ["A", "btc", "BTC", 8]
            ]
        }
    })");
    auto total = store::load_total_history();
    ASSERT_EQ(total.size(), 2u);
    EXPECT_EQ(total[0], (store::TotalPoint{100, 5.0}));
    EXPECT_EQ(total[1], (store::TotalPoint{-7, 2.5}));

    auto daily = store::load_daily_history();
    ASSERT_EQ(daily.size(), 2u);
    EXPECT_TRUE(daily.at("b").empty());
    const std::vector<DailyRow> want = {
        {"A", "btc", "BTC", 8, 12, 3.0},
        {"A", "btc", "BTC", 8, 1, std::nullopt},
        {"A", "btc", "BTC", 8, -2, std::nullopt},
    };
    EXPECT_EQ(daily.at("a"), want);

    // A non-object top, members of the wrong kinds, and unparsable text all give empty totals and
    // dailies.
    for (const char* text : {"[]", R"({"total": {}, "daily": []})", "{"}) {
        write_raw("history.json", text);
        EXPECT_TRUE(store::load_total_history().empty()) << text;
        EXPECT_TRUE(store::load_daily_history().empty()) << text;
    }
}

}  // namespace

namespace {

TEST_F(StoreTest, DamagedHistoryIsKeptAsideAndStartedAfresh) {
    // A truncated file: loading gives no totals and moves the text, unchanged, to
    // history.json.unreadable.
    write_raw("history.json", R"({"total": [[1, 2]], "daily": {)");
    EXPECT_TRUE(store::load_total_history().empty());
    EXPECT_FALSE(fs::exists(path("history.json")));
    EXPECT_EQ(read_raw("history.json.unreadable"), R"({"total": [[1, 2]], "daily": {)");

    // The next recording starts a new file and leaves the aside copy in place.
    store::record_history_at({own(BTC)}, btc_snapshot("1"), PRICES, T0);
    EXPECT_EQ(store::load_total_history().size(), 1u);
    EXPECT_TRUE(fs::exists(path("history.json.unreadable")));
}

}  // namespace
