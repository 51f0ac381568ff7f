// The eight supported chains, their stored keys and display names, the built-in coin table and
// the block-explorer address pages. Pure data and pure functions: safe on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace chains {

// The tag is the number; records store the lower-case key.
enum class Chain : std::uint8_t { Btc = 0, Ltc = 1, Doge = 2, Eth = 3, Bsc = 4, Pol = 5, Tron = 6, Xrp = 7 };

// The value a stored key that names no chain reads back as (display name "?").
inline constexpr Chain NO_CHAIN = static_cast<Chain>(255);

inline constexpr std::array<Chain, 8> ALL_CHAINS = {Chain::Btc, Chain::Ltc, Chain::Doge, Chain::Eth,
                                                    Chain::Bsc, Chain::Pol, Chain::Tron, Chain::Xrp};

// Ethereum, BSC and Polygon share one address text.
constexpr bool is_evm(Chain c) { return c == Chain::Eth || c == Chain::Bsc || c == Chain::Pol; }
constexpr std::uint8_t chain_tag(Chain c) { return static_cast<std::uint8_t>(c); }

// "btc" … "xrp"; the empty text for a value outside the eight chains.
std::string_view chain_key(Chain c);
// Display name ("比特幣" …); "?" for any value outside the eight chains (e.g. NO_CHAIN).
std::string_view chain_name(Chain c);
// Exact lower-case key → chain; anything else → NO_CHAIN.
Chain chain_from_key(std::string_view key);

// One read-only row of the coin table.
struct CoinRow {
    std::string_view symbol;
    std::uint32_t decimals = 0;
    std::optional<std::string_view> contract;  // none for the chain's native coin
};

// The chain's rows, native coin first (empty for a value outside the eight chains). The order
// is significant: balance batches, valuations and history rows follow it.
std::span<const CoinRow> coin_rows(Chain c);

// The coins of the market table, in display order.
inline constexpr std::array<std::string_view, 15> MARKET_COINS = {
    "BTC", "ETH", "USDT", "USDC", "BNB", "POL", "TRX", "XRP", "LTC", "DOGE", "APE", "BITO", "SHIB", "TON", "XAUT"};

// https address page of the chain's block explorer; values outside the eight chains use the
// Bitcoin explorer. The address is inserted unchanged.
std::string explorer_address_url(Chain c, std::string_view address);

}  // namespace chains
