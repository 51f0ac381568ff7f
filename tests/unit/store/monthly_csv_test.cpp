/*
 * Checks monthly_csv, which turns daily holdings rows, the own address list and change events into
 * a twelve-column CRLF CSV. As the test data shows, each month gets one line per row held on its
 * last recorded day, followed by a total line. The inflow and outflow columns come from events and
 * are blank where the kept events do not reach back. monthly_csv reads history.json from the data
 * folder, so one test sets that folder and copies a fixture; the other tests call monthly_csv_from
 * with a DailyMap directly.
 */
#include "store/monthly_csv.h"
#include "support/file_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "store/addresses.h"
#include "store/data_dir.h"
#include "store/events.h"

using namespace store;

namespace {

namespace fs = std::filesystem;

const std::string BTC1 = "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa";
const std::string EVM = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
const std::string TRX = "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t";
// Twelve column names, 124 bytes with the CRLF; this line is written alone when there is no data.
const std::string HEADER = "月份,結算日,群組,備註,地址,鏈,幣,月底數量,月底台幣單價,月底台幣價值,當月轉入,當月轉出\r\n";

using testsupport::file_text;

// kind defaults to empty; the tests pass out, whale, poison and others to see which kinds count
// toward flows.
ChangeEvent event(std::string time, std::string addr, std::string chain, std::string sym, base::i128 delta,
                  std::string kind = "") {
    ChangeEvent e;
    e.time = std::move(time);
    e.addr = std::move(addr);
    e.chain = std::move(chain);
    e.sym = std::move(sym);
    e.delta = delta;
    e.kind = std::move(kind);
    return e;
}

// Fields in aggregate order: address, chain key, symbol, decimals, raw amount and an optional
// price. The amount is scaled down by 10 to the decimals, so 50000000 with 8 decimals is 0.5.
DailyRow row(std::string addr, std::string chain, std::string sym, std::uint32_t dec, base::i128 amount,
             std::optional<double> price) {
    return DailyRow{std::move(addr), std::move(chain), std::move(sym), dec, amount, price};
}

// Splitting only on CRLF keeps a bare LF inside a quoted field within its line; text after the
// last CRLF fails the check and is dropped.
std::vector<std::string> lines_of(const std::string& csv) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < csv.size()) {
        auto end = csv.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos) break;
        lines.push_back(csv.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Fields of a line that holds no quoted field.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    // The added comma makes getline return a trailing empty field: "a,b," gives a, b and an empty
    // string instead of losing the last one. Commas inside quotes are not handled, hence the rule
    // above.
    std::stringstream ss(line + ",");
    std::string f;
    while (std::getline(ss, f, ',')) out.push_back(f);
    return out;
}

}  // namespace

TEST(MonthlyCsv, FixtureHistoryMatchesExpectedFile) {
    // The folder is set once a process: when another test of this program set it first, that one serves.
    set_data_dir(fs::temp_directory_path() / ("ambervane_monthly_csv_" + std::to_string(::getpid())));
    const fs::path dir = data_dir();
    fs::create_directories(dir);
    const fs::path here = fs::path(AMBERVANE_SOURCE_DIR) / "tests/unit/store";
    // The fixture is copied as history.json over any earlier copy; once it is removed, only the
    // header comes out.
    fs::copy_file(here / "monthly_history.json", dir / "history.json", fs::copy_options::overwrite_existing);

    std::vector<Group> groups = {{"我的錢包", 1e6, false}, {"交易所", 1e6, false}, {"鯨魚", 5e6, true}};
    // Labels holding a comma and a leading = exercise quoting and defusing in the expected file.
    std::vector<AddressEntry> entries = {{"冷錢包,主", BTC1, "我的錢包", true},
                                         {"=HYPERLINK(\"x\")", EVM, "交易所", false},
                                         {"大戶", TRX, "鯨魚", false}};
    // The list is full and only March is covered by it: February's flows are unknown.
    std::vector<ChangeEvent> events = {
        event("2025-03-02 09:00", BTC1, "btc", "BTC", 25000000),
        event("2025-03-05 10:00", EVM, "eth", "USDT", 1500000),
        event("2025-03-20 11:00", BTC1, "btc", "BTC", -100000000, "out"),
        event("2025-03-21 12:00", TRX, "tron", "TRX", 1000000, "whale"),
        event("2025-03-22 13:00", EVM, "eth", "USDT", 1, "poison"),
    };
    while (events.size() < EVENTS_KEPT) events.push_back(event("2025-03-25 00:00", TRX, "tron", "TRX", 1));
    // own_addresses builds the own entries from the list and groups; the output must match the
    // stored expected file byte for byte.
    std::string csv = monthly_csv(own_addresses(entries, groups), events);
    EXPECT_EQ(csv, file_text(here / "monthly_expected.csv"));

    fs::remove(dir / "history.json");
    EXPECT_EQ(monthly_csv(own_addresses(entries, groups), events), HEADER);  // no history: header alone
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing.
    fs::remove_all(dir, ec);
}

