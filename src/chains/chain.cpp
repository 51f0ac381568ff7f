/*
 * Chain lookups read CHAIN_TABLE; values outside the eight chains yield an empty key, "?", or no
 * coins rather than another chain's row.
 */
#include "chains/chain.h"

namespace chains {

namespace {

// Tries places 0, 1, 2… and stops at the first place no non-empty part holds; welcome_places_ok
// keeps the places gapless, so Polygon's empty part at -1 is never reached.
std::string coins_text(base::Layout layout) {
    std::string text = "支援 BitoPro 冷錢包的全部幣種：";
    for (int place = 0;; ++place) {
        const ChainRow* at = nullptr;
        for (const auto& row : CHAIN_TABLE)
            if (!row.welcome.empty() && row.welcome_place == place) at = &row;
        if (!at) return text;
        if (place > 0) text += "、";
        text += layout == base::Layout::Phone ? at->welcome_phone : at->welcome;
    }
}

}  // namespace

std::string_view chain_key(Chain c) { return is_chain(c) ? chain_row(c).key : std::string_view{}; }

std::string_view chain_name(Chain c) { return is_chain(c) ? chain_row(c).name : std::string_view{"?"}; }

Chain chain_from_key(std::string_view key) {
    for (const auto& row : CHAIN_TABLE)
        if (row.key == key) return row.chain;
    return NO_CHAIN;
}

std::span<const CoinRow> coin_rows(Chain c) { return is_chain(c) ? chain_row(c).coins : std::span<const CoinRow>{}; }

std::string explorer_address_url(Chain c, std::string_view address) {
    std::string url(chain_row(c).explorer);
    url.append(address);
    return url;
}

// Each text is built once, on the first call; the returned reference stays valid for the program's
// lifetime.
const std::string& supported_coins_text(base::Layout layout) {
    static const std::string desktop = coins_text(base::Layout::Desktop);
    static const std::string phone = coins_text(base::Layout::Phone);
    return layout == base::Layout::Phone ? phone : desktop;
}

}  // namespace chains
