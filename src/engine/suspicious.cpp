#include "engine/suspicious.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/int128.h"
#include "base/join.h"
#include "base/utf8.h"
#include "chains/address.h"
#include "chains/texts.h"
#include "engine/texts.h"
#include "txscan/rules.h"

namespace engine {

namespace {

constexpr char32_t BAD_CHAR = 0xFFFD;  // what a malformed byte decodes to

std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) out.push_back(base::utf8_next(s, i));
    return out;
}

// The C library's Unicode character tables, independent of the process's own locale setting.
locale_t unicode_ctype() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

// Number characters outside the letter tables (superscripts, fractions, circled digits…).
bool is_other_number(char32_t c) {
    return c == 0xB2 || c == 0xB3 || c == 0xB9 || (c >= 0xBC && c <= 0xBE) || (c >= 0x2070 && c <= 0x2079) ||
           (c >= 0x2080 && c <= 0x2089) || (c >= 0x2150 && c <= 0x2189) || (c >= 0x2460 && c <= 0x249B) ||
           (c >= 0x24EA && c <= 0x24FF) || (c >= 0x2776 && c <= 0x2793);
}

bool is_letter_or_digit(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (c == BAD_CHAR) return false;
    if (is_other_number(c)) return true;
    if (locale_t loc = unicode_ctype()) return iswalnum_l(static_cast<wint_t>(c), loc) != 0;
    // Without the tables, keep the scripts whose letters fakes are made of.
    return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x3FF) ||
           (c >= 0x400 && c <= 0x52F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF10 && c <= 0xFF5A);
}

char32_t to_upper(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (locale_t loc = unicode_ctype()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc));
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

char32_t fold_cyrillic(char32_t c) {
    switch (c) {
        case 0x0410: return 'A';
        case 0x0412: return 'B';
        case 0x0415: return 'E';
        case 0x041A: return 'K';
        case 0x041C: return 'M';
        case 0x041D: return 'H';
        case 0x041E: return 'O';
        case 0x0420: return 'P';
        case 0x0421: return 'C';
        case 0x0422: return 'T';
        case 0x0425: return 'X';
        default: return c;
    }
}

using KnownAddress = OwnAddresses::Known;

bool holds_address(const std::vector<KnownAddress>& known, std::string_view addr) {
    for (const auto& k : known)
        if (txscan::same_address(k.addr, addr)) return true;
    return false;
}

// Whether `text` is, as written, an address of `chain` by that chain's own check (checksum
// included): a transfer with anything else on its other side cannot be one the address made or
// received, whatever the service put there.
bool address_of(std::string_view text, chains::Chain chain) {
    if (base::trim_unicode(text) != text) return false;
    const chains::AddressClass cls = chains::classify_address(text);
    return cls.ok() && std::find(cls.chains.begin(), cls.chains.end(), chain) != cls.chains.end();
}

KnownAddress known_address(const store::AddressEntry& own) {
    return {own.addr, own.label.empty() ? short_addr(own.addr) : own.label};
}

