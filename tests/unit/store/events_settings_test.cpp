/*
 * Tests the JSON files for change events, settings and the balance snapshot, going through the
 * store's save and load functions. Each test either writes raw text with the fixture helpers or
 * saves values with the store. It then checks the exact bytes on disk and the values read back.
 * Events and snapshot entries are read one element at a time, so a bad element is dropped or
 * defaulted rather than failing the whole load. Settings fall back to defaults member by member,
 * and some numbers are clamped into ranges. A file whose top level is the wrong JSON kind loads as
 * empty, or as the defaults.
 */
#include <cmath>

#include "store/events.h"
#include "store/settings.h"
#include "store/snapshot.h"
#include "store_fixture.h"

namespace {

using base::i128;
using store::ChangeEvent;
using store::Settings;
using store_test::StoreTest;

// A 22-digit value, larger than any 64-bit integer, so the round trip shows that delta keeps the
// full 128-bit value as decimal text.
base::i128 big_negative() { return *base::parse_i128("-1234567890123456789012"); }

// The expected text shows the writer's layout: keys in sorted order and a two-space indent. Delta
// is a quoted decimal string, so no precision is lost. An absent twd becomes null, and non-ASCII
// text is written as raw UTF-8.
TEST_F(StoreTest, EventsRoundTripByteForByte) {
    // Members in order: time, label, addr, chain, sym, dec, delta, twd, dust, kind, note, txid.
    // The expected text below confirms this order.
    const std::vector<ChangeEvent> list = {
        {"2024-01-02 11:04", "卡A", "0xabc", "eth", "USDT", 6, -1500000, std::nullopt, false, "", "", ""},
        {"2024-01-02 11:05", "", "r1", "xrp", "XRP", 6, big_negative(), 12.5, true, "poison", "零元轉帳", "0xabc"},
    };
    ASSERT_TRUE(store::save_events(list).ok());
    const std::string want =
        "[\n"
        "  {\n"
        "    \"addr\": \"0xabc\",\n"
        "    \"chain\": \"eth\",\n"
        "    \"dec\": 6,\n"
        "    \"delta\": \"-1500000\",\n"
        "    \"dust\": false,\n"
        "    \"kind\": \"\",\n"
        "    \"label\": \"卡A\",\n"
        "    \"note\": \"\",\n"
        "    \"sym\": \"USDT\",\n"
        "    \"time\": \"2024-01-02 11:04\",\n"
        "    \"twd\": null,\n"
        "    \"txid\": \"\"\n"
        "  },\n"
        "  {\n"
        "    \"addr\": \"r1\",\n"
        "    \"chain\": \"xrp\",\n"
        "    \"dec\": 6,\n"
        "    \"delta\": \"-1234567890123456789012\",\n"
        "    \"dust\": true,\n"
        "    \"kind\": \"poison\",\n"
        "    \"label\": \"\",\n"
        "    \"note\": \"零元轉帳\",\n"
        "    \"sym\": \"XRP\",\n"
        "    \"time\": \"2024-01-02 11:05\",\n"
        "    \"twd\": 12.5,\n"
        "    \"txid\": \"0xabc\"\n"
        "  }\n"
        "]";
    EXPECT_EQ(read_raw("events.json"), want);
    EXPECT_EQ(store::load_events(), list);
    // Saving what was just loaded must give the same bytes again, so a load/save cycle never
    // drifts.
    ASSERT_TRUE(store::save_events(store::load_events()).ok());
    EXPECT_EQ(read_raw("events.json"), want);

    // Extreme amounts survive too.
    const std::vector<ChangeEvent> edges = {
        {"t", "", "a", "btc", "BTC", 8, base::I128_MIN, INFINITY, false, "", "", ""},
        {"t", "", "a", "btc", "BTC", 8, base::I128_MAX, std::nullopt, false, "", "", ""}};
    // I128_MIN and I128_MAX show that the decimal text covers the whole signed 128-bit range. This
    // includes the minimum, whose magnitude has no positive counterpart.
    ASSERT_TRUE(store::save_events(edges).ok());
    auto back = store::load_events();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0].delta == base::I128_MIN);
    EXPECT_FALSE(back[0].twd);  // infinity is written as null
    EXPECT_TRUE(back[1].delta == base::I128_MAX);
}

