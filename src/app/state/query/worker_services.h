// Everything the worker threads reach outside themselves: the network fetchers, the scan memory
// file, sleeping, the monotonic clock and the wall clock. The real ones are the default; tests replace single
// members (a clock that jumps instead of sleeping, a fetcher that throws).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "chains/balances.h"
#include "chains/chain.h"
#include "chains/prices.h"
#include "chains/prices_feed.h"
#include "store/records.h"
#include "txscan/records.h"

namespace app {

struct WorkerServices {
    std::function<chains::BitoProTickers()> bitopro_tickers;
    std::function<chains::BinanceTickers()> binance_tickers;
    std::function<chains::BalancesResult(chains::Chain, const std::string&)> balances;
    std::function<txscan::TxFetchResult(chains::Chain, const std::string&, txscan::TxScanMode, std::uint64_t)>
        recent_txs;
    // "txseen.json" of the data folder: none when missing or unreadable.
    std::function<std::optional<nlohmann::json>()> read_tx_seen;
    std::function<store::WriteResult(const nlohmann::json&)> write_tx_seen;
    std::function<void(std::chrono::steady_clock::duration)> sleep;
    std::function<std::chrono::steady_clock::time_point()> now;
    // Unix seconds: the time of a suspicious transaction that came without one.
    std::function<std::int64_t()> now_unix;
};

// The network, the data folder, std::this_thread::sleep_for, std::chrono::steady_clock and
// std::chrono::system_clock.
WorkerServices real_worker_services();

}  // namespace app
