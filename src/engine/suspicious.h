// Suspicious-transaction detection: look-alike counterparties (address poisoning), zero-value
// token transfers and fake tokens in an own address's recent transactions. Each transaction is
// judged once: its key goes into the scanner's memory the first time it is seen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chains/chain.h"
#include "engine/tx_seen.h"
#include "store/records.h"
#include "txscan/records.h"

namespace engine {

// The names fake tokens borrow: the market's coins, in market order (a folded symbol equals at
// most one of them, so the order decides nothing). Litecoin's and Dogecoin's coins are left
// out: they have never been compared, and comparing them would start to flag tokens named LTC or
// DOGE (bridged copies on BSC among them) that have always been let through.
constexpr chains::CoinSymbols genuine_symbols() {
    chains::CoinSymbols out;
    for (std::string_view coin : chains::MARKET_COINS) {
        bool left_out = false;
        for (chains::Chain chain : {chains::Chain::Ltc, chains::Chain::Doge})
            for (const chains::CoinRow& row : chains::chain_row(chain).coins) left_out = left_out || row.symbol == coin;
        if (!left_out) out.add(coin);
    }
    return out;
}
inline constexpr auto GENUINE_SYMBOLS = chains::symbol_array<genuine_symbols>();

// The new "poison" events of `txs` (fetched for `entry` on `chain`), in list order. Every
// transaction with a transaction id is recorded in `seen`; those already there are skipped.
// `first_scan` marks a pair never scanned to the end before: its notes say the transaction is
// an older one. `own_entries` are the user's own addresses (outside watch groups). `now` (Unix
// seconds) is the time of an event whose transaction came without one.
std::vector<store::ChangeEvent> detect_suspicious_txs(const store::AddressEntry& entry, chains::Chain chain,
                                                      const std::vector<txscan::TxRecord>& txs, TxSeenState& seen,
                                                      bool first_scan,
                                                      const std::vector<store::AddressEntry>& own_entries,
                                                      std::int64_t now);

// True when b looks like a at head and tail (after the shared type prefix) without being the
// same address.
bool looks_alike(std::string_view a, std::string_view b);

// The symbol as compared with the genuine ones: its letters and digits only, upper-cased, with
// Cyrillic capitals that look like Latin ones replaced by those.
std::string fold_symbol(std::string_view symbol);

// "chain|txid|from|to|symbol".
std::string tx_seen_key(chains::Chain chain, const txscan::TxRecord& tx);

}  // namespace engine
