/*
 * These tests exercise the address list and group files through the StoreTest fixture, which reads
 * and writes raw files in the store folder. Saving is checked byte for byte against
 * nlohmann::json's layout: sorted keys and two-space indents. Loading is lenient: bad elements are
 * dropped and bad fields fall back to defaults. The later tests cover group bookkeeping: adding
 * missing groups, watch thresholds and own addresses.
 */
#include <cmath>

#include "store/addresses.h"
#include "store/json_file.h"
#include "store_fixture.h"

namespace {

using store::AddressEntry;
using store::Group;
using store_test::StoreTest;

// An empty address and a label with spaces are saved as they are; only loading trims group names.
TEST_F(StoreTest, AddressesRoundTripByteForByte) {
    const std::vector<AddressEntry> list = {
        {" x ", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "冷錢包", true},
        {"", "", "我的錢包", false},
    };
    ASSERT_TRUE(store::save_addresses(list).ok());
    const std::string want =
        "[\n"
        "  {\n"
        "    \"addr\": \"bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq\",\n"
        "    \"cold\": true,\n"
        "    \"group\": \"冷錢包\",\n"
        "    \"label\": \" x \"\n"
        "  },\n"
        "  {\n"
        "    \"addr\": \"\",\n"
        "    \"cold\": false,\n"
        "    \"group\": \"我的錢包\",\n"
        "    \"label\": \"\"\n"
        "  }\n"
        "]";
    // Keys appear in alphabetical order, with no newline after the closing bracket.
    EXPECT_EQ(read_raw("addresses.json"), want);
    EXPECT_EQ(store::load_addresses(), list);
    // Saving a loaded list again must give the same bytes, so a load-save cycle never rewrites the
    // file.
    ASSERT_TRUE(store::save_addresses(store::load_addresses()).ok());
    EXPECT_EQ(read_raw("addresses.json"), want);
}

// The list is written out directly, byte for byte as the JSON library writes the same document:
// every character a note or a group may hold, and a text that is not UTF-8.
TEST_F(StoreTest, AddressesAreWrittenAsTheDocumentWouldBe) {
    using nlohmann::json;
    // These cover quotes, backslashes, control characters, an embedded NUL (hence the explicit
    // length 11), a character outside the basic plane, private use, a stray 0xFF byte and a cut
    // multibyte sequence.
    const std::vector<std::string> texts = {
        "", "引號\"與\\反斜線", "tab\tlf\ncr\rbs\bff\f", std::string("nul\0\x01\x1f del\x7f", 11),
        "🧊 冷錢包\uE000", "bad \xFF byte", "\xE6\x88"};
    for (const std::string& t : texts) {
        // Each text is tried in an empty list and as label, group and address of a two-entry list.
        for (const std::vector<AddressEntry>& list :
             {std::vector<AddressEntry>{}, std::vector<AddressEntry>{{t, "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", t, true},
                                                                      {"b", t, "我的錢包", false}}}) {
            ASSERT_TRUE(store::save_addresses(list).ok());
            json arr = json::array();
            for (const auto& e : list)
                arr.push_back({{"addr", e.addr}, {"cold", e.cold}, {"group", e.group}, {"label", e.label}});
            // json_text is the layout used for writing, so any escaping difference in the direct
            // writer shows up here.
            EXPECT_EQ(read_raw("addresses.json"), store::json_text(arr)) << t;
        }
    }
}

// Non-objects are dropped, as are elements without a string "addr". A blank or non-string group
// becomes the default group, and cold is true only for the boolean true. A non-string label
// becomes empty. Groups are trimmed, tab and ideographic space included, while labels keep their
// spaces.
TEST_F(StoreTest, AddressElementsAreReadLeniently) {
    write_raw("addresses.json", R"([
        5,
        {"label": "no addr"},
        {"addr": 5},
        {"addr": "A1", "group": "   ", "cold": 1},
        {"addr": "A2", "group": null, "cold": "true", "label": 7},
        {"addr": "A3"},
        {"addr": "A4", "group": " A ", "label": " x ", "cold": true, "extra": []},
        {"addr": "A5", "group": "\u3000B\t"}
    ])");
    const std::vector<AddressEntry> want = {
        {"", "A1", "我的錢包", false},
        {"", "A2", "我的錢包", false},
        {"", "A3", "我的錢包", false},
        {" x ", "A4", "A", true},
        {"", "A5", "B", false},
    };
    EXPECT_EQ(store::load_addresses(), want);

    // A top-level object rather than an array loads as an empty list.
    write_raw("addresses.json", R"({"addr": "A1"})");
    EXPECT_TRUE(store::load_addresses().empty());
}

TEST_F(StoreTest, OldListWithoutGroupsLoadsIntoTheDefaultGroup) {
    write_raw("addresses.json", R"([{"label":"舊","addr":"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa"}])");
    auto list = store::load_addresses();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].group, store::default_group_name());
    EXPECT_EQ(store::default_group_name(), "我的錢包");
}

