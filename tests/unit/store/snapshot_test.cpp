// The snapshot in memory against an ordinary ordered map, and the snapshot file read the quick way
// against the document.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/json_file.h"
#include "store/snapshot.h"
#include "store_fixture.h"

namespace {

using nlohmann::json;
using store_test::StoreTest;

// Walks the snapshot in its own iteration order and turns each key through str() and each value
// through text() into plain string pairs, so it can be compared with a std::map or with a
// document's members.
std::vector<std::pair<std::string, std::string>> entries_of(const store::Snapshot& s) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, value] : s) out.emplace_back(key.str(), value.text());
    return out;
}

// A std::map iterates its keys in ascending byte order, so these pairs are the reference order the
// snapshot's walk must match.
std::vector<std::pair<std::string, std::string>> entries_of(const std::map<std::string, std::string>& m) {
    return {m.begin(), m.end()};
}

// Keys whose parts before the first '|' begin alike, keys without a '|', empty parts and bytes
// on either side of '|': the snapshot keeps them in the order a map of whole keys does.
TEST(SnapshotMap, KeepsTheOrderAndLookUpsOfAMapOfWholeKeys) {
    // The keys share parts before the first '|' ("a|", "a|b", "a|b|c"), lack a '|' ("ab", "0xA"),
    // have empty parts ("", "||"), or put '{' (just below '|') and '\x7f' (just above it) next to
    // the bar, so ordering by whole key must interleave them exactly.
    const std::vector<std::string> keys = {"",      "|",       "||",   "a",   "a|",       "a|b",   "a|b|c", "a|c",
                                           "ab",    "ab|",     "ab|a", "a{|", "a{",       "a\x7f|x", "b|eth|ETH",
                                           "b|eth", "b|eth|E", "b|",   "|x",  "0xA|eth|USDT", "0xA|bsc|USDT",
                                           "0xAB|eth|ETH", "0xA"};
    // A fixed seed makes all 3000 steps repeat the same way on every run, so a failing key can be
    // reproduced.
    std::mt19937 random(46);
    store::Snapshot snapshot;
    std::map<std::string, std::string> model;
    for (int step = 0; step < 3000; ++step) {
        const std::string& key = keys[random() % keys.size()];
        // Of the five choices, two write, one erases, one removes a prefix and one looks up, so
        // writes outweigh removals and both containers stay populated.
        switch (random() % 5) {
            case 0:
            case 1: {
                const std::string value = std::to_string(step);
                // Assignment through operator[] both inserts a new key and overwrites an old one;
                // the step number makes each write's value differ from earlier ones.
                snapshot[key] = value;
                model[key] = value;
                break;
            }
            case 2:
                // The map's erase returns 0 or 1, and the snapshot must return the same count,
                // including for keys that are absent.
                EXPECT_EQ(snapshot.erase(key), model.erase(key)) << key;
                break;
            case 3: {
                // Every key beginning with a prefix, taken away while walking, as a removed address's are.
                // Or moved out whole, to be freed elsewhere.
                const std::string prefix = key.substr(0, key.find('|') + 1);
                std::map<std::string, std::string> gone;
                // Starts at the first key not below the prefix and erases while keys still begin
                // with it; erase returns the next iterator, so the loop never touches a removed
                // node.
                for (auto it = model.lower_bound(prefix); it != model.end() && it->first.starts_with(prefix);) {
                    gone.insert(*it);
                    it = model.erase(it);
                }
                // Odd steps use erase_prefix and even steps use move_prefix_to, so both run over
                // the same random history.
                if (step % 2) {
                    EXPECT_EQ(snapshot.erase_prefix(prefix), gone.size()) << prefix;
                    break;
                }
                store::Snapshot out;
                // The moved entries must all land in out with their values; the snapshot's own
                // loss of them is checked by the size comparison after the switch.
                EXPECT_EQ(snapshot.move_prefix_to(prefix, out), gone.size()) << prefix;
                ASSERT_EQ(out.size(), gone.size());
                for (const auto& [k, v] : gone) {
                    auto found = out.find(k);
                    ASSERT_NE(found, out.end()) << k;
                    EXPECT_EQ((*found).second, v);
                }
                break;
            }
            default: {
                auto found = snapshot.find(key);
                // A miss in the snapshot must coincide with absence from the model, and a hit must
                // carry the model's value.
                ASSERT_EQ(found == snapshot.end(), !model.contains(key)) << key;
                if (found != snapshot.end()) {
                    EXPECT_EQ((*found).second, model.at(key));
                }
            }
        }
        // After every step the sizes must agree, and lower_bound must agree for each probe,
        // whether the probe is stored or not; absent probes test ordering between the stored keys.
        ASSERT_EQ(snapshot.size(), model.size());
        for (const std::string& probe : keys) {
            auto a = snapshot.lower_bound(probe);
            auto b = model.lower_bound(probe);
            ASSERT_EQ(a == snapshot.end(), b == model.end()) << probe;
            if (b != model.end()) {
                ASSERT_EQ((*a).first, b->first) << probe;
            }
        }
    }
    // A final full walk compares order and contents at once.
    EXPECT_EQ(entries_of(snapshot), entries_of(model));
    // The copy must compare equal to the original, and at() on a missing key must throw
    // std::out_of_range as std::map::at does.
    const store::Snapshot copy = snapshot;
    EXPECT_EQ(copy, snapshot);
    EXPECT_THROW((void)copy.at("no such key"), std::out_of_range);
}

