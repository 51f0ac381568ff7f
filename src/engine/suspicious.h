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

// Symbols that fake tokens like to borrow, in the order they are tested.
inline constexpr std::string_view GENUINE_SYMBOLS[] = {"USDT", "USDC", "ETH", "BNB", "TRX", "BTC", "POL",
                                                       "XAUT", "SHIB", "APE", "BITO", "TON", "XRP"};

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