// The keys under which `a` (normalised) and any address that looks like it meet: for each type
// prefix it begins with (and for none), the prefix's length, the 4 characters after it and the
// last 4. The shared prefix of a look-alike pair is one that each begins with, so the pair meets
// under that prefix's key.
std::vector<std::string> look_alike_keys(std::string_view na) {
    std::vector<std::string> keys;
    if (na.size() < 12) return keys;
    std::vector<std::size_t> lengths{0};
    for (const auto& row : chains::CHAIN_TABLE)
        for (auto prefix : row.lookalike_prefixes)
            if (na.starts_with(prefix) && std::find(lengths.begin(), lengths.end(), prefix.size()) == lengths.end())
                lengths.push_back(prefix.size());
    const auto cp = code_points(na);
    for (std::size_t p : lengths) {
        if (cp.size() <= p + 4) continue;
        std::string key(1, static_cast<char>(p));
        for (std::size_t k = 0; k < 4; ++k) base::utf8_append(key, cp[p + k]);
        for (std::size_t k = cp.size() - 4; k < cp.size(); ++k) base::utf8_append(key, cp[k]);
        keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace

OwnAddresses::OwnAddresses(const std::vector<store::AddressEntry>& own_entries) {
    known_.reserve(own_entries.size());
    for (const store::AddressEntry& own : own_entries) {
        const std::size_t at = known_.size();
        known_.push_back(known_address(own));
        for (std::string& key : look_alike_keys(normalize_address(own.addr))) by_ends_[std::move(key)].push_back(at);
        if (base::starts_with_ascii_ci(own.addr, "0x")) hex_folded_.insert(base::ascii_lower(own.addr));
        else exact_.insert(own.addr);
    }
}

const OwnAddresses::Known* OwnAddresses::first_look_alike(std::string_view addr) const {
    std::size_t first = known_.size();
    for (const std::string& key : look_alike_keys(normalize_address(addr))) {
        auto places = by_ends_.find(key);
        if (places == by_ends_.end()) continue;
        // Meeting under a key is not yet looking alike: the test itself decides.
        for (std::size_t at : places->second) {
            if (at >= first) break;
            if (looks_alike(addr, known_[at].addr)) {
                first = at;
                break;
            }
        }
    }
    return first < known_.size() ? &known_[first] : nullptr;
}

bool OwnAddresses::holds(std::string_view addr) const {
    // An own "0x" text matches whatever the case of either (the other text need not start with
    // "0x" to be compared); any other only itself.
    return exact_.contains(addr) || hex_folded_.contains(base::ascii_lower(addr));
}

std::string fold_symbol(std::string_view symbol) {
    std::string out;
    for (std::size_t i = 0; i < symbol.size();) {
        const char32_t c = base::utf8_next(symbol, i);
        if (!is_letter_or_digit(c)) continue;
        base::utf8_append(out, fold_cyrillic(to_upper(c)));
    }
    return out;
}

std::string tx_seen_key(chains::Chain chain, const txscan::TxRecord& tx) {
    std::string key(chains::chain_key(chain));
    key += '|';
    key += tx.txid;
    key += '|';
    key += tx.from;
    key += '|';
    key += tx.to;
    key += '|';
    key += tx.symbol;
    return tx_seen_folded(std::move(key));
}

bool looks_alike(std::string_view a, std::string_view b) {
    const std::string na = normalize_address(a);
    const std::string nb = normalize_address(b);
    if (na.size() < 12 || nb.size() < 12 || na == nb) return false;
    std::size_t p = 0;
    for (const auto& row : chains::CHAIN_TABLE) {
        for (auto prefix : row.lookalike_prefixes)
            if (na.starts_with(prefix) && nb.starts_with(prefix) && prefix.size() > p) p = prefix.size();
    }
    // Type prefixes are ASCII, so p bytes are p characters.
    const auto ca = code_points(na);
    const auto cb = code_points(nb);
    if (ca.size() <= p + 4 || cb.size() <= p + 4) return false;
    for (std::size_t k = 0; k < 4; ++k) {
        if (ca[p + k] != cb[p + k]) return false;
        if (ca[ca.size() - 4 + k] != cb[cb.size() - 4 + k]) return false;
    }
    return true;
}

std::vector<store::ChangeEvent> detect_suspicious_txs(const store::AddressEntry& entry, chains::Chain chain,
                                                      const std::vector<txscan::TxRecord>& txs, TxSeenState& seen,
                                                      bool first_scan,
                                                      const std::vector<store::AddressEntry>& own_entries,
                                                      std::int64_t now) {
    return detect_suspicious_txs(entry, chain, txs, seen, first_scan, OwnAddresses(own_entries), now);
}

std::vector<store::ChangeEvent> detect_suspicious_txs(const store::AddressEntry& entry, chains::Chain chain,
                                                      const std::vector<txscan::TxRecord>& txs, TxSeenState& seen,
                                                      bool first_scan, const OwnAddresses& own, std::int64_t now) {
    // The receivers this address paid, known after the own addresses.
    std::vector<KnownAddress> paid;
    for (const auto& tx : txs) {
        if (!txscan::same_address(tx.from, entry.addr) || tx.amount == 0 || !tx.listed) continue;
        if (!address_of(tx.to, chain)) continue;
        if (own.holds(tx.to) || holds_address(paid, tx.to)) continue;
        paid.push_back({tx.to, "你轉帳過的 " + short_addr(tx.to)});
    }
    const std::string label = entry.label.empty() ? short_addr(entry.addr) : entry.label;
    const std::string suffix = first_scan ? "（較早的交易）" : "";

    std::vector<store::ChangeEvent> events;
    for (const auto& tx : txs) {
        if (tx.txid.empty()) continue;
        // Recorded before any check, so a clean transaction is not judged again either.
        if (tx_seen_note(seen, tx_seen_key(chain, tx))) continue;

        // Only a transfer the address is a side of, with an address of the chain on the other
        // side, is judged; any other entry of the list is none of the user's business.
        const bool incoming = txscan::same_address(tx.to, entry.addr);
        if (!incoming && !txscan::same_address(tx.from, entry.addr)) continue;
        const std::string& counterparty = incoming ? tx.from : tx.to;
        if (!address_of(counterparty, chain)) continue;
        // Between the address and itself or another of the user's own, a transfer puts no
        // stranger's address into the history, whoever made it (a token's transferFrom of nothing
        // needs no allowance): it is no poisoning, and calling an own address fake would be false.
        if (txscan::same_address(counterparty, entry.addr) || own.holds(counterparty)) continue;
        std::vector<std::string> findings;

        const KnownAddress* alike = own.first_look_alike(counterparty);
        for (auto k = paid.begin(); !alike && k != paid.end(); ++k)
            if (looks_alike(counterparty, k->addr)) alike = &*k;
        if (alike)
            findings.push_back("對方地址 " + short_addr(counterparty) + " 跟「" + alike->name +
                               "」頭尾一樣但不是同一個（仿冒地址）：" + alike->addr);
        if (tx.contract.has_value() && tx.amount == 0) {
            findings.push_back(incoming ? std::string("零元代幣轉帳（地址投毒：讓你的紀錄出現假地址）")
                                        : "零元轉帳「從你的地址」轉給 " + short_addr(counterparty) +
                                              "——不是你做的，是騙子冒名，目的是讓你以後複製到這個假地址");
        }
        if (incoming && !tx.listed) {
            const std::string folded = fold_symbol(tx.symbol);
            for (auto genuine : GENUINE_SYMBOLS) {
                if (folded == genuine) {
                    findings.push_back("假代幣「" + tx.symbol + "」冒充 " + std::string(genuine) +
                                       "（合約不是正牌的，看到的數字是假的）");
                    break;
                }
            }
        }
        if (findings.empty()) continue;

        store::ChangeEvent ev;
        ev.time = chains::local_time_text(tx.time > 0 ? tx.time : now);
        ev.label = label;
        ev.addr = entry.addr;
        ev.chain = std::string(chains::chain_key(chain));
        ev.sym = tx.symbol;
        ev.dec = tx.decimals;
        // Saturate first: a hostile amount of 2^127 or more must neither wrap nor overflow the negation.
        const base::i128 magnitude = base::saturate_to_i128(tx.amount);
        ev.delta = incoming ? magnitude : -magnitude;
        ev.twd = std::nullopt;
        ev.dust = false;
        ev.kind = "poison";
        ev.note = base::join(findings, "；") + suffix + "　對方：" + counterparty;
        ev.txid = tx.txid;
        events.push_back(std::move(ev));
    }
    return events;
}

}  // namespace engine
