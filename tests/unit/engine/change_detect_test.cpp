/*
 * Tests engine::detect_balance_change, which compares a holding's new raw total (amount plus
 * pending) with the text kept in a snapshot under address|chain|symbol. It writes the new total
 * back and may return a change event. The file also tests engine::notification_summary, which
 * turns a list of such events into a title, an urgency flag and a body. The table fixes which
 * inputs yield an event, and what kind, note, TWD value and dust flag it carries. The smaller
 * tests cover negative and clamped totals, the exact key form and notes without a label.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/change_detect.h"
#include "engine/texts.h"

using chains::Chain;
using chains::Holding;
using base::i128;
using nlohmann::json;

namespace {

const std::string kAddr = "0xF977814e90dA44bFA03b6295A0616a897441aceC";

// One table row: the snapshot member before the call, the new amount and pending raw values, the
// price per whole token, the cold and watch flags, the dust and big TWD thresholds, and then what
// the event must hold.
struct Case {
    const char* name;
    json old;  // snapshot member before the call; null: none
    base::i128 amount, pending;
    std::optional<double> price;
    bool cold, watch;
    // Every row passes both thresholds explicitly; only one row sets big to 0.
    double dust = 30, big = 1000000;
    // Expected
    bool event;
    const char* kind = "";
    const char* note = "";
    std::optional<double> twd = std::nullopt;
    bool dust_flag = false;
};

TEST(DetectBalanceChange, Table) {
    // Worked values: 2,000,000 raw is 2 USDT, or 64 TWD at a price of 32. 156,250 raw gives 5 TWD,
    // below the dust threshold of 30, while 937,500 gives exactly 30 and is not dust.
    // 31,250,000,000 raw gives exactly 1,000,000, enough for a watch event, while 31,249,968,750
    // gives 999,999, too little. No old member, a JSON number or an unparsable text gives no
    // event, and "+100" reads as 100.
    const std::string cold_note(engine::COLD_OUT_NOTE);
    // Holding: USDT with 6 decimals, so 1,000,000 raw = 1 USDT.
    const Case cases[] = {
        {"first sighting is silent", nullptr, 100, 0, 30.0, false, false, 30, 1e6, false},
        {"old member a number", 100, 50, 0, 30.0, false, false, 30, 1e6, false},
        {"old member unreadable", "abc", 50, 0, 30.0, true, false, 30, 1e6, false},
        {"unchanged", "100", 100, 0, 30.0, true, false, 30, 1e6, false},
        {"unchanged with plus", "+100", 60, 40, 30.0, true, false, 30, 1e6, false},
        {"own incoming", "0", 2000000, 0, 32.0, false, false, 30, 1e6, true, "", "", 64.0, false},
        {"own incoming unpriced", "0", 5, 0, std::nullopt, false, false, 30, 1e6, true, "", "", std::nullopt, false},
        {"own outgoing not cold", "2000000", 1000000, 0, 32.0, false, false, 30, 1e6, true, "", "", -32.0, false},
        {"cold outflow unpriced", "100", 40, 0, std::nullopt, true, false, 30, 1e6, true, "out", cold_note.c_str(),
         std::nullopt, false},
        {"cold outflow through pending", "100", 100, -1, 30.0, true, false, 30, 1e6, true, "out", cold_note.c_str(),
         -0.00003, false},
        {"cold inflow is ordinary", "100", 200, 0, std::nullopt, true, false, 30, 1e6, true, "", "", std::nullopt, false},
        {"dust below threshold", "0", 156250, 0, 32.0, false, false, 30, 1e6, true, "", "", 5.0, true},
        {"dust exactly threshold is not dust", "0", 937500, 0, 32.0, false, false, 30, 1e6, true, "", "", 30.0, false},
        {"dust needs a price", "0", 1, 0, std::nullopt, false, false, 30, 1e6, true, "", "", std::nullopt, false},
        {"outgoing small is not dust", "1000", 0, 0, 32.0, false, false, 30, 1e6, true, "", "", -0.032, false},
        {"cold dust incoming", "0", 1, 0, 32.0, true, false, 30, 1e6, true, "", "", 0.000032, true},
        {"watch large out", "31250000000", 0, 0, 32.0, false, true, 30, 1e6, true, "whale", "觀察地址「大戶」大額轉出",
         -1000000.0, false},
        {"watch large in", "0", 31250000000, 0, 32.0, true, true, 30, 1e6, true, "whale", "觀察地址「大戶」大額轉入",
         1000000.0, false},
        {"watch below threshold", "0", 31249968750, 0, 32.0, false, true, 30, 1e6, false},
        {"watch unpriced", "0", 999999999999, 0, std::nullopt, true, true, 30, 1e6, false},
        {"watch cold outflow below threshold", "100", 0, 0, 32.0, true, true, 30, 1e6, false},
        {"watch tiny incoming is no dust", "0", 1, 0, 32.0, false, true, 30, 0, true, "whale", "觀察地址「大戶」大額轉入",
         0.000032, false},
    };
    // Pending counts toward the total: 100 plus -1 is 99, a delta of -1 raw, which is -0.00003 TWD
    // at 30. Dust is flagged only on incoming change. A watched address never gets the cold "out"
    // kind and needs a price. With big at 0, even a 1-raw receipt is a whale event without the
    // dust flag.
    for (const auto& c : cases) {
        store::Snapshot snap;
        const std::string key = kAddr + "|bsc|USDT";
        // Leaving the member out models a first sighting. The unrelated entry checks that the call
        // touches only its own key.
        if (!c.old.is_null()) snap[key] = c.old;
        snap["other|eth|ETH"] = "7";
        const Holding h{"USDT", c.amount, c.pending, 6};
        auto e = engine::detect_balance_change(snap, kAddr, c.watch ? "大戶" : "我的", c.cold, Chain::Bsc, h, c.price,
                                               c.dust, c.watch, c.big);
        // The snapshot always moves on to the new balance, event or not; nothing else changes.
        EXPECT_EQ(snap[key], base::i128_to_string(c.amount + c.pending)) << c.name;
        EXPECT_EQ(snap["other|eth|ETH"], "7");
        EXPECT_EQ(snap.size(), 2u);
        ASSERT_EQ(e.has_value(), c.event) << c.name;
        if (!e) continue;
        EXPECT_EQ(e->kind, c.kind) << c.name;
        EXPECT_EQ(e->note, c.note) << c.name;
        ASSERT_EQ(e->twd.has_value(), c.twd.has_value()) << c.name;
        // The tolerance is relative, with an absolute floor of 1e-9, so it absorbs floating
        // rounding in the TWD value.
        if (c.twd) EXPECT_NEAR(*e->twd, *c.twd, 1e-9 * std::max(1.0, std::abs(*c.twd))) << c.name;
        EXPECT_EQ(e->dust, c.dust_flag) << c.name;
        EXPECT_EQ(e->addr, kAddr);
        EXPECT_EQ(e->chain, "bsc");
        EXPECT_EQ(e->sym, "USDT");
        EXPECT_EQ(e->dec, 6u);
        EXPECT_EQ(e->txid, "");
        EXPECT_EQ(e->label, c.watch ? "大戶" : "我的");
        // The time is formatted to the minute; its value varies between runs, so only its shape is
        // checked.
        EXPECT_TRUE(std::regex_match(e->time, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)"))) << e->time;
    }
}

TEST(DetectBalanceChange, DeltaAndSnapshotText) {
    // -20 plus pending 3 is -17; from -5 that is a delta of -12, and the snapshot keeps the signed
    // total as text.
    store::Snapshot snap{{"a|btc|BTC", "-5"}};
    auto e = engine::detect_balance_change(snap, "a", "", false, Chain::Btc, Holding{"BTC", -20, 3, 8}, std::nullopt,
                                           30, false, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->delta, -12);
    EXPECT_EQ(snap["a|btc|BTC"], "-17");

    // The key is the address exactly as passed.
    engine::detect_balance_change(snap, " a", "", false, Chain::Btc, Holding{"BTC", 1, 0, 8}, std::nullopt, 30, false, 0);
    EXPECT_EQ(snap[" a|btc|BTC"], "1");

    // Sums beyond the 128-bit range clamp instead of flipping sign.
    store::Snapshot big{{"a|eth|ETH", base::i128_to_string(base::I128_MIN)}};
    // I128_MAX plus 5 clamps to I128_MAX, and the delta from I128_MIN also stays positive. A
    // rising balance on a cold address keeps the empty kind.
    e = engine::detect_balance_change(big, "a", "", true, Chain::Eth, Holding{"ETH", base::I128_MAX, 5, 18},
                                      std::nullopt, 30, false, 0);
    ASSERT_TRUE(e);
    EXPECT_GT(e->delta, 0);
    EXPECT_EQ(e->kind, "");
    EXPECT_EQ(big["a|eth|ETH"], base::i128_to_string(base::I128_MAX));
}

TEST(DetectBalanceChange, WatchNoteWithoutLabel) {
    store::Snapshot snap{{"w|eth|ETH", "0"}};
    // 1e18 raw at 18 decimals is 1 ETH, which is 2,000,000 TWD at this price and over the big
    // threshold. With an empty label, the note drops the quoted name.
    auto e = engine::detect_balance_change(snap, "w", "", false, Chain::Eth,
                                           Holding{"ETH", base::i128(1000000000000000000), 0, 18}, 2000000.0, 30, true, 1e6);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->note, "觀察地址大額轉入");
    snap["w|eth|ETH"] = "1000000000000000000";
    e = engine::detect_balance_change(snap, "w", "", false, Chain::Eth, Holding{"ETH", 0, 0, 18}, 2000000.0, 30, true, 1e6);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->note, "觀察地址大額轉出");
}

store::ChangeEvent ev(const char* kind, bool dust = false, const char* label = "L") {
    store::ChangeEvent e;
    e.time = "2026-01-02 03:04";
    e.label = label;
    e.addr = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
    e.chain = "btc";
    e.sym = "BTC";
    e.dec = 8;
    e.delta = 150000000;
    e.kind = kind;
    e.dust = dust;
    return e;
}

// The rows show a precedence. Any "out" event wins and is urgent. Otherwise any poison or dust
// event gives the suspicious title counting all events, and it is urgent. A list made only of
// whale events gives the watch title, not urgent. Any other mix, including unknown or differently
// cased kinds, counts as ordinary change.
TEST(NotificationSummary, TitlesAndUrgency) {
    const struct {
        const char* name;
        std::vector<store::ChangeEvent> events;
        const char* title;
        bool urgent;
    } cases[] = {
        {"whale and ordinary", {ev("whale"), ev("")}, "餘額有變動（2 筆）", false},
        {"whales only", {ev("whale"), ev("whale"), ev("whale")}, "👁 觀察地址大額變動（3 筆）", false},
        {"one ordinary", {ev("")}, "餘額有變動（1 筆）", false},
        {"dust", {ev(""), ev("", true)}, "⚠ 可疑交易／地址投毒（共 2 筆）", true},
        {"poison among whales", {ev("whale"), ev("poison")}, "⚠ 可疑交易／地址投毒（共 2 筆）", true},
        {"cold outflow wins", {ev("poison"), ev("out"), ev("", true)}, "🚨 冷錢包有錢轉出！", true},
        {"unknown kind counts as change", {ev("whale"), ev("odd")}, "餘額有變動（2 筆）", false},
        {"kinds are exact", {ev("OUT")}, "餘額有變動（1 筆）", false},
    };
    for (const auto& c : cases) {
        auto s = engine::notification_summary(c.events);
        EXPECT_EQ(s.title, c.title) << c.name;
        EXPECT_EQ(s.urgent, c.urgent) << c.name;
    }
}

TEST(NotificationSummary, BodyHoldsThreeLinesAndTheRest) {
    std::vector<store::ChangeEvent> events = {ev("", false, "a"), ev("", false, "b")};
    auto two = engine::notification_summary(events);
    EXPECT_EQ(two.body, engine::event_line(events[0]) + "\n" + engine::event_line(events[1]));

    // The body lists only the first three event lines. Five events add a last line for the two
    // left over; exactly three events add no such line.
    for (const char* l : {"c", "d", "e"}) events.push_back(ev("", false, l));
    auto five = engine::notification_summary(events);
    EXPECT_EQ(five.title, "餘額有變動（5 筆）");
    EXPECT_EQ(five.body, engine::event_line(events[0]) + "\n" + engine::event_line(events[1]) + "\n" +
                             engine::event_line(events[2]) + "\n…還有 2 筆");

    events.pop_back();
    events.pop_back();
    auto three = engine::notification_summary(events);
    EXPECT_EQ(three.body.find("還有"), std::string::npos);
}

}  // namespace
