/*
 * Reads and writes the address list and the group list as JSON files and derives the watched and
 * own subsets from them. Loading goes element by element through lenient readers: a missing or
 * ill-typed field falls back to a default, and an element without a usable addr or name gives
 * none. Addresses are saved as text built directly, falling back to a JSON document only when a
 * string cannot be written; groups always go through the document. Entries and groups are linked
 * by group name alone, which watched_address_thresholds and own_addresses match against each
 * group's watch flag.
 */
#include "store/addresses.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "base/json_member.h"
#include "base/utf8.h"
#include "store/json_file.h"
#include "store/lenient.h"

namespace store {

using nlohmann::json;
namespace L = lenient;

// A function-local static built on first use, so the returned reference stays valid for the rest
// of the run.
const std::string& default_group_name() {
    static const std::string name = "我的錢包";
    return name;
}

std::optional<AddressEntry> read_address_entry(const json& element) {
    auto addr = L::string_of(base::member(element, "addr"));
    if (!addr) return std::nullopt;
    AddressEntry e;
    e.addr = std::move(*addr);
    e.label = L::string_of(base::member(element, "label")).value_or("");
    auto group = L::string_of(base::member(element, "group"));
    // A group that is absent or trims to empty goes to the default group, as lists saved before
    // groups existed do.
    e.group = group ? std::string(base::trim_unicode(*group)) : std::string();
    if (e.group.empty()) e.group = default_group_name();
    e.cold = L::bool_of(base::member(element, "cold")).value_or(false);
    return e;
}

std::vector<AddressEntry> load_addresses() { return read_json_list("addresses.json", read_address_entry); }

namespace {

// The file's text as write_json stores the list, written out directly: building the document
// first costs a list of tens of thousands of addresses several times as long. None when a text
// is not well-formed UTF-8 (write_json's own replacement then applies).
std::optional<std::string> addresses_file_text(const std::vector<AddressEntry>& entries) {
    if (entries.empty()) return "[]";
    std::string out;
    // About 128 bytes per entry, sparing most reallocations on long lists.
    out.reserve(entries.size() * 128);
    out += "[\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AddressEntry& e = entries[i];
        // Keys in alphabetical order, the order in which the nlohmann document of the fallback in
        // save_addresses writes them, so both paths give the same layout.
        out += "  {\n    \"addr\": ";
        if (!append_json_string(out, e.addr)) return std::nullopt;
        out += e.cold ? ",\n    \"cold\": true" : ",\n    \"cold\": false";
        out += ",\n    \"group\": ";
        if (!append_json_string(out, e.group)) return std::nullopt;
        out += ",\n    \"label\": ";
        if (!append_json_string(out, e.label)) return std::nullopt;
        // Every entry but the last is followed by a comma.
        out += i + 1 < entries.size() ? "\n  },\n" : "\n  }\n";
    }
    out += ']';
    return out;
}

}  // namespace

WriteResult save_addresses(const std::vector<AddressEntry>& entries) {
    // The document fallback is taken only when an address, group or label is not well-formed
    // UTF-8.
    if (auto text = addresses_file_text(entries)) return write_text("addresses.json", *text);
    json arr = json::array();
    for (const auto& e : entries) {
        arr.push_back({{"addr", e.addr}, {"cold", e.cold}, {"group", e.group}, {"label", e.label}});
    }
    return write_json("addresses.json", arr);
}

std::optional<Group> read_group(const json& element) {
    auto name = L::string_of(base::member(element, "name"));
    if (!name) return std::nullopt;
    Group g;
    g.name = std::string(base::trim_unicode(*name));
    // A name that trims to empty drops the whole group.
    if (g.name.empty()) return std::nullopt;
    g.watch = L::bool_of(base::member(element, "watch")).value_or(false);
    // A missing big gets DEFAULT_GROUP_BIG, and any value is held within 0..GROUP_BIG_MAX.
    g.big = std::clamp(L::number_of(base::member(element, "big")).value_or(DEFAULT_GROUP_BIG), 0.0, GROUP_BIG_MAX);
    return g;
}

