// Address entries and groups: "addresses.json", "groups.json" and the rules over both lists.
#pragma once

#include <optional>
#include <string>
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