// 0.5 BTC at a price of 1000000 gives a value of 500000, and the chain key btc is written as its
// display name. The total line leaves every column empty except month, settle day, the total label
// and the summed value, and still has 12 fields. No events at all means flows of 0 and 0.
TEST(MonthlyCsv, HeaderAndThePartExample) {
    EXPECT_EQ(HEADER.size(), 124u);
    EXPECT_EQ(monthly_csv_from({}, {}, {}), HEADER);
    DailyMap daily = {{"2025-03-31", {row(BTC1, "btc", "BTC", 8, 50000000, 1000000.0)}}};
    auto lines = lines_of(monthly_csv_from(daily, {{"冷", BTC1, "我的錢包", false}}, {}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "2025-03,2025-03-31,我的錢包,冷," + BTC1 + ",比特幣,BTC,0.5,1000000,500000,0,0");
    EXPECT_EQ(lines[2], "2025-03,2025-03-31,（合計）,,,,,,,500000,,");
    EXPECT_EQ(fields_of(lines[2]).size(), 12u);
}

// March settles on the 17th, its last recorded day, so only that day's rows count: BTC is
// 200000000 / 10^8 = 2 at price 1, value 2. TRX was held on the 3rd and spent on the 4th, so it
// has no March line. April's TRX is 1000000 / 10^6 = 1 at price 3, value 3.
TEST(MonthlyCsv, MonthSettlesOnItsLastRecordedDay) {
    DailyMap daily = {
        {"2025-03-03", {row(BTC1, "btc", "BTC", 8, 100000000, 1.0), row(TRX, "tron", "TRX", 6, 7000000, 3.0)}},
        {"2025-03-17", {row(BTC1, "btc", "BTC", 8, 200000000, 1.0)}},
        {"2025-04-01", {row(TRX, "tron", "TRX", 6, 1000000, 3.0)}},
    };
    std::vector<AddressEntry> own = {{"", BTC1, "G", false}, {"", TRX, "G", false}};
    std::vector<ChangeEvent> events = {event("2025-03-04 00:00", TRX, "tron", "TRX", -7000000)};
    auto lines = lines_of(monthly_csv_from(daily, own, events));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "2025-03,2025-03-17,G,," + BTC1 + ",比特幣,BTC,2,1,2,0,0");
    EXPECT_EQ(lines[2], "2025-03,2025-03-17,（合計）,,,,,,,2,,");
    // The TRX outflow of March has no line: TRX was not held on the 17th.
    EXPECT_EQ(lines[3], "2025-04,2025-04-01,G,," + TRX + ",波場 TRON,TRX,1,3,3,0,0");
}

// Flows are summed per month, address, chain and symbol. For eth USDT in May, inflow is 300 + 1
// (kind someday counts) = 301, shown at 2 decimals as 3.01. Outflow is 100 + 7 (kind out counts) =
// 107, shown as 1.07. Zero, whale and poison events are left out, and bsc's 9 goes to its own line
// as 0.09. Without a price, price and value are empty and the total is 0.
TEST(MonthlyCsv, InflowOutflowByMonthAddressChainAndSymbol) {
    DailyMap daily = {
        {"2025-05-31", {row(EVM, "eth", "USDT", 2, 1000, std::nullopt), row(EVM, "bsc", "USDT", 2, 5, std::nullopt)}},
        {"2025-06-30", {row(EVM, "eth", "USDT", 2, 1000, std::nullopt)}},
    };
    std::vector<AddressEntry> own = {{"", EVM, "G", false}};
    std::vector<ChangeEvent> events = {
        event("2025-05-01 00:00", EVM, "eth", "USDT", 300),
        event("2025-05-02 00:00", EVM, "eth", "USDT", -100),
        event("2025-05-03 00:00", EVM, "eth", "USDT", 0),
        event("2025-05-04 00:00", EVM, "eth", "USDT", 50000, "whale"),
        event("2025-05-05 00:00", EVM, "eth", "USDT", 50000, "poison"),
        event("2025-05-06 00:00", EVM, "eth", "USDT", -7, "out"),
        event("2025-05-07 00:00", EVM, "eth", "USDT", 1, "someday"),
        event("2025-05-08 00:00", EVM, "bsc", "USDT", 9),
        event("2025-05-09 00:00", EVM.substr(0, 41) + "D", "eth", "USDT", 9),  // another case: another address
        event("2025-06", EVM, "eth", "USDT", 250),
        event("2025-6", EVM, "eth", "USDT", 999999),  // too short: ignored
    };
    auto lines = lines_of(monthly_csv_from(daily, own, events));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(fields_of(lines[1]), (std::vector<std::string>{"2025-05", "2025-05-31", "G", "", EVM, "以太坊", "USDT",
                                                               "10", "", "", "3.01", "1.07"}));
    EXPECT_EQ(fields_of(lines[2])[10], "0.09");
    EXPECT_EQ(lines[3], "2025-05,2025-05-31,（合計）,,,,,,,0,,");
    // A time of just 2025-06 is long enough to count for June: 250 becomes 2.5.
    EXPECT_EQ(fields_of(lines[4])[10], "2.5");
    EXPECT_EQ(fields_of(lines[4])[11], "0");
}

