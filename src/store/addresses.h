// Address entries and groups: "addresses.json", "groups.json" and the rules over both lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records.h"

namespace store {

// "我的錢包".
const std::string& default_group_name();

std::vector<AddressEntry> load_addresses();
std::optional<AddressEntry> read_address_entry(const nlohmann::json& element);
WriteResult save_addresses(const std::vector<AddressEntry>& entries);

std::vector<Group> load_groups();
std::optional<Group> read_group(const nlohmann::json& element);
WriteResult save_groups(const std::vector<Group>& groups);

// The longest list the program builds: imports, new groups and labels beyond these are refused.
// At these bounds, with the longest addresses, labels and group names, every record file stays
// within MAX_RECORD_FILE_BYTES, so what the program saves it reads back.
inline constexpr std::size_t MAX_ADDRESSES = 20000;
inline constexpr std::size_t MAX_GROUPS = 20000;
inline constexpr std::size_t MAX_LABEL_CHARS = 400;

// Why the list may not grow from `before` to `after` addresses and groups (the user-facing text),
// or none when it stays within the bounds. A list that is beyond them already (a file written by
// hand) may keep what it has.
std::optional<std::string> list_growth_refusal(std::size_t addresses_before, std::size_t addresses_after,
                                               std::size_t groups_before, std::size_t groups_after);
// Why a label is too long to keep, or none.
std::optional<std::string> label_refusal(std::string_view label);

// Appends a group (big 1000000, not watch) for every group name that only entries carry.
// True when a group was appended; the caller saves the groups.
bool add_missing_groups(std::vector<Group>& groups, const std::vector<AddressEntry>& entries);

// Address text → threshold of the first watch group (in list order) named by its entry.
std::unordered_map<std::string, double> watched_address_thresholds(
    const std::vector<AddressEntry>& entries, const std::vector<Group>& groups);

// Copies of the entries whose address stands in no watch group, in list order.
std::vector<AddressEntry> own_addresses(const std::vector<AddressEntry>& entries,
                                        const std::vector<Group>& groups);

}  // namespace store
