// Suspicious-transaction detection: look-alike counterparties (address poisoning), zero-value
// token transfers and fake tokens in an own address's recent transactions. Each transaction is
// judged once: its key goes into the scanner's memory the first time it is seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/text_map.h"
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

// The user's own addresses (outside watch groups) as the scan compares counterparties with them:
// made once for a run, so that each transaction of thousands of addresses is checked with a few
// look-ups rather than against every own address.
class OwnAddresses {
public:
    struct Known {
        std::string addr;
        std::string name;  // the label, or the short address when there is none
    };

    explicit OwnAddresses(const std::vector<store::AddressEntry>& own_entries);

    // The first of them, in list order, that `addr` looks like (as `looks_alike` judges), if any.
    const Known* first_look_alike(std::string_view addr) const;
    // Whether one of them is `addr` (as `txscan::same_address` judges).
    bool holds(std::string_view addr) const;

private:
    using TextSet = std::unordered_set<std::string, base::TextHash, std::equal_to<>>;

    std::vector<Known> known_;
    // Their places (rising) under each key a look-alike of them has: its type prefix's length,
    // the 4 characters after it and the last 4.
    base::TextMap<std::vector<std::size_t>> by_ends_;
    TextSet exact_;       // the texts without "0x", compared as they are
    TextSet hex_folded_;  // the "0x" texts in lower case, compared whatever their case
};

// The new "poison" events of `txs` (fetched for `entry` on `chain`), in list order. Every
// transaction with a transaction id is recorded in `seen`; those already there are skipped.
// `first_scan` marks a pair never scanned to the end before: its notes say the transaction is
// an older one. `own_entries` are the user's own addresses (outside watch groups): a transfer
// whose other side is one of them, or the address itself, gives no event. `now` (Unix
// seconds) is the time of an event whose transaction came without one.
std::vector<store::ChangeEvent> detect_suspicious_txs(const store::AddressEntry& entry, chains::Chain chain,
                                                      const std::vector<txscan::TxRecord>& txs, TxSeenState& seen,
                                                      bool first_scan,
                                                      const std::vector<store::AddressEntry>& own_entries,
                                                      std::int64_t now);
// The same with the own addresses made ready beforehand, as a run's scan does.
std::vector<store::ChangeEvent> detect_suspicious_txs(const store::AddressEntry& entry, chains::Chain chain,
                                                      const std::vector<txscan::TxRecord>& txs, TxSeenState& seen,
                                                      bool first_scan, const OwnAddresses& own, std::int64_t now);

// True when b looks like a at head and tail (after the shared type prefix) without being the
// same address.
bool looks_alike(std::string_view a, std::string_view b);

// The symbol as compared with the genuine ones: its letters and digits only, upper-cased, with
// Cyrillic capitals that look like Latin ones replaced by those.
std::string fold_symbol(std::string_view symbol);

// "chain|txid|from|to|symbol", in the letter case tx_seen_folded keeps.
std::string tx_seen_key(chains::Chain chain, const txscan::TxRecord& tx);

}  // namespace engine