// Each month holds 1 BTC at price 10. Once the events reach the cap, January, before the month of
// the oldest kept event, gets empty flow fields. February shows 0 and 0, and March an inflow of
// 100000000 / 10^8 = 1. Header plus a row and a total for each of three months makes seven lines.
TEST(MonthlyCsv, MonthsBeforeTheOldestKeptEventHaveNoKnownFlows) {
    DailyMap daily = {
        {"2025-01-31", {row(BTC1, "btc", "BTC", 8, 100000000, 10.0)}},
        {"2025-02-28", {row(BTC1, "btc", "BTC", 8, 100000000, 10.0)}},
        {"2025-03-31", {row(BTC1, "btc", "BTC", 8, 100000000, 10.0)}},
    };
    std::vector<AddressEntry> own = {{"", BTC1, "G", false}};
    // The oldest kept event may be of a kind that never counts: it still marks what is known.
    std::vector<ChangeEvent> events = {event("2025-02-15 00:00", EVM, "eth", "ETH", 1, "whale"),
                                       event("2025-03-01 00:00", BTC1, "btc", "BTC", 100000000)};
    // Below the cap nothing was dropped: months before the first event moved nothing.
    auto short_list = lines_of(monthly_csv_from(daily, own, events));
    EXPECT_EQ(short_list[1], "2025-01,2025-01-31,G,," + BTC1 + ",比特幣,BTC,1,10,10,0,0");
    EXPECT_EQ(short_list[5], "2025-03,2025-03-31,G,," + BTC1 + ",比特幣,BTC,1,10,10,1,0");
    while (events.size() < EVENTS_KEPT) events.push_back(event("2025-03-02 00:00", TRX, "tron", "TRX", 1));
    auto lines = lines_of(monthly_csv_from(daily, own, events));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "2025-01,2025-01-31,G,," + BTC1 + ",比特幣,BTC,1,10,10,,");
    EXPECT_EQ(lines[3], "2025-02,2025-02-28,G,," + BTC1 + ",比特幣,BTC,1,10,10,0,0");
    EXPECT_EQ(lines[5], "2025-03,2025-03-31,G,," + BTC1 + ",比特幣,BTC,1,10,10,1,0");
    // With no event at all nothing was ever dropped: every month moved nothing.
    auto none = lines_of(monthly_csv_from(daily, own, {}));
    EXPECT_EQ(none[1], "2025-01,2025-01-31,G,," + BTC1 + ",比特幣,BTC,1,10,10,0,0");
}

