// One entry point for the recent transactions of an address on any of the eight chains.
#pragma once

#include <cstdint>
#include <string_view>

#include "chains/chain.h"
#include "txscan/pacing.h"
#include "txscan/records.h"

namespace txscan {

// Blocking. The address is trimmed first. Only BSC and Polygon read mode and cursor: Incremental
// continues after the cursor, and their result carries the block number to store as the next
// cursor. sleep serves the fixed pauses between requests (tests pass one that does not wait).
TxFetchResult fetch_recent_txs(chains::Chain chain, std::string_view address, TxScanMode mode,
                               std::uint64_t cursor, const SleepFn& sleep = real_sleep);

}  // namespace txscan
