/*
 * Runs three txscan rule helpers on fixed inputs and checks each output: address comparison,
 * building a transaction link on a block explorer, and ordering records by time. No network or
 * state is shared between the tests, and each case table reports the failing inputs beside the
 * mismatch.
 */
#include "txscan/rules.h"

#include <gtest/gtest.h>

using chains::Chain;
using txscan::TxRecord;

TEST(SameAddress, HexAddressesIgnoreCaseOthersMatchExactly) {
    // The cases show a case-insensitive match only when the first text starts with "0x" or "0X".
    // Base58 and bech32 texts match only byte for byte, so an upper-case bech32 text differs from
    // its lower-case form here.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"0xdAC17F958D2ee523a2206206994597C13D831ec7", "0xdac17f958d2ee523a2206206994597c13d831ec7", true},
        {"0XDAC17F958D2EE523A2206206994597C13D831EC7", "0xdac17f958d2ee523a2206206994597c13d831ec7", true},
        {"0xdac17f958d2ee523a2206206994597c13d831ec7", "0xdac17f958d2ee523a2206206994597c13d831ec", false},
        {"TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t", "tr7nhqjekqxgtci8q8zy4pl8otszgjlj6t", false},
        {"TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t", "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t", true},
        {"BC1QAR0SRRR7XFKVY5L643LYDNW9RE59GTZZWF5MDQ", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", false},
        // Only the first text's prefix decides.
        {"abcdef", "ABCDEF", false},
        {"0xab", "0XAB", true},
        {"0x", "0X", true},
        {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(txscan::same_address(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(TxExplorerUrl, PathPerChainAndBitcoinForUnknown) {
    const std::string id = "abc";
    // The scheme is checked once, on Bitcoin; the loop below then checks only that each link
    // shares its origin with the address page.
    EXPECT_EQ(txscan::tx_explorer_url(Chain::Btc, id).rfind("https://", 0), 0u);
    for (auto [chain, tail] : std::initializer_list<std::pair<Chain, const char*>>{
             {Chain::Btc, "/tx/abc"},
             {Chain::Ltc, "/tx/abc"},
             {Chain::Doge, "/dogecoin/transaction/abc"},
             {Chain::Eth, "/tx/abc"},
             {Chain::Bsc, "/tx/abc"},
             {Chain::Pol, "/tx/abc"},
             {Chain::Tron, "/#/transaction/abc"},
             {Chain::Xrp, "/transactions/abc"}}) {
        std::string url = txscan::tx_explorer_url(chain, id);
        // Same site as the chain's address page.
        std::string addr = chains::explorer_address_url(chain, "x");
        std::string origin = addr.substr(0, addr.find('/', 8));
        EXPECT_EQ(url, origin + tail) << static_cast<int>(chain);
    }
    // With no chain, the link is the same as Bitcoin's.
    EXPECT_EQ(txscan::tx_explorer_url(chains::NO_CHAIN, "ff"), txscan::tx_explorer_url(Chain::Btc, "ff"));
    // The txid goes in unchanged.
    EXPECT_NE(txscan::tx_explorer_url(Chain::Eth, "a b?c").find("/tx/a b?c"), std::string::npos);
}

TEST(SortNewestFirst, StableWithUndatedLast) {
    auto rec = [](const char* id, std::int64_t t) {
        TxRecord r;
        r.txid = id;
        r.time = t;
        return r;
    };
    // Traced: c (300), then b and d (both 100, in input order), then f at -5, then a and e with
    // time 0 in input order. Only time 0 sorts as undated; a negative time still counts as a date.
    std::vector<TxRecord> txs = {rec("a", 0), rec("b", 100), rec("c", 300), rec("d", 100), rec("e", 0), rec("f", -5)};
    txscan::sort_newest_first(txs);
    std::string order;
    for (const auto& r : txs) order += r.txid;
    EXPECT_EQ(order, "cbdfae");
}