// Each label is also used as the group, so its field appears twice. Fields with a comma, double
// quote or LF are quoted, with quotes doubled; a CR alone is not quoted. A leading =, +, -, @, tab
// or CR gets an apostrophe, added before quoting as in =A1,B1; an = elsewhere is left alone.
TEST(MonthlyCsv, TextFieldsAreQuotedAndDefused) {
    struct Case {
        std::string label;
        std::string field;
    } cases[] = {
        {"冷錢包,主", "\"冷錢包,主\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\ronly", "cr\ronly"},
        {"=1+1", "'=1+1"},
        {"+886 912", "'+886 912"},
        {"-cmd", "'-cmd"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"=A1,B1", "\"'=A1,B1\""},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        DailyMap daily = {{"2025-03-31", {row(BTC1, "btc", "BTC", 8, -100000000, 1.0)}}};
        std::string csv = monthly_csv_from(daily, {{c.label, BTC1, c.label, false}}, {});
        std::string want = "2025-03,2025-03-31," + c.field + "," + c.field + "," + BTC1 + ",比特幣,BTC,-1,1,-1,0,0\r\n";
        EXPECT_NE(csv.find(want), std::string::npos) << c.label << "\n" << csv;
    }
    // An unknown chain key is written as itself, defused and quoted like any text.
    DailyMap daily = {{"2025-03-31", {row(BTC1, "sol", "SOL", 9, 1, std::nullopt), row(BTC1, "=x,y", "X", 0, 1, std::nullopt)}}};
    auto lines = lines_of(monthly_csv_from(daily, {{"", BTC1, "G", false}}, {}));
    // 1 unit at 9 decimals is 0.000000001, below the 8-decimal floor, so it reads <0.00000001, and
    // the missing price leaves price and value empty.
    EXPECT_EQ(lines[1], "2025-03,2025-03-31,G,," + BTC1 + ",sol,SOL,<0.00000001,,,0,0");
    EXPECT_EQ(lines[2], "2025-03,2025-03-31,G,," + BTC1 + ",\"'=x,y\",X,1,,,0,0");
}

// Values are rounded to whole numbers, half to even: 2.5 becomes 2 and 3.5 becomes 4. A price of
// 1e-300 is written in plain decimals, with value 0. 123456789 at 2 decimals is 1234567.89; times
// 0.1 that is 123456.789, shown as 123457.
TEST(MonthlyCsv, ValuesPricesAndTotals) {
    DailyMap daily = {{"2025-07-31",
                       {row(BTC1, "btc", "BTC", 0, 5, 0.5),          // 2.5 → 2 (half to even)
                        row(BTC1, "btc", "ETH", 0, 7, 0.5),          // 3.5 → 4
                        row(BTC1, "btc", "X", 18, 1, 1e-300),        // tiny
                        row(BTC1, "btc", "Y", 255, 12345, 1e6),      // huge decimals: value 0
                        row(BTC1, "btc", "Z", 2, 123456789, 0.1)}}};  // 1234567.89 × 0.1
    auto lines = lines_of(monthly_csv_from(daily, {{"", BTC1, "G", false}}, {}));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(fields_of(lines[1])[8], "0.5");
    EXPECT_EQ(fields_of(lines[1])[9], "2");
    EXPECT_EQ(fields_of(lines[2])[9], "4");
    EXPECT_EQ(fields_of(lines[3])[8].rfind("0.000", 0), 0u);  // no exponent form
    EXPECT_EQ(fields_of(lines[3])[9], "0");
    EXPECT_EQ(fields_of(lines[4])[7], "<0.00000001");
    EXPECT_EQ(fields_of(lines[4])[8], "1000000");
    EXPECT_EQ(fields_of(lines[4])[9], "0");
    EXPECT_EQ(fields_of(lines[5])[7], "1234567.89");
    EXPECT_EQ(fields_of(lines[5])[9], "123457");
    // 2.5 + 3.5 + 123456.789 = 123462.789
    EXPECT_EQ(lines[6], "2025-07,2025-07-31,（合計）,,,,,,,123463,,");
}

// With no own address every row is left out, but each month still gets a total of 0. With own
// entries, August holds only TRX and has just its total; September has a BTC1 line and its total,
// four lines with the header. The lower-case copy of BTC1 in group C matches nothing.
TEST(MonthlyCsv, RowsOfOtherAddressesAreLeftOut) {
    DailyMap daily = {{"2025-08-31", {row(TRX, "tron", "TRX", 6, 1000000, 3.0)}},
                      {"2025-09-30", {row(TRX, "tron", "TRX", 6, 1000000, 3.0), row(BTC1, "btc", "BTC", 8, 1, 1.0)}}};
    auto none = lines_of(monthly_csv_from(daily, {}, {}));
    ASSERT_EQ(none.size(), 3u);
    EXPECT_EQ(none[1], "2025-08,2025-08-31,（合計）,,,,,,,0,,");
    EXPECT_EQ(none[2], "2025-09,2025-09-30,（合計）,,,,,,,0,,");
    // The first own entry with the address gives group and label; comparison is exact.
    std::vector<AddressEntry> own = {{"一", BTC1, "A", false}, {"二", BTC1, "B", false},
                                     {"x", "1a1zp1ep5qgefi2dmptftl5slmv7divfna", "C", false}};
    auto lines = lines_of(monthly_csv_from(daily, own, {}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(fields_of(lines[2])[2], "A");
    EXPECT_EQ(fields_of(lines[2])[3], "一");
}