// Only four of the fifteen elements survive. A bad or missing required member (time, sym, dec,
// delta), a non-object element, a numeric delta, an exponent, too many digits, a negative,
// fractional or over-32-bit dec, or a bare or doubled sign each drops its element.
TEST_F(StoreTest, EventElementsAreReadLeniently) {
    // Each element differs from a good one in one member; the comment says what happens.
    write_raw("events.json", R"([
        {"time": "t", "addr": "a", "chain": "abc", "sym": "S", "dec": 6, "delta": "+5"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": 5},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": "1e3"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": "1234567890123456789012345678901234567890"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": -1, "delta": "1"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 18.0, "delta": "1"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 4294967296, "delta": "1"},
        {"addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": "1"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": 1, "dec": 6, "delta": "1"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": "+"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": "+-5"},
        "not an object",
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": "-7",
         "twd": null, "dust": 1, "label": 5, "kind": null, "note": [], "txid": {}},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": "-7", "twd": "3"},
        {"time": "t", "addr": "a", "chain": "eth", "sym": "S", "dec": 6, "delta": "0", "twd": 3,
         "dust": true, "label": "L", "kind": "out", "note": "N", "txid": "X"}
    ])");
    auto got = store::load_events();
    ASSERT_EQ(got.size(), 4u);
    // An unknown chain name is kept as written, and a leading plus in delta is accepted and
    // dropped.
    EXPECT_EQ(got[0], (ChangeEvent{"t", "", "a", "abc", "S", 6, 5, std::nullopt, false, "", "", ""}));
    // Optional members of the wrong type (dust 1, label 5, kind null, note [], txid {}) fall back
    // to their defaults. They do not cost the element.
    EXPECT_EQ(got[1], (ChangeEvent{"t", "", "a", "eth", "S", 6, -7, std::nullopt, false, "", "", ""}));
    // A twd given as a string is ignored rather than converted, so it reads as no value.
    EXPECT_EQ(got[2], (ChangeEvent{"t", "", "a", "eth", "S", 6, -7, std::nullopt, false, "", "", ""}));
    EXPECT_EQ(got[3], (ChangeEvent{"t", "L", "a", "eth", "S", 6, 0, 3.0, true, "out", "N", "X"}));

    // A top-level object instead of an array yields no events.
    write_raw("events.json", "{}");
    EXPECT_TRUE(store::load_events().empty());
}

TEST_F(StoreTest, SettingsDefaultsWhenFileIsMissingOrNotAnObject) {
    const Settings defaults;
    EXPECT_EQ(defaults.dust_twd, 30.0);
    EXPECT_EQ(defaults.watch_last, 0);
    EXPECT_EQ(defaults.minutes, 30u);
    EXPECT_EQ(defaults.watch_minutes, 60u);
    EXPECT_TRUE(defaults.auto_query && defaults.notify && defaults.tray && defaults.scan);
    EXPECT_FALSE(defaults.show_zero || defaults.dust_alert || defaults.cold_alert);

    // With no settings file at all, loading gives the defaults.
    EXPECT_EQ(store::load_settings(), defaults);
    // An array, an empty object, a string and unparsable text all give the defaults. The empty
    // object does so because no member is there to override anything.
    for (const char* text : {"[]", "{}", "\"x\"", "{broken"}) {
        write_raw("settings.json", text);
        EXPECT_EQ(store::load_settings(), defaults) << text;
    }
}

