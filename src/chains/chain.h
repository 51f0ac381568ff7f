// The eight supported chains and, in one table with a row per chain, everything about a chain that
// is data: its stored key and display name, the built-in coin table, the block-explorer pages, the
// pauses its public services ask for, its cursor-key prefix in the scan memory, the prefixes a
// faked address copies and its part of the welcome text. Pure data and pure functions: safe on any
// thread.
//
// To add a chain:
//  1. here: a value in `Chain`, its case in `is_chain`, its row at the end of `CHAIN_TABLE` and its
//     place in `MARKET_ORDER`; its coins then join the market table, the live test's price pairs
//     and the names fake tokens borrow (engine/suspicious.h) by themselves;
//  2. chains/address.cpp: how `classify_address` recognises the chain's addresses;
//  3. chains/balances.cpp and txscan/dispatch.cpp: its cases in the balance request and reading
//     (`ask`, `read_reply`) and in `fetch_recent_txs` (with an adapter of its own when none of the
//     others fits);
//  4. net/hosts.h: the hosts of any service the chain needs that is not there yet;
//  5. selftest/livetest.cpp: a sample address of the chain and the chain's place in `PAIR_ORDER`
//     (what the live test must report without a network follows from these, see
//     tests/livetest_expectations);
//  6. the tests: its key, name and coins in tests/unit/chains/chain_test.cpp (the market coins
//     too), its failing reply in tests/unit/chains/balances_test.cpp, the replies its services
//     give for the sample address in tests/netsim/fixtures/live (the live test's run with every
//     service answering), the counts and coin lines in tests/unit/selftest/livetest_test.cpp,
//     and tests of any new adapter.
// The build fails until 1, 3, 5 and the balances test are done.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/layout.h"

