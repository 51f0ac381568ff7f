// Every outside service the program talks to, in one table. Each URL the program requests is one
// of these bases followed by a fixed path: there is no setting for hosts and no key.
//
// To add a service: add an enumerator to `Service` and one row to `SERVICE_HOSTS` (any order).
// The offline test network answers for any host name, so tests need no change here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

enum class Service : std::uint8_t {
    BitoPro,        // exchange tickers in TWD, USDT and BTC
    BinanceMain,    // exchange 24-hour tickers, main API base
    BinanceMirror,  // the same tickers from the data-only mirror
    EsploraBtc,     // Esplora-style REST, Bitcoin
    EsploraLtc,     // Esplora-style REST, Litecoin
    BlockCypher,    // BlockCypher-style REST (Dogecoin)
    RpcEth,         // public JSON-RPC nodes (batch calls and eth_getLogs both served)
    RpcBsc,
    RpcPol,
    BlockscoutEth,  // Blockscout-style REST, Ethereum
    TronGrid,       // TronGrid REST
    XrplFirst,      // XRP Ledger JSON-RPC, first server (explicit port)
    XrplSecond,     // XRP Ledger JSON-RPC, second server
};

struct ServiceHost {
    Service service;
    std::string_view base;  // "https://" + host (+ ":port"), no trailing '/'
    std::string_view name;  // short name for logs and test output
};

inline constexpr std::array SERVICE_HOSTS = {
    ServiceHost{Service::BitoPro, "https://api.bitopro.com", "BitoPro"},
    ServiceHost{Service::BinanceMain, "https://api.binance.com", "Binance"},
    ServiceHost{Service::BinanceMirror, "https://data-api.binance.vision", "Binance mirror"},
    ServiceHost{Service::EsploraBtc, "https://mempool.space", "Esplora BTC"},
    ServiceHost{Service::EsploraLtc, "https://litecoinspace.org", "Esplora LTC"},
    ServiceHost{Service::BlockCypher, "https://api.blockcypher.com", "BlockCypher"},
    ServiceHost{Service::RpcEth, "https://ethereum-rpc.publicnode.com", "RPC ETH"},
    ServiceHost{Service::RpcBsc, "https://bsc-rpc.publicnode.com", "RPC BSC"},
    ServiceHost{Service::RpcPol, "https://polygon-bor-rpc.publicnode.com", "RPC Polygon"},
    ServiceHost{Service::BlockscoutEth, "https://eth.blockscout.com", "Blockscout ETH"},
    ServiceHost{Service::TronGrid, "https://api.trongrid.io", "TronGrid"},
    ServiceHost{Service::XrplFirst, "https://s1.ripple.com:51234", "XRPL s1"},
    ServiceHost{Service::XrplSecond, "https://xrplcluster.com", "XRPL cluster"},
};

// The base followed by `path` (which begins with '/').
std::string service_url(Service s, std::string_view path);

}  // namespace net