// A whole-number threshold is still written with ".0", as in 1000000.0.
TEST_F(StoreTest, GroupsRoundTripAndReadLeniently) {
    const std::vector<Group> list = {{"觀察", 250.5, true}, {"我的錢包", 1000000.0, false}};
    ASSERT_TRUE(store::save_groups(list).ok());
    const std::string want =
        "[\n"
        "  {\n"
        "    \"big\": 250.5,\n"
        "    \"name\": \"觀察\",\n"
        "    \"watch\": true\n"
        "  },\n"
        "  {\n"
        "    \"big\": 1000000.0,\n"
        "    \"name\": \"我的錢包\",\n"
        "    \"watch\": false\n"
        "  }\n"
        "]";
    EXPECT_EQ(read_raw("groups.json"), want);
    EXPECT_EQ(store::load_groups(), list);

    // An element is dropped when it is not an object or has a blank or non-string name. A negative
    // threshold becomes 0, 1e20 is capped at 1e13, and a non-number gives the default 1000000.
    // watch is true only for the boolean true, names are trimmed, and duplicate names are both
    // kept.
    write_raw("groups.json", R"([
        {"name": " \u3000 "}, {"big": 5}, "g", {"name": 3},
        {"name": "neg", "big": -5},
        {"name": "huge", "big": 1e20, "watch": "yes"},
        {"name": "text", "big": "12", "watch": true},
        {"name": " plain ", "big": 250},
        {"name": "same", "big": null}, {"name": "same"}
    ])");
    const std::vector<Group> read = {
        {"neg", 0.0, false},       {"huge", 1e13, false},       {"text", 1000000.0, true},
        {"plain", 250.0, false},   {"same", 1000000.0, false},  {"same", 1000000.0, false},
    };
    EXPECT_EQ(store::load_groups(), read);
}

TEST_F(StoreTest, NonFiniteThresholdIsWrittenAsNullAndReadsAsDefault) {
    // JSON has no NaN or infinity, so both are written as null and read back as the default
    // 1000000.
    ASSERT_TRUE(store::save_groups({{"g", std::nan(""), true}, {"h", INFINITY, false}}).ok());
    auto text = read_raw("groups.json");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"big\": null"), std::string::npos);
    auto back = store::load_groups();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].big, 1000000.0);
    EXPECT_EQ(back[1].big, 1000000.0);
}

// Names compare exactly, so "a" and "A" are separate groups. New groups take the default threshold
// and no watch flag, in the order the entries first name them.
TEST(Groups, MissingGroupsAreAppendedOnceInOrder) {
    std::vector<Group> groups;
    const std::vector<AddressEntry> entries = {
        {"", "1", "A", false}, {"", "2", "A", false}, {"", "3", "a", false}, {"", "4", "B", false}};
    EXPECT_TRUE(store::add_missing_groups(groups, entries));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (Group{"A", 1000000.0, false}));
    EXPECT_EQ(groups[1].name, "a");
    EXPECT_EQ(groups[2].name, "B");
    // A second call adds nothing and returns false.
    EXPECT_FALSE(store::add_missing_groups(groups, entries));
    EXPECT_EQ(groups.size(), 3u);
}

// An address counts as watched when any entry puts it in a watch group, even if another entry
// files it under an ordinary group. Only addresses never in a watch group are own, and an unknown
// group counts as ordinary.
TEST(Groups, WatchGroupAddressesAreNeverOwn) {
    const std::vector<Group> groups = {
        {"鯨魚", 500.0, true}, {"鯨魚", 900.0, true}, {"卡A", 1000000.0, false}};
    const std::vector<AddressEntry> entries = {
        {"", "W", "鯨魚", false},     // watch group: first matching group's threshold
        {"", "W", "卡A", false},      // same address in an ordinary group: still not own
        {"", "X", "卡A", false},      // ordinary group: own
        {"", "Y", "沒有這組", false},  // group missing from the list: own
        {"", "Z", "鯨魚 ", false},     // names compare exactly
    };
    auto thresholds = store::watched_address_thresholds(entries, groups);
    ASSERT_EQ(thresholds.size(), 1u);
    EXPECT_EQ(thresholds.at("W"), 500.0);

    // Own addresses keep the entries' order.
    auto own = store::own_addresses(entries, groups);
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0].addr, "X");
    EXPECT_EQ(own[1].addr, "Y");
    EXPECT_EQ(own[2].addr, "Z");
    // Neither call changes the entry list.
    EXPECT_EQ(entries.size(), 5u);
}

// The thresholds map is filled in entry order, so when one address sits in two watch groups the
// later entry's group sets its value: 2.0 here.
TEST(Groups, LaterEntryOfTheSameAddressSetsTheThreshold) {
    const std::vector<Group> groups = {{"a", 1.0, true}, {"b", 2.0, true}};
    const std::vector<AddressEntry> entries = {{"", "W", "a", false}, {"", "W", "b", false}};
    EXPECT_EQ(store::watched_address_thresholds(entries, groups).at("W"), 2.0);
}

}  // namespace