namespace chains {

// The tag is the number; records store the lower-case key.
enum class Chain : std::uint8_t { Btc = 0, Ltc = 1, Doge = 2, Eth = 3, Bsc = 4, Pol = 5, Tron = 6, Xrp = 7 };

// The value a stored key that names no chain reads back as (display name "?").
inline constexpr Chain NO_CHAIN = static_cast<Chain>(255);

constexpr std::uint8_t chain_tag(Chain c) { return static_cast<std::uint8_t>(c); }

// True for the values of the enumeration. Every value is named here, so a new one does not build
// (-Werror=switch) until it is, and the checks below the table then ask for its row.
constexpr bool is_chain(Chain c) {
    switch (c) {
        case Chain::Btc:
        case Chain::Ltc:
        case Chain::Doge:
        case Chain::Eth:
        case Chain::Bsc:
        case Chain::Pol:
        case Chain::Tron:
        case Chain::Xrp: return true;
    }
    return false;
}

// One read-only row of the coin table.
struct CoinRow {
    std::string_view symbol;
    std::uint32_t decimals = 0;
    std::optional<std::string_view> contract;  // none for the chain's native coin
    // The most of the coin that can exist, in whole coins: its published supply cap, or where it
    // has none a bound clearly above all there is (several times today's supply). A balance
    // reply beyond it cannot be true and is refused.
    std::uint64_t most_whole = 0;
};

inline constexpr CoinRow BTC_COINS[] = {{"BTC", 8, std::nullopt, 21'000'000}};
inline constexpr CoinRow LTC_COINS[] = {{"LTC", 8, std::nullopt, 84'000'000}};
inline constexpr CoinRow DOGE_COINS[] = {{"DOGE", 8, std::nullopt, 1'000'000'000'000}};
inline constexpr CoinRow ETH_COINS[] = {
    {"ETH", 18, std::nullopt, 1'000'000'000},
    {"USDT", 6, "0xdAC17F958D2ee523a2206206994597C13D831ec7", 1'000'000'000'000},
    {"USDC", 6, "0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48", 1'000'000'000'000},
    {"APE", 18, "0x4d224452801ACEd8B2F0aebE155379bb5D594381", 1'000'000'000},
    {"BITO", 18, "0x93b1e78a3e652cd2e71c4a767595b77282344932", 10'000'000'000},
    {"SHIB", 18, "0x95aD61b0a150d79219dCF64E1E6Cc01f0B64C4cE", 1'000'000'000'000'000},
    {"TON", 9, "0x582d872A1B094FC48F5DE31D3B73F2D9bE47def1", 100'000'000'000},
    {"XAUT", 6, "0x68749665FF8D2d112Fa859AA293F07A622782F38", 10'000'000'000},  // above all gold mined, in ounces
};
inline constexpr CoinRow BSC_COINS[] = {
    {"BNB", 18, std::nullopt, 200'000'000},
    {"USDT", 18, "0x55d398326f99059fF775485246999027B3197955", 1'000'000'000'000},
    {"USDC", 18, "0x8AC76a51cc950d9822D68b83fE1Ad97B32Cd580d", 1'000'000'000'000},
};
inline constexpr CoinRow POL_COINS[] = {
    {"POL", 18, std::nullopt, 100'000'000'000},
    {"USDT", 6, "0xc2132D05D31c914a87C6611C10748AEb04B58e8F", 1'000'000'000'000},
    {"USDC", 6, "0x3c499c542cEF5E3811e1192ce70d8cC03d5c3359", 1'000'000'000'000},
    {"USDC.e", 6, "0x2791Bca1f2de4661ED88A30C99A7a9449Aa84174", 1'000'000'000'000},
};
inline constexpr CoinRow TRON_COINS[] = {
    {"TRX", 6, std::nullopt, 1'000'000'000'000},
    {"USDT", 6, "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t", 1'000'000'000'000},
};
inline constexpr CoinRow XRP_COINS[] = {{"XRP", 6, std::nullopt, 100'000'000'000}};

inline constexpr std::string_view BTC_LOOKALIKE[] = {"bc1q", "bc1p"};
inline constexpr std::string_view LTC_LOOKALIKE[] = {"ltc1", "M", "L"};
inline constexpr std::string_view DOGE_LOOKALIKE[] = {"D"};
inline constexpr std::string_view TRON_LOOKALIKE[] = {"T"};
inline constexpr std::string_view XRP_LOOKALIKE[] = {"r"};

using Millis = std::chrono::milliseconds;

struct ChainRow {
    Chain chain;
    std::string_view key;   // stored in records and in the scan memory
    std::string_view name;  // display name
    // The block explorer: its address page up to the address, and the same site's transaction
    // page, path only, up to the transaction id.
    std::string_view explorer;
    std::string_view explorer_tx;
    // Native coin first. The order is significant: balance batches, valuations and history rows
    // follow it.
    std::span<const CoinRow> coins;
    // Address-type prefixes: a faked address copies the 4 characters after the prefix.
    std::span<const std::string_view> lookalike_prefixes;
    // Before the address in the scan memory's block-cursor key, so that chains sharing one
    // address text keep their cursors apart.
    std::string_view cursor_prefix;
    // The least time between the starts of two balance queries of the chain in a query run.
    Millis balance_spacing;
    // The pause after each transaction scan of an address: in a query run, and in the live test.
    Millis after_tx_scan;
    Millis after_live_tx_scan;
    // The chain's coins in the welcome text of the desktop and of the phone, at `welcome_place`
    // (from 0) among the parts; an empty part: named in another chain's part.
    int welcome_place;
    std::string_view welcome;
    std::string_view welcome_phone;
};

// One row per chain, in tag order.
inline constexpr std::array CHAIN_TABLE = {
    ChainRow{.chain = Chain::Btc, .key = "btc", .name = "比特幣",
             .explorer = "https://mempool.space/address/", .explorer_tx = "/tx/",
             .coins = BTC_COINS, .lookalike_prefixes = BTC_LOOKALIKE, .cursor_prefix = "",
             .balance_spacing = Millis(0), .after_tx_scan = Millis(250), .after_live_tx_scan = Millis(500),
             .welcome_place = 0, .welcome = "BTC", .welcome_phone = "BTC"},
    ChainRow{.chain = Chain::Ltc, .key = "ltc", .name = "萊特幣",
             .explorer = "https://litecoinspace.org/address/", .explorer_tx = "/tx/",
             .coins = LTC_COINS, .lookalike_prefixes = LTC_LOOKALIKE, .cursor_prefix = "",
             .balance_spacing = Millis(0), .after_tx_scan = Millis(250), .after_live_tx_scan = Millis(500),
             .welcome_place = 5, .welcome = "LTC", .welcome_phone = "LTC"},
    ChainRow{.chain = Chain::Doge, .key = "doge", .name = "狗狗幣",
             .explorer = "https://blockchair.com/dogecoin/address/", .explorer_tx = "/dogecoin/transaction/",
             .coins = DOGE_COINS, .lookalike_prefixes = DOGE_LOOKALIKE, .cursor_prefix = "",
             .balance_spacing = Millis(700), .after_tx_scan = Millis(250), .after_live_tx_scan = Millis(500),
             .welcome_place = 6, .welcome = "DOGE", .welcome_phone = "DOGE"},
    ChainRow{.chain = Chain::Eth, .key = "eth", .name = "以太坊",
             .explorer = "https://etherscan.io/address/", .explorer_tx = "/tx/",
             .coins = ETH_COINS, .lookalike_prefixes = {}, .cursor_prefix = "",
             .balance_spacing = Millis(0), .after_tx_scan = Millis(250), .after_live_tx_scan = Millis(500),
             .welcome_place = 1, .welcome = "ETH（含 USDT、USDC、APE、BITO、SHIB、TON、XAUT）",
             .welcome_phone = "ETH（含 USDT、USDC、APE、BITO、SHIB、TON、XAUT）"},
    ChainRow{.chain = Chain::Bsc, .key = "bsc", .name = "BSC（幣安鏈）",
             .explorer = "https://bscscan.com/address/", .explorer_tx = "/tx/",
             .coins = BSC_COINS, .lookalike_prefixes = {}, .cursor_prefix = "",
             .balance_spacing = Millis(0), .after_tx_scan = Millis(250), .after_live_tx_scan = Millis(500),
             .welcome_place = 2, .welcome = "BSC／Polygon（含 USDT、USDC）",
             .welcome_phone = "BSC／Polygon（含 USDT、USDC）"},
    ChainRow{.chain = Chain::Pol, .key = "pol", .name = "Polygon",
             .explorer = "https://polygonscan.com/address/", .explorer_tx = "/tx/",
             .coins = POL_COINS, .lookalike_prefixes = {}, .cursor_prefix = "pol:",
             .balance_spacing = Millis(0), .after_tx_scan = Millis(250), .after_live_tx_scan = Millis(500),
             .welcome_place = -1, .welcome = "", .welcome_phone = ""},  // named with BSC
    ChainRow{.chain = Chain::Tron, .key = "tron", .name = "波場 TRON",
             .explorer = "https://tronscan.org/#/address/", .explorer_tx = "/#/transaction/",
             .coins = TRON_COINS, .lookalike_prefixes = TRON_LOOKALIKE, .cursor_prefix = "",
             .balance_spacing = Millis(0), .after_tx_scan = Millis(1200), .after_live_tx_scan = Millis(1500),
             .welcome_place = 3, .welcome = "TRON（TRX、USDT）", .welcome_phone = "TRON"},
    ChainRow{.chain = Chain::Xrp, .key = "xrp", .name = "瑞波 XRP",
             .explorer = "https://livenet.xrpl.org/accounts/", .explorer_tx = "/transactions/",
             .coins = XRP_COINS, .lookalike_prefixes = XRP_LOOKALIKE, .cursor_prefix = "",
             .balance_spacing = Millis(0), .after_tx_scan = Millis(250), .after_live_tx_scan = Millis(500),
             .welcome_place = 4, .welcome = "XRP", .welcome_phone = "XRP"},
};

// Row i is the chain with tag i, and the value after the last row is no chain: a value added to
// the enumeration (and to `is_chain`) without its row stops the build here.
constexpr bool rows_match_chains() {
    for (std::size_t i = 0; i < CHAIN_TABLE.size(); ++i)
        if (chain_tag(CHAIN_TABLE[i].chain) != i || !is_chain(CHAIN_TABLE[i].chain)) return false;
    return !is_chain(static_cast<Chain>(CHAIN_TABLE.size()));
}
static_assert(rows_match_chains(), "CHAIN_TABLE needs one row per value of Chain, in tag order");

// The non-empty welcome parts take the places 0, 1, 2 … once each.
constexpr bool welcome_places_ok() {
    int parts = 0;
    for (const auto& row : CHAIN_TABLE) parts += row.welcome.empty() ? 0 : 1;
    for (int place = 0; place < parts; ++place) {
        int at = 0;
        for (const auto& row : CHAIN_TABLE)
            if (!row.welcome.empty() && row.welcome_place == place) ++at;
        if (at != 1) return false;
    }
    return true;
}
static_assert(welcome_places_ok(), "each welcome part needs a place of its own");

inline constexpr std::array<Chain, CHAIN_TABLE.size()> ALL_CHAINS = [] {
    std::array<Chain, CHAIN_TABLE.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = CHAIN_TABLE[i].chain;
    return all;
}();

// The chain's row; a value outside the chains reads Bitcoin's row, whose explorer every link of
// an unknown chain has always used.
constexpr const ChainRow& chain_row(Chain c) { return CHAIN_TABLE[is_chain(c) ? chain_tag(c) : 0]; }

// "btc" … "xrp"; the empty text for a value outside the eight chains.
std::string_view chain_key(Chain c);
// Display name ("比特幣" …); "?" for any value outside the eight chains (e.g. NO_CHAIN).
std::string_view chain_name(Chain c);
// Exact lower-case key → chain; anything else → NO_CHAIN.
Chain chain_from_key(std::string_view key);

// The chain's coin rows (empty for a value outside the eight chains).
std::span<const CoinRow> coin_rows(Chain c);

// The coin whose price a coin takes: a bridged copy ("USDC.e") is priced as its original.
constexpr std::string_view priced_as(std::string_view symbol) { return symbol == "USDC.e" ? "USDC" : symbol; }

// Coin symbols, each once, in the order added; there is room for every row of the coin table.
struct CoinSymbols {
    static constexpr std::size_t ROOM = [] {
        std::size_t rows = 0;
        for (const auto& row : CHAIN_TABLE) rows += row.coins.size();
        return rows;
    }();
    std::array<std::string_view, ROOM> at{};
    std::size_t size = 0;

    constexpr const std::string_view* begin() const { return at.data(); }
    constexpr const std::string_view* end() const { return at.data() + size; }
    constexpr bool contains(std::string_view symbol) const {
        for (std::string_view s : *this)
            if (s == symbol) return true;
        return false;
    }
    constexpr void add(std::string_view symbol) {
        if (!contains(symbol)) at[size++] = symbol;
    }
};

// Each chain once: how the lists of coins below order the chains.
template <std::size_t N>
constexpr bool is_chain_order(const std::array<Chain, N>& order) {
    if (N != CHAIN_TABLE.size()) return false;
    for (const auto& row : CHAIN_TABLE) {
        std::size_t seen = 0;
        for (Chain c : order) seen += c == row.chain ? 1 : 0;
        if (seen != 1) return false;
    }
    return true;
}

// The coins of the table as priced, each once: every chain's native coin in `order`, each
// followed by those of the chain's tokens that other chains carry too (the stablecoins), then the
// tokens of one chain only, again in `order`.
template <std::size_t N>
constexpr CoinSymbols coins_in_chain_order(const std::array<Chain, N>& order) {
    auto carried_elsewhere = [](Chain chain, std::string_view symbol) {
        for (const auto& row : CHAIN_TABLE)
            for (const CoinRow& coin : row.coins)
                if (row.chain != chain && coin.symbol == symbol) return true;
        return false;
    };
    CoinSymbols out;
    for (Chain c : order) {
        const auto coins = chain_row(c).coins;
        for (std::size_t i = 0; i < coins.size(); ++i)
            if (i == 0 || carried_elsewhere(c, coins[i].symbol)) out.add(priced_as(coins[i].symbol));
    }
    for (Chain c : order)
        for (const CoinRow& coin : chain_row(c).coins) out.add(priced_as(coin.symbol));
    return out;
}

// The symbols a constant function gathers, as an array of their exact number.
template <CoinSymbols (*gather)()>
constexpr auto symbol_array() {
    constexpr CoinSymbols found = gather();
    std::array<std::string_view, found.size> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = found.at[i];
    return out;
}

// The chains in the order of the market table.
inline constexpr std::array MARKET_ORDER = {Chain::Btc, Chain::Eth,  Chain::Bsc, Chain::Pol,
                                            Chain::Tron, Chain::Xrp, Chain::Ltc, Chain::Doge};
static_assert(is_chain_order(MARKET_ORDER), "MARKET_ORDER needs every chain once");

constexpr CoinSymbols market_coins() { return coins_in_chain_order(MARKET_ORDER); }

// The coins of the market table, in display order.
inline constexpr auto MARKET_COINS = symbol_array<market_coins>();

// https address page of the chain's block explorer; values outside the eight chains use the
// Bitcoin explorer. The address is inserted unchanged.
std::string explorer_address_url(Chain c, std::string_view address);

// "支援 BitoPro 冷錢包的全部幣種：BTC、…": the chains' welcome parts, in place order, in the
// layout's form.
const std::string& supported_coins_text(base::Layout layout);

}  // namespace chains