std::vector<Group> load_groups() { return read_json_list("groups.json", read_group); }

WriteResult save_groups(const std::vector<Group>& groups) {
    json arr = json::array();
    for (const auto& g : groups) {
        arr.push_back({{"big", L::finite_or_null(g.big)}, {"name", g.name}, {"watch", g.watch}});
    }
    return write_json("groups.json", arr);
}

std::optional<std::string> list_growth_refusal(std::size_t addresses_before, std::size_t addresses_after,
                                               std::size_t groups_before, std::size_t groups_after) {
    // Refused only when the count grows past the limit: a list already above it that stays the
    // same or shrinks passes. Addresses are tested before groups, so only the first refusal is
    // returned.
    if (addresses_after > addresses_before && addresses_after > MAX_ADDRESSES)
        return "地址最多 " + std::to_string(MAX_ADDRESSES) + " 個：清單已有 " + std::to_string(addresses_before) +
               " 個，這次的 " + std::to_string(addresses_after - addresses_before) + " 個放不下，都沒有加入";
    if (groups_after > groups_before && groups_after > MAX_GROUPS)
        return "群組最多 " + std::to_string(MAX_GROUPS) + " 個：已有 " + std::to_string(groups_before) + " 個，這次的 " +
               std::to_string(groups_after - groups_before) + " 個新群組放不下，都沒有加入";
    return std::nullopt;
}

std::optional<std::string> label_refusal(std::string_view label) {
    // The label is measured with base::utf8_length, not in bytes.
    if (base::utf8_length(label) <= MAX_LABEL_CHARS) return std::nullopt;
    return "備註最多 " + std::to_string(MAX_LABEL_CHARS) + " 個字";
}

bool add_missing_groups(std::vector<Group>& groups, const std::vector<AddressEntry>& entries) {
    bool added = false;
    std::unordered_set<std::string> known;
    for (const auto& g : groups) known.insert(g.name);
    for (const auto& e : entries) {
        // insert(...).second is true only for a name not seen yet, so a group shared by many
        // entries is added once, with DEFAULT_GROUP_BIG and not watched.
        if (known.insert(e.group).second) {
            groups.push_back(Group{e.group, DEFAULT_GROUP_BIG, false});
            added = true;
        }
    }
    return added;
}

std::unordered_map<std::string, double> watched_address_thresholds(
    const std::vector<AddressEntry>& entries, const std::vector<Group>& groups) {
    // The first watch group of each name, as a search in list order would find it.
    std::unordered_map<std::string_view, double> watch_big;
    // The string_view keys point into groups and stay valid only within this call.
    for (const auto& g : groups)
        if (g.watch) watch_big.emplace(g.name, g.big);
    std::unordered_map<std::string, double> out;
    for (const auto& e : entries) {
        // Matching is by name alone, so an entry whose group name belongs to any watch group is
        // watched; an address listed twice keeps the threshold of its later entry.
        if (auto it = watch_big.find(e.group); it != watch_big.end()) out[e.addr] = it->second;
    }
    return out;
}

namespace {

// True when the entry's address is not in the watch thresholds.
bool own_address_filter(const AddressEntry& entry,
                        const std::unordered_map<std::string, double>& thresholds) {
    return thresholds.find(entry.addr) == thresholds.end();
}

}  // namespace

std::vector<AddressEntry> own_addresses(const std::vector<AddressEntry>& entries,
                                        const std::vector<Group>& groups) {
    // The filter goes by address: an address watched under one entry drops out even where another
    // entry lists it in a group of its own.
    auto thresholds = watched_address_thresholds(entries, groups);
    std::vector<AddressEntry> out;
    for (const auto& e : entries) {
        if (own_address_filter(e, thresholds)) out.push_back(e);
    }
    return out;
}

}  // namespace store
