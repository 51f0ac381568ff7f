// Recent transactions of the EVM chains: Ethereum from a Blockscout-style REST API (token
// transfers and native transactions, merged), BSC and Polygon from the ERC-20 Transfer logs of the
// coin table's contracts over a window of recent blocks, continuing from a stored block cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "chains/chain.h"
#include "net/http.h"
#include "txscan/pacing.h"
#include "txscan/records.h"

namespace txscan {

// A JSON-RPC hexadecimal quantity; 0 when it is not a text or not a 64-bit hexadecimal number.
std::uint64_t parse_hex_quantity(const nlohmann::json& v);

// ---- Ethereum ----
// Result: Ok or Err. A failure of either request is an error: a half list would pass for a full one.
TxFetchResult fetch_eth_txs(std::string_view address, const SleepFn& sleep);

// ---- BSC and Polygon ----
inline constexpr std::uint64_t FIRST_SCAN_BLOCKS = 10000;   // a first scan covers head - 10000 .. head
inline constexpr std::uint64_t MAX_SCAN_BLOCKS = 40000;     // an incremental scan at most head - 40000 .. head
inline constexpr std::uint64_t WINDOW_BLOCKS = 5000;
inline constexpr std::size_t MAX_EXAMINED_LOGS = 40;
inline constexpr std::size_t MAX_BLOCK_TIMES = 10;
inline constexpr const char* TRANSFER_TOPIC = "0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef";

// The first block to scan, or none when the cursor already stands at head.
std::optional<std::uint64_t> scan_start(TxScanMode mode, std::uint64_t cursor, std::uint64_t head);
// The windows [first, last] from start to head, at most 5000 blocks each.
std::vector<std::pair<std::uint64_t, std::uint64_t>> scan_windows(std::uint64_t start, std::uint64_t head);
// "0x" and the address's hex digits in lower case, zero-filled on the left to 64 digits.
std::string address_topic(std::string_view address);
// "0x" and lower-case hexadecimal without leading zeros.
std::string hex_block(std::uint64_t block);

struct LogScan {
    std::vector<TxRecord> txs;   // newest first
    std::uint64_t cursor = 0;    // the last block whose logs were all examined (head when all were)
};
// Examines the logs (oldest block first, at most 40) into records. block_time asks the node for a
// block's time (0 when it cannot tell); it is asked for at most 10 blocks.
LogScan examine_logs(chains::Chain chain, const std::vector<nlohmann::json>& logs, std::uint64_t head,
                     const std::function<std::int64_t(std::uint64_t)>& block_time);

// Result: OkWithCursor or Err.
TxFetchResult fetch_log_txs(chains::Chain chain, const std::string& node, std::string_view address,
                            TxScanMode mode, std::uint64_t cursor, const SleepFn& sleep);

}  // namespace txscan
