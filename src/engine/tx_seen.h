// The transaction scanner's memory between query runs ("txseen.json"): which transactions were
// already judged, which (address, chain) pairs had their first scan, and where the BSC and
// Polygon log scans stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace engine {

// At most this many seen-transaction keys are written back, unless the current run itself saw
// more (those are never dropped).
inline constexpr std::size_t TX_SEEN_ID_CAP = 5000;

struct TxSeenState {
    // Seen-transaction key ("chain|txid|from|to|symbol") → age stamp; a larger stamp was seen
    // later. The stamps decide which keys are forgotten first when the file is capped.
    std::unordered_map<std::string, std::uint64_t> ids;
    // "address|chain key" of every pair whose first scan is done.
    std::set<std::string> done;
    // BSC: address → block; Polygon: "pol:" + address → block.
    std::map<std::string, std::uint64_t> cursors;

    std::uint64_t next_stamp = 0;
    // Keys stamped at or after this value were seen in the current run.
    std::uint64_t run_first_stamp = 0;
};

TxSeenState new_tx_seen_state();

// A seen key ("chain|txid|from|to|symbol") as the memory keeps it: a hexadecimal transaction id
// (after "0x" or not; every chain's ids are) and the "0x" addresses in lower case, since the
// chains read them in either case and services write them as they please. So one transfer is
// judged once however it is written, and keys of files written before read the same.
std::string tx_seen_folded(std::string key);

// Marks the key as seen now; true when it was already known before this call.
bool tx_seen_note(TxSeenState& state, const std::string& key);
bool tx_seen_contains(const TxSeenState& state, const std::string& key);

// Reads the file's value leniently: anything unusable leaves the corresponding part empty.
// The "ids" array is taken oldest first. Everything read counts as seen before the current run.
TxSeenState tx_seen_from_json(const nlohmann::json& value);

// The file's value: "ids" oldest first, the oldest keys beyond the cap dropped (never one seen in
// the current run); "done" and the cursors under "bsc" whole.
nlohmann::json tx_seen_to_json(const TxSeenState& state);

}  // namespace engine
