// Records shared by the recent-transaction fetchers and everyone who reads their lists
// (the transaction scan, the suspicious-transaction checks, the change-details window).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/int128.h"

namespace txscan {

// One transaction of a watched address. The amount is a magnitude; the direction follows from
// `from` and `to` compared with the watched address (see txscan::same_address).
struct TxRecord {
    base::u128 amount = 0;              // raw units of the coin (millionths for XRP issued currencies)
    std::string txid;                     // "" when the service gives none
    std::string symbol;                   // coin-table symbol for listed coins, else the service's, "?" when none
    std::string from;                     // "（挖礦）" for newly mined UTXO coins
    std::string to;
    std::optional<std::string> contract;  // token contract or XRP issuer; absent for a native coin
    std::int64_t time = 0;                // Unix seconds (UTC); 0 when the service gives no usable time
    std::uint32_t decimals = 0;
    bool listed = false;                  // native coin, or a contract of the chain's coin rows
    bool pending = false;                 // not yet confirmed

    bool operator==(const TxRecord&) const = default;
};

// Outcome of one recent-transactions fetch; the variant index is the tag (0 Ok, 1 OkWithCursor, 2 Err).
struct Ok {
    std::vector<TxRecord> txs;
};
// BSC and Polygon log scans only. `head` is the block number the caller stores as the address's
// new cursor: the chain's latest block when the scan started, or the last block whose logs were
// all examined when the examined-log cap cut the scan short.
struct OkWithCursor {
    std::uint64_t head = 0;
    std::vector<TxRecord> txs;
};
// A ready-to-show error text.
struct Err {
    std::string text;
};
using TxFetchResult = std::variant<Ok, OkWithCursor, Err>;

// Only the BSC and Polygon branches read the mode and the cursor.
enum class TxScanMode : std::uint8_t { FirstScan = 0, Incremental = 1 };

// One input or output of a UTXO transaction that names an address and carries an integer value.
struct UtxoLeg {
    std::string address;
    base::i128 value = 0;

    bool operator==(const UtxoLeg&) const = default;
};

}  // namespace txscan
