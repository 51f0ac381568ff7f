/*
 * Fills a WorkerServices with the live implementations: lambdas that forward to the network
 * fetchers, to the scan memory file through the JSON store, and to the standard sleep and clocks.
 */
#include "app/state/query/worker_services.h"

#include <thread>

#include "store/json_file.h"
#include "txscan/dispatch.h"

namespace app {

WorkerServices real_worker_services() {
    WorkerServices s;
    s.bitopro_tickers = [] { return chains::fetch_bitopro_tickers(); };
    s.binance_tickers = [] { return chains::fetch_binance_tickers(); };
    s.balances = [](chains::Chain chain, const std::string& addr) { return chains::fetch_balances(chain, addr); };
    s.recent_txs = [](chains::Chain chain, const std::string& addr, txscan::TxScanMode mode, std::uint64_t cursor) {
        return txscan::fetch_recent_txs(chain, addr, mode, cursor);
    };
    // Both lambdas name the same file, so a successful write here is what the next read returns.
    s.read_tx_seen = [] { return store::read_json("txseen.json"); };
    s.write_tx_seen = [](const nlohmann::json& value) { return store::write_json("txseen.json", value); };
    s.sleep = [](std::chrono::steady_clock::duration d) { std::this_thread::sleep_for(d); };
    s.now = [] { return std::chrono::steady_clock::now(); };
    // Whole seconds since the Unix epoch, truncated by duration_cast, from the wall clock.
    s.now_unix = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    return s;
}

}  // namespace app