TEST_F(StoreTest, SettingsMembersAreReadOneByOneWithClamps) {
    // Each case pairs a settings text with a check on what loads from it. Captureless lambdas
    // convert to the plain function pointer.
    struct Case {
        const char* json;
        void (*check)(const Settings&);
    };
    // minutes is clamped to 5..1440 only when it is a non-negative integer. 2 becomes 5, and both
    // 5000 and 99999999999 become 1440. 45.5, -10 and "45" are ignored and keep the default 30. So
    // a negative is treated as unreadable, not clamped up.
    const std::vector<Case> cases = {
        {R"({"minutes": 2})", [](const Settings& s) { EXPECT_EQ(s.minutes, 5u); }},
        {R"({"minutes": 5000})", [](const Settings& s) { EXPECT_EQ(s.minutes, 1440u); }},
        {R"({"minutes": 45})", [](const Settings& s) { EXPECT_EQ(s.minutes, 45u); }},
        {R"({"minutes": 45.5})", [](const Settings& s) { EXPECT_EQ(s.minutes, 30u); }},
        {R"({"minutes": -10})", [](const Settings& s) { EXPECT_EQ(s.minutes, 30u); }},
        {R"({"minutes": "45"})", [](const Settings& s) { EXPECT_EQ(s.minutes, 30u); }},
        {R"({"minutes": 99999999999})", [](const Settings& s) { EXPECT_EQ(s.minutes, 1440u); }},
        {R"({"watch_minutes": 0})", [](const Settings& s) { EXPECT_EQ(s.watch_minutes, 5u); }},
        {R"({"watch_minutes": "x"})", [](const Settings& s) { EXPECT_EQ(s.watch_minutes, 60u); }},
        {R"({"dust_twd": -1})", [](const Settings& s) { EXPECT_EQ(s.dust_twd, 0.0); }},
        {R"({"dust_twd": 1e9})", [](const Settings& s) { EXPECT_EQ(s.dust_twd, 100000.0); }},
        {R"({"dust_twd": 50})", [](const Settings& s) { EXPECT_EQ(s.dust_twd, 50.0); }},
        {R"({"dust_twd": "50"})", [](const Settings& s) { EXPECT_EQ(s.dust_twd, 30.0); }},
        {R"({"watch_last": 1.5})", [](const Settings& s) { EXPECT_EQ(s.watch_last, 0); }},
        {R"({"watch_last": -5})", [](const Settings& s) { EXPECT_EQ(s.watch_last, -5); }},
        {R"({"watch_last": 1700000000})", [](const Settings& s) { EXPECT_EQ(s.watch_last, 1700000000); }},
        {R"({"watch_last": 9223372036854775808})", [](const Settings& s) { EXPECT_EQ(s.watch_last, 0); }},
        {R"({"auto": "false"})", [](const Settings& s) { EXPECT_TRUE(s.auto_query); }},
        {R"({"auto": 0})", [](const Settings& s) { EXPECT_TRUE(s.auto_query); }},
        {R"({"auto": false, "notify": false, "cold_alert": true, "scan": null})",
         [](const Settings& s) {
             EXPECT_FALSE(s.auto_query);
             EXPECT_FALSE(s.notify);
             EXPECT_TRUE(s.cold_alert);
             EXPECT_TRUE(s.scan);
             EXPECT_EQ(s.minutes, 30u);  // the others keep their defaults
         }},
    };
    // Each case replaces the whole file, so no member carries over from an earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        write_raw("settings.json", c.json);
        c.check(store::load_settings());
    }
}