// The snapshot file, read the quick way where it can be and as a document where it cannot, holds
// what the document holds, in its order, puts aside what the document reader puts aside, and is
// written back byte for byte as the document would be.
TEST_F(StoreTest, SnapshotReadsAndWritesAsTheDocument) {
    // 5000 members with keys i % 97 + "x|eth|T" + i, so leading parts repeat out of order; for
    // example i = 100 gives "3x|eth|T100" with the value "791900".
    std::string many = "{";
    for (int i = 0; i < 5000; ++i) many += (i ? ",\n  \"" : "\"") + std::to_string(i % 97) + "x|eth|T" + std::to_string(i) + "\": \"" + std::to_string(i * 7919) + "\"";
    many += "}";
    // The files cover valid objects, a duplicate key, non-text and nested values, escapes,
    // non-ASCII text, a long file, and many malformed inputs that neither reader may accept.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"plain", R"({"b|eth|ETH":"0","a|btc|BTC":"5","":""})"},
        {"blanks everywhere", "\xEF\xBB\xBF \r\n\t{ \"a|btc|BTC\" :\t\"5\" ,\n\"b\" : \"\" } \n"},
        {"empty", "{}"},
        {"empty with blanks", " { \n } "},
        {"a key twice", R"({"a|x|Y":"1","b|x|Y":"2","a|x|Y":"3"})"},
        {"a number after plain members", R"({"a|x|Y":"1","b|x|Y":7,"c|x|Y":"3"})"},
        {"nested value", R"({"a|x|Y":"1","o":{"k":[1,{"z":null}]},"p":[]})"},
        {"escapes", R"({"a|x|Y":"1","e\"|x|Y":"\\\u00e9","t":"a\tb"})"},
        {"beyond ASCII", R"({"a|x|Y":"1","é|x|Y":"元","emoji":"😀"})"},
        {"long", many},
        {"a NUL byte after the object", std::string("{\"a\":\"1\"}\0", 10)},
        {"a NUL byte in a string", std::string("{\"a\":\"1\0\"}", 10)},
        {"a control character", "{\"a\":\"1\x01\"}"},
        {"bad UTF-8", "{\"a\":\"\xff\"}"},
        {"cut off", R"({"a":"1","b":)"},
        {"cut off in a key", R"({"a":"1","b)"},
        {"text after", R"({"a":"1"} x)"},
        {"a trailing comma", R"({"a":"1",})"},
        {"no colon", R"({"a" "1"})"},
        {"an array", R"(["a","1"])"},
        {"a text", R"("a")"},
        {"nothing", ""},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        // Emptying the data folder before each read keeps an aside file left by the document read
        // from being mistaken for one left by the snapshot read.
        SetUp();
        write_raw("snapshot.json", bytes);
        const std::optional<json> document = store::read_json("snapshot.json");
        const std::optional<std::string> aside_document = read_raw("snapshot.json.unreadable");
        SetUp();
        write_raw("snapshot.json", bytes);
        const std::optional<store::Snapshot> snapshot = store::read_snapshot_file();
        // Both readers must set aside the same bytes under the same name, or neither may leave
        // such a file.
        EXPECT_EQ(read_raw("snapshot.json.unreadable"), aside_document);
        // Whenever the document reader fails or yields something other than an object, the
        // snapshot reader must yield nothing as well.
        if (!document || !document->is_object()) {
            EXPECT_FALSE(snapshot);
            continue;
        }
        ASSERT_TRUE(snapshot);
        std::vector<std::pair<std::string, std::string>> expected;
        // Text values are compared unwrapped and every other value as its dump() text, in the
        // order that items() gives.
        for (const auto& [key, value] : document->items())
            expected.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
        EXPECT_EQ(entries_of(*snapshot), expected);
        // The saved snapshot file must match, byte for byte, json_text of the document read from
        // the same input.
        ASSERT_TRUE(store::save_snapshot(*snapshot).ok());
        EXPECT_EQ(read_raw("snapshot.json"), store::json_text(*document));
    }
}

}  // namespace
