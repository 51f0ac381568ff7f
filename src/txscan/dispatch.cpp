/*
 * Routes a recent-transactions request to the fetcher for the chain after trimming the address.
 * Bitcoin and Litecoin go to an Esplora-style address API. Dogecoin, Ethereum and TRON go to their
 * own fetchers, BSC and Polygon to a JSON-RPC log scan, and XRP to a fetcher that is handed a
 * posting function. The two helpers only build service base URLs.
 */
#include "txscan/dispatch.h"

#include <cstdlib>
#include <string>

#include "chains/address.h"
#include "chains/balances.h"
#include "net/hosts.h"
#include "txscan/evm.h"
#include "txscan/tron_xrp.h"
#include "txscan/utxo.h"

namespace txscan {

namespace {

std::string esplora_base(net::Service s) { return net::service_url(s, "/api/address/"); }
std::string node_url(net::Service s) { return net::service_url(s, "/"); }

}  // namespace

TxFetchResult fetch_recent_txs(chains::Chain chain, std::string_view address, TxScanMode mode,
                               std::uint64_t cursor, const SleepFn& sleep) {
    address = base::trim_unicode(address);
    using chains::Chain;
    switch (chain) {
        case Chain::Btc: return fetch_esplora_txs(esplora_base(net::Service::EsploraBtc), address, chain);
        case Chain::Ltc: return fetch_esplora_txs(esplora_base(net::Service::EsploraLtc), address, chain);
        case Chain::Doge: return fetch_blockcypher_txs(address);
        case Chain::Eth: return fetch_eth_txs(address, sleep);
        case Chain::Bsc: return fetch_log_txs(chain, node_url(net::Service::RpcBsc), address, mode, cursor, sleep);
        case Chain::Pol: return fetch_log_txs(chain, node_url(net::Service::RpcPol), address, mode, cursor, sleep);
        case Chain::Tron: return fetch_tron_txs(address, sleep);
        case Chain::Xrp:
            // The poster is passed as a lambda, so fetch_xrp_txs receives its transport as a
            // parameter rather than calling the ledger node itself.
            return fetch_xrp_txs(address, [](const std::string& body) { return chains::xrpl_post(body); });
    }
    // Callers never pass a value outside the eight chains.
    std::abort();
}

}  // namespace txscan