// The writer sorts keys alphabetically. dust_twd keeps a decimal point even when whole (30.0),
// while the counts are written as plain integers.
TEST_F(StoreTest, SettingsRoundTripByteForByte) {
    ASSERT_TRUE(store::save_settings(Settings{}).ok());
    const std::string want =
        "{\n"
        "  \"auto\": true,\n"
        "  \"cold_alert\": false,\n"
        "  \"dust_alert\": false,\n"
        "  \"dust_twd\": 30.0,\n"
        "  \"minutes\": 30,\n"
        "  \"notify\": true,\n"
        "  \"scan\": true,\n"
        "  \"show_zero\": false,\n"
        "  \"tray\": true,\n"
        "  \"watch_last\": 0,\n"
        "  \"watch_minutes\": 60\n"
        "}";
    EXPECT_EQ(read_raw("settings.json"), want);
    EXPECT_EQ(store::load_settings(), Settings{});

    // Every member is moved off its default, so any member the writer or reader skipped would show
    // up in the comparison.
    Settings s;
    s.dust_twd = 12.25;
    s.watch_last = -5;
    s.minutes = 7;
    s.watch_minutes = 1440;
    s.auto_query = false;
    s.show_zero = true;
    s.dust_alert = true;
    s.notify = false;
    s.tray = false;
    s.cold_alert = true;
    s.scan = false;
    ASSERT_TRUE(store::save_settings(s).ok());
    EXPECT_EQ(store::load_settings(), s);

    // Values are written as held, without clamping.
    s.minutes = 1;
    // NaN has no JSON number, so it is written as null. minutes 1 is written as-is even though
    // reading it would clamp it to 5.
    s.dust_twd = NAN;
    ASSERT_TRUE(store::save_settings(s).ok());
    auto text = read_raw("settings.json");
    EXPECT_NE(text->find("\"minutes\": 1,"), std::string::npos);
    EXPECT_NE(text->find("\"dust_twd\": null,"), std::string::npos);
}

// Snapshot keys are address|chain|symbol. The loader keeps each raw JSON value, even unusable
// ones, so saving rewrites them unchanged.
TEST_F(StoreTest, SnapshotKeepsUnusableValuesAndReadsOnlyGoodAmounts) {
    write_raw("snapshot.json", R"({"b|btc|BTC": 5, "a|btc|BTC": "abc", "c|eth|ETH": "-12", "d|eth|ETH": "+3", "e|x|Y": ""})");
    auto snap = store::load_snapshot();
    ASSERT_EQ(snap.size(), 5u);
    // snapshot_amount gives a value only for a string that parses as a signed decimal. The number
    // 5, "abc", the empty string and an absent key give none.
    EXPECT_FALSE(store::snapshot_amount(snap, "b|btc|BTC"));
    EXPECT_FALSE(store::snapshot_amount(snap, "a|btc|BTC"));
    EXPECT_FALSE(store::snapshot_amount(snap, "e|x|Y"));
    EXPECT_FALSE(store::snapshot_amount(snap, "missing"));
    EXPECT_TRUE(store::snapshot_amount(snap, "c|eth|ETH") == base::i128(-12));
    // A leading plus is accepted here as in event deltas, so "+3" reads as 3.
    EXPECT_TRUE(store::snapshot_amount(snap, "d|eth|ETH") == base::i128(3));
    EXPECT_EQ(store::snapshot_key("0xA", "eth", "USDT"), "0xA|eth|USDT");

    // On write the keys are sorted (a before b, though b came first in the file). Values stay as
    // read, "+3" included.
    ASSERT_TRUE(store::save_snapshot(snap).ok());
    EXPECT_EQ(read_raw("snapshot.json"),
              "{\n"
              "  \"a|btc|BTC\": \"abc\",\n"
              "  \"b|btc|BTC\": 5,\n"
              "  \"c|eth|ETH\": \"-12\",\n"
              "  \"d|eth|ETH\": \"+3\",\n"
              "  \"e|x|Y\": \"\"\n"
              "}");

    // An array, a bare string and unparsable text all load as an empty snapshot.
    for (const char* text : {"[1, 2]", "\"x\"", "nope"}) {
        write_raw("snapshot.json", text);
        EXPECT_TRUE(store::load_snapshot().empty()) << text;
    }
    // An empty snapshot is written as "{}" with no line breaks.
    ASSERT_TRUE(store::save_snapshot({}).ok());
    EXPECT_EQ(read_raw("snapshot.json"), "{}");
}

}  // namespace
