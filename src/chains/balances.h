// Balance adapters: one address on one chain → its balance rows, through one adapter per kind of
// public service (Esplora-style REST, BlockCypher-style REST, batched EVM JSON-RPC, TronGrid,
// XRP Ledger JSON-RPC). No partial results: a fetch gives every row of the chain or one error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/int128.h"
#include "chains/chain.h"
#include "net/http.h"

namespace chains {

// One balance row of an address on a chain.
struct Holding {
    std::string symbol;    // a symbol of the coin table
    base::i128 amount = 0;       // confirmed balance, raw units
    base::i128 pending = 0;      // unconfirmed change, raw units (may be negative); 0 where not given
    std::uint32_t decimals = 0;
    bool operator==(const Holding&) const = default;
};

struct BalancesResult {
    std::vector<Holding> holdings;
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

// The address is trimmed first; `chain` must be one the address classifies as.
BalancesResult fetch_balances(Chain chain, std::string_view address);

// What one reply of the chain's balance service (its HTTP status and body) says of the address,
// read as fetch_balances reads it. For XRP it is one server's reply: fetch_balances asks the
// second server only when the first one's reply does not read as JSON.
BalancesResult balances_from_reply(Chain chain, std::string_view address, std::uint32_t status, std::string_view body);

// POSTs to the first XRP Ledger server, then, when that fails (a reply refused by `reading` too),
// to the second.
net::JsonResult xrpl_post(std::string_view body, net::Reading reading = net::Reading::Lenient);

// The batch body of evm_balances (compact, sorted keys), exposed for tests.
std::string evm_balance_batch(Chain chain, std::string_view address);

}  // namespace chains
