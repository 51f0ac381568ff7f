/*
 * Checks the memory of seen transfers: lenient reading from JSON, writing back, and the cap on
 * stored keys. The state has seen keys (ids), done entries, and unsigned cursors, which are
 * written under the "bsc" member. tx_seen_note reports whether a key was already known and makes
 * it the newest. Writing puts ids oldest first and keeps at most 5000, but it never drops a key
 * noted in the current run.
 */
#include "engine/tx_seen.h"

#include <gtest/gtest.h>

#include <string>

#include "store/json_lists.h"

using nlohmann::json;

namespace {

// Builds distinct fixed-width keys in the same |-separated shape as real keys, starting with a
// chain key.
std::string key(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "eth|tx%05d|a|b|USDT", i);
    return buf;
}

}  // namespace

// Only the text elements of an array member are taken, in order. A non-array member, a missing
// member, a non-object document or null each give an empty list.
TEST(JsonStringList, TakesOnlyTextElementsOfAnArrayMember) {
    EXPECT_EQ(store::json_string_list(json::parse(R"({"ids":["a",5,null,"b",["c"]]})"), "ids"),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(store::json_string_list(json::parse(R"({"ids":"a"})"), "ids").empty());
    EXPECT_TRUE(store::json_string_list(json::parse(R"({"other":["a"]})"), "ids").empty());
    EXPECT_TRUE(store::json_string_list(json::parse(R"([["a"]])"), "ids").empty());
    EXPECT_TRUE(store::json_string_list(json(nullptr), "ids").empty());
}

// Cursors keep only integers from 0 up to the uint64 maximum, so -1, 12.5 and "100" are dropped
// while 0 and 18446744073709551615 stay. Non-text ids and done entries are skipped.
TEST(TxSeen, ReadsLenientlyAndKeepsOnlyNonNegativeIntegerCursors) {
    auto state = engine::tx_seen_from_json(json::parse(R"({
        "ids": ["k1", 7, "k2"],
        "done": ["0xa|eth", false, "0xa|bsc"],
        "bsc": {"neg": -1, "frac": 12.5, "text": "100", "zero": 0, "big": 18446744073709551615, "ok": 123}
    })"));
    EXPECT_EQ(state.ids.size(), 2u);
    EXPECT_TRUE(engine::tx_seen_contains(state, "k1"));
    EXPECT_TRUE(engine::tx_seen_contains(state, "k2"));
    EXPECT_EQ(state.done, (std::set<std::string>{"0xa|bsc", "0xa|eth"}));
    EXPECT_EQ(state.cursors, (std::map<std::string, std::uint64_t>{
                                 {"big", 18446744073709551615ull}, {"ok", 123}, {"zero", 0}}));
}

TEST(TxSeen, UnusableValuesGiveAnEmptyMemory) {
    // Each text is either not an object or has every member of the wrong type, so nothing at all
    // is read.
    for (const char* text : {R"([])", R"(["ids"])", R"("x")", R"(null)", R"({"bsc":[1],"ids":{},"done":"a"})"}) {
        auto state = engine::tx_seen_from_json(json::parse(text));
        EXPECT_TRUE(state.ids.empty()) << text;
        EXPECT_TRUE(state.done.empty()) << text;
        EXPECT_TRUE(state.cursors.empty()) << text;
    }
}

TEST(TxSeen, WritesTheThreeMembersAndReadsBackTheSame) {
    auto state = engine::new_tx_seen_state();
    // A key seen for the first time returns false. Noting b again returns true and makes it newer
    // than a.
    EXPECT_FALSE(engine::tx_seen_note(state, "b"));
    EXPECT_FALSE(engine::tx_seen_note(state, "a"));
    EXPECT_TRUE(engine::tx_seen_note(state, "b"));
    state.done.insert("0xa|pol");
    state.cursors["pol:0xa"] = 42;
    json out = engine::tx_seen_to_json(state);
    EXPECT_EQ(out, json::parse(R"({"bsc":{"pol:0xa":42},"done":["0xa|pol"],"ids":["a","b"]})"))
        << "ids are written oldest first; b was seen again after a";
    auto back = engine::tx_seen_from_json(out);
    // Writing what was read gives the same JSON, including the order of ids.
    EXPECT_EQ(engine::tx_seen_to_json(back), out);

    // An empty state still writes all three members.
    EXPECT_EQ(engine::tx_seen_to_json(engine::new_tx_seen_state()),
              json::parse(R"({"bsc":{},"done":[],"ids":[]})"));
}

// Keys start with the chain key, so dropping the greatest keys would forget whole chains at once;
// the memory forgets the keys that were seen longest ago instead.
TEST(TxSeen, CapDropsTheOldestKeysWhateverTheirText) {
    json file = {{"ids", json::array()}};
    // "xrp|..." keys are the oldest, "btc|..." the newest: byte order is the reverse of age.
    file["ids"].push_back("xrp|old1|a|b|XRP");
    file["ids"].push_back("xrp|old2|a|b|XRP");
    // 2 + 4999 gives 5001 keys, one over the cap.
    for (int i = 0; i < 4999; ++i) file["ids"].push_back("btc|" + std::to_string(i) + "|a|b|BTC");
    auto state = engine::tx_seen_from_json(file);
    ASSERT_EQ(state.ids.size(), 5001u);

    json out = engine::tx_seen_to_json(state);
    ASSERT_EQ(out["ids"].size(), 5000u);
    EXPECT_EQ(out["ids"][0], "xrp|old2|a|b|XRP") << "only the single oldest key goes";
    EXPECT_EQ(out["ids"][4999], "btc|4998|a|b|BTC");
    EXPECT_EQ(state.ids.size(), 5001u) << "the memory itself keeps every key";
}

TEST(TxSeen, KeysSeenAgainInThisRunAreKeptAsNewest) {
    json file = {{"ids", json::array()}};
    for (int i = 0; i < 5000; ++i) file["ids"].push_back(key(i));
    auto state = engine::tx_seen_from_json(file);
    // The oldest stored key turns up again in this run, and one new key arrives.
    EXPECT_TRUE(engine::tx_seen_note(state, key(0)));
    EXPECT_FALSE(engine::tx_seen_note(state, "new"));
    // 5000 read plus one new key makes 5001, so one goes. key(0) now ranks just before "new",
    // which leaves key(1) as the oldest.
    json out = engine::tx_seen_to_json(state);
    ASSERT_EQ(out["ids"].size(), 5000u);
    EXPECT_EQ(out["ids"][0], key(2)) << "key 1 was the oldest not seen again";
    EXPECT_EQ(out["ids"][4998], key(0));
    EXPECT_EQ(out["ids"][4999], "new");
}

TEST(TxSeen, NeverDropsAKeySeenInTheCurrentRunEvenBeyondTheCap) {
    json file = {{"ids", {"old-a", "old-b"}}};
    auto state = engine::tx_seen_from_json(file);
    // Together with the two keys from the file that makes 5005. Only the two read keys can go,
    // which leaves 5003, three over the cap.
    for (int i = 0; i < 5003; ++i) engine::tx_seen_note(state, key(i));
    json out = engine::tx_seen_to_json(state);
    ASSERT_EQ(out["ids"].size(), 5003u) << "all keys of this run stay, only the older ones go";
    EXPECT_EQ(out["ids"][0], key(0));
    EXPECT_EQ(out["ids"][5002], key(5002));
}
