/*
 * Checks how held coins are turned into Taiwan-dollar values and how prices and daily changes are
 * shown. Prices are looked up by a symbol-derived key; an address's value sums each snapshot
 * balance on every chain its class lists, times that coin's price; the list total sums own
 * entries, skipping watch groups and counting an address as often as it is listed.
 * snapshot_holdings_next walks a chain's coin rows with a cursor held in SnapshotHoldings, taking
 * amounts from the snapshot and counting zero rows it hides. format_price and change_24h_text are
 * checked against fixed tables of inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state/valuation.h"
#include "chains/chain.h"
#include "chains/prices.h"
#include "store/snapshot.h"

using namespace app;

namespace {
App sample() {
    App a;
    // Prices are keyed by lowercase symbol plus "_twd".
    a.market.bitopro_prices = {{"btc_twd", 2000000.0}, {"eth_twd", 100000.0}, {"usdc_twd", 32.0}, {"usdt_twd", 32.5}};
    a.records.groups = {{"我的錢包", 1000000, false}, {"觀察", 1000000, true}};
    // The BTC address appears twice, once in the watched group; only the first counts toward the
    // total.
    a.records.addresses = {{"", "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "我的錢包", false},
                   {"", "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "我的錢包", false},
                   {"", "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "觀察", false}};
    a.records.snapshot["bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4|btc|BTC"] = "50000000";  // 0.5 BTC
    a.records.snapshot["0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed|eth|ETH"] = "1000000000000000000";
    a.records.snapshot["0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed|bsc|USDT"] = "2000000000000000000";
    a.records.snapshot["0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed|pol|USDC"] = 5;  // not a string: no balance
    return a;
}
}  // namespace

TEST(Valuation, PriceKey) {
    App a = sample();
    EXPECT_EQ(chains::twd_price_key("USDC.e"), "usdc_twd");
    EXPECT_EQ(chains::twd_price_key("BTC"), "btc_twd");
    // "USDC.e" is priced through the USDC key, so it gets 32.0.
    EXPECT_EQ(price_twd(a, "USDC.e"), 32.0);
    EXPECT_EQ(price_twd(a, "BTC"), 2000000.0);
    EXPECT_EQ(price_twd(a, "usdc.e"), std::nullopt);  // only the exact "USDC.e" is renamed
    EXPECT_EQ(price_twd(a, "APE"), std::nullopt);
}

TEST(Valuation, AddressAndTotal) {
    App a = sample();
    EXPECT_DOUBLE_EQ(address_value_twd(a, "not an address"), 0.0);
    // 50000000 at 8 decimals is 0.5 BTC; at 2,000,000 that gives 1,000,000.
    EXPECT_DOUBLE_EQ(address_value_twd(a, "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4"), 1000000.0);
    // A "0x" address is valued over Ethereum, BSC and Polygon together.
    EXPECT_DOUBLE_EQ(address_value_twd(a, "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"), 100000.0 + 65.0);
    EXPECT_DOUBLE_EQ(total_value_twd(a), 1000000.0 + 100065.0);  // the watch entry is left out
    App empty;
    EXPECT_DOUBLE_EQ(total_value_twd(empty), 0.0);
    a.records.addresses.resize(1);
    a.records.addresses.push_back(a.records.addresses[0]);
    // The list is marked changed before the total is asked for again.
    a.figures.changed(figure_inputs::LIST);
    EXPECT_DOUBLE_EQ(total_value_twd(a), 2000000.0);  // listed twice, counted twice
}

// Each held coin is valued from the entry it stands in, kept in the snapshot: every address's
// value and the list's total are those worked out afresh, key by key, with the snapshot's own
// look-ups.
TEST(Valuation, FiguresAreThoseOfTheSnapshotKeyByKey) {
    App a;
    const std::vector<std::string> addrs = {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4",
                                            "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed",
                                            "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh",
                                            "ltc1qxtm55gultqzhqzl2p3ks50hg2478y3hehuj6dz",
                                            "DEa7damK8MsbdCJztidBasZKVsDLJifWfE"};
    a.records.groups = {{"我的錢包", 1000000, false}};
    // n grows by one per coin row, so every row gets its own nonzero amount (n × 1000003) and
    // price (10 + n).
    std::uint64_t n = 1;
    for (const std::string& addr : addrs) {
        a.records.addresses.push_back({"", addr, "我的錢包", false});
        for (chains::Chain chain : address_class(a, addr).chains)
            for (const chains::CoinRow& row : chains::coin_rows(chain)) {
                a.records.snapshot[store::snapshot_key(addr, chains::chain_key(chain), row.symbol)] =
                    std::to_string(n * 1000003);
                a.market.bitopro_prices[chains::twd_price_key(row.symbol)] = 10.0 + static_cast<double>(n);
                ++n;
            }
    }
    double total = 0;
    for (const std::string& addr : addrs) {
        double fresh = 0;
        for (chains::Chain chain : address_class(a, addr).chains) {
            // Starts at cursor 0 with no hidden-row counter, since this walk only sums.
            SnapshotHoldings listing{0, addr, chain, &a, nullptr};
            while (auto h = snapshot_holdings_next(listing)) {
                ASSERT_TRUE(h->amount) << h->key;
                fresh += coin_value_twd(price_twd(a, h->symbol).value_or(0.0), *h->amount, h->decimals);
            }
        }
        EXPECT_GT(fresh, 0.0) << addr;
        // A relative tolerance of 1e-12 allows for a different order of adding up the same terms.
        EXPECT_NEAR(address_value_twd(a, addr), fresh, fresh * 1e-12) << addr;
        total += fresh;
    }
    EXPECT_NEAR(total_value_twd(a), total, total * 1e-12);
}

TEST(Valuation, HoldingRows) {
    App a = sample();
    std::string addr = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
    a.records.snapshot[addr + "|btc|BTC"] = "0";
    std::size_t hidden = 0;
    // With show_zero off, a zero balance is skipped and counted in hidden.
    SnapshotHoldings l{0, addr, chains::Chain::Btc, &a, &hidden};
    EXPECT_EQ(snapshot_holdings_next(l), std::nullopt);
    EXPECT_EQ(hidden, 1u);
    a.records.settings.show_zero = true;
    hidden = 0;
    l = SnapshotHoldings{0, addr, chains::Chain::Btc, &a, &hidden};
    auto row = snapshot_holdings_next(l);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->key, addr + "|btc|BTC");
    EXPECT_EQ(row->amount, base::i128{0});
    // BTC rows use 8 decimals.
    EXPECT_EQ(row->decimals, 8u);
    // A row without a snapshot entry is listed without an amount.
    a.records.settings.show_zero = false;
    std::string evm = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    l = SnapshotHoldings{0, evm, chains::Chain::Pol, &a, &hidden};
    std::size_t rows = 0, without = 0;
    while (auto r = snapshot_holdings_next(l)) {
        ++rows;
        if (!r->amount) ++without;
    }
    EXPECT_EQ(rows, chains::coin_rows(chains::Chain::Pol).size());
    // The Polygon rows have no usable string in the snapshot, so every row comes back without an
    // amount.
    EXPECT_EQ(without, rows);
}

TEST(Valuation, PriceText) {
    struct Case { double x; const char* want; };
    const Case cases[] = {
        {1000, "1,000.00"}, {1234567.891, "1,234,567.89"}, {999.5, "999.5000"}, {1, "1.0000"}, {0.5, "0.5000"},
        {0.05, "0.05000"}, {0.000000001, "0.000000001000"}, {1e-20, "0.000000000000"}, {0, "0"}, {-3, "0"},
        {std::nan(""), "0"}, {123456.125, "123,456.12"}, {100, "100.0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_price(c.x), c.want) << c.x;
}

TEST(Valuation, ChangeLabel) {
    struct Case { double v; const char* text; int slot; };
    // Only changes clearly above or below zero get an arrow and slot 13 or 14; 0.005 still prints
    // as +0.01% but stays in the flat slot 11.
    const Case cases[] = {{1.234, "▲+1.23%", 13}, {-0.5, "▼-0.50%", 14}, {0.004, "+0.00%", 11},
                          {0.005, "+0.01%", 11}, {-0.005, "-0.01%", 11}, {0, "+0.00%", 11}};
    for (const auto& c : cases) {
        auto l = change_24h_text(c.v);
        EXPECT_EQ(l.text, c.text) << c.v;
        EXPECT_EQ(l.slot, c.slot) << c.v;
    }
}
