// The balance snapshot: "snapshot.json".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/records.h"

namespace store {

// The file's object as the map; none when missing, unreadable or not an object. Read member by
// member: a long list's snapshot never stands in memory twice.
std::optional<Snapshot> read_snapshot_file();
// The same, empty for none.
Snapshot load_snapshot();
WriteResult save_snapshot(const Snapshot& snapshot);

// Removes every key of the address ("{addr}|…").
void erase_address_keys(Snapshot& snapshot, std::string_view addr);

// "{addr}|{chain key}|{symbol}".
std::string snapshot_key(std::string_view addr, std::string_view chain_key, std::string_view sym);

// The stored raw balance of a key; none when the key is missing, its value is not a string or
// the string is not a signed decimal integer within range (such a value counts as no balance).
std::optional<base::i128> snapshot_amount(const Snapshot& snapshot, const std::string& key);
// The same for a value already found.
std::optional<base::i128> snapshot_value_amount(const SnapshotValue& value);

}  // namespace store
