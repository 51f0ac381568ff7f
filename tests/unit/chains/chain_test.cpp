/*
 * Unit tests for the chain module's public tables and functions: each chain's tag, key, display
 * name and key lookup, the per-chain coin rows, the market-coin order and price aliasing, explorer
 * address paths, and the welcome text for each layout. The tests share no state. Each one reads
 * the module's constant tables such as ALL_CHAINS and MARKET_COINS and calls its free functions.
 */
#include "chains/chain.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace chains;

TEST(Chain, KeysNamesAndTags) {
    const char* keys[] = {"btc", "ltc", "doge", "eth", "bsc", "pol", "tron", "xrp"};
    const char* names[] = {"比特幣", "萊特幣", "狗狗幣", "以太坊", "BSC（幣安鏈）", "Polygon", "波場 TRON", "瑞波 XRP"};
    // Records store the keys: a chain's key never changes, and a new chain adds its own here.
    ASSERT_EQ(ALL_CHAINS.size(), std::size(keys));
    for (std::size_t i = 0; i < ALL_CHAINS.size(); ++i) {
        // The tag equals the chain's index in ALL_CHAINS, so Eth at index 3 has tag 3.
        EXPECT_EQ(chain_tag(ALL_CHAINS[i]), i);
        EXPECT_EQ(chain_key(ALL_CHAINS[i]), keys[i]);
        EXPECT_EQ(chain_name(ALL_CHAINS[i]), names[i]);
        EXPECT_EQ(chain_from_key(keys[i]), ALL_CHAINS[i]);
    }
    // Key lookup is exact, so changed case, padding and full coin names all return NO_CHAIN.
    for (const char* other : {"BTC", " btc", "btc ", "", "bitcoin", "?"}) EXPECT_EQ(chain_from_key(other), NO_CHAIN) << other;
    EXPECT_EQ(chain_tag(NO_CHAIN), 255);
    EXPECT_EQ(chain_name(NO_CHAIN), "?");
    // Value 8 is one past the eight listed chains, so it gets the fallback name, an empty key and
    // fails is_chain.
    EXPECT_EQ(chain_name(static_cast<Chain>(8)), "?");
    EXPECT_EQ(chain_key(static_cast<Chain>(8)), "");
    EXPECT_FALSE(is_chain(static_cast<Chain>(8)));
    EXPECT_FALSE(is_chain(NO_CHAIN));
}

TEST(Chain, CoinTable) {
    std::size_t total = 0;
    for (Chain c : ALL_CHAINS) {
        auto rows = coin_rows(c);
        ASSERT_FALSE(rows.empty());
        EXPECT_FALSE(rows[0].contract.has_value()) << chain_key(c);  // native coin first
        for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(rows[i].contract.has_value());
        total += rows.size();
    }
    // 21 is the row count summed over all eight chains, so adding a token to any chain changes it.
    EXPECT_EQ(total, 21u);
    EXPECT_TRUE(coin_rows(NO_CHAIN).empty());

    auto eth = coin_rows(Chain::Eth);
    // Eth has its native coin plus seven tokens, so index 7 is its last row.
    ASSERT_EQ(eth.size(), 8u);
    EXPECT_EQ(eth[3].symbol, "APE");
    EXPECT_EQ(eth[7].symbol, "XAUT");
    // Same symbol, different decimals per chain.
    EXPECT_EQ(eth[1].decimals, 6u);
    EXPECT_EQ(coin_rows(Chain::Bsc)[1].decimals, 18u);
    EXPECT_EQ(coin_rows(Chain::Pol)[3].symbol, "USDC.e");
    EXPECT_EQ(coin_rows(Chain::Tron)[1].contract, "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t");
}

TEST(Chain, MarketCoinsFollowTheTable) {
    // Natives in market order with the tokens several chains carry after the first of them, then
    // one chain's own tokens; "USDC.e" is USDC.
    const std::vector<std::string_view> market(MARKET_COINS.begin(), MARKET_COINS.end());
    EXPECT_EQ(market, (std::vector<std::string_view>{"BTC", "ETH", "USDT", "USDC", "BNB", "POL", "TRX", "XRP", "LTC",
                                                     "DOGE", "APE", "BITO", "SHIB", "TON", "XAUT"}));
    EXPECT_EQ(priced_as("USDC.e"), "USDC");
    EXPECT_EQ(priced_as("USDC"), "USDC");
    // priced_as matches case-sensitively and returns a symbol it does not alias unchanged.
    EXPECT_EQ(priced_as("usdc.e"), "usdc.e");
}

TEST(Chain, ExplorerPages) {
    const std::string a = "ADDR";
    struct Case {
        Chain chain;
        const char* path;
    } cases[] = {{Chain::Btc, "/address/ADDR"},          {Chain::Ltc, "/address/ADDR"},
                 {Chain::Doge, "/dogecoin/address/ADDR"}, {Chain::Eth, "/address/ADDR"},
                 {Chain::Bsc, "/address/ADDR"},          {Chain::Pol, "/address/ADDR"},
                 {Chain::Tron, "/#/address/ADDR"},       {Chain::Xrp, "/accounts/ADDR"}};
    for (const auto& c : cases) {
        auto url = explorer_address_url(c.chain, a);
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        auto path = url.substr(url.find('/', 8));
        EXPECT_EQ(path, c.path) << url;
    }
    // NO_CHAIN and the out-of-range value 9 both fall back to the Bitcoin explorer URL.
    EXPECT_EQ(explorer_address_url(NO_CHAIN, a), explorer_address_url(Chain::Btc, a));
    EXPECT_EQ(explorer_address_url(static_cast<Chain>(9), a), explorer_address_url(Chain::Btc, a));
}

TEST(Chain, WelcomeTextNamesEveryCoinInItsOrder) {
    EXPECT_EQ(supported_coins_text(base::Layout::Desktop),
              "支援 BitoPro 冷錢包的全部幣種：BTC、ETH（含 USDT、USDC、APE、BITO、SHIB、TON、XAUT）、"
              "BSC／Polygon（含 USDT、USDC）、TRON（TRX、USDT）、XRP、LTC、DOGE");
    // The phone text differs from the desktop text only by leaving out TRON's coin list in
    // parentheses.
    EXPECT_EQ(supported_coins_text(base::Layout::Phone),
              "支援 BitoPro 冷錢包的全部幣種：BTC、ETH（含 USDT、USDC、APE、BITO、SHIB、TON、XAUT）、"
              "BSC／Polygon（含 USDT、USDC）、TRON、XRP、LTC、DOGE");
}
