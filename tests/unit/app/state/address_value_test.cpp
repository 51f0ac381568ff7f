// An address's NT$ value counts exactly its own coin rows on its own chains.
#include <gtest/gtest.h>

#include "app/state/valuation.h"

using namespace app;

TEST(AddressValue, CountsOnlyItsOwnCoinRows) {
    const std::string evm = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    App a;
    a.market.bitopro_prices = {{"eth_twd", 100000.0}, {"usdt_twd", 32.0}, {"usdc_twd", 30.0}, {"btc_twd", 2000000.0}};
    a.records.snapshot[evm + "|eth|ETH"] = "1000000000000000000";   // 1 ETH
    a.records.snapshot[evm + "|pol|USDC.e"] = "2000000";             // 2 USDC.e at the USDC price
    a.records.snapshot[evm + "|bsc|USDT"] = "3000000000000000000";   // 3 USDT, 18 decimals on BSC
    a.records.snapshot[evm + "|btc|BTC"] = "100000000";              // not a chain of the address
    a.records.snapshot[evm + "|eth|FAKE"] = "100";                   // not a coin of the table
    a.records.snapshot[evm + "|eth|USDC"] = 7;                       // not a string: no balance
    a.records.snapshot[evm + "|eth"] = "5";                          // malformed keys
    a.records.snapshot[evm + "|ethx|ETH"] = "5";
    a.records.snapshot[evm + "0|eth|ETH"] = "5000000000000000000";   // a longer address text
    a.records.snapshot[evm.substr(0, 41) + "|eth|ETH"] = "5000000000000000000";  // a shorter one
    EXPECT_DOUBLE_EQ(address_value_twd(a, evm), 100000.0 + 60.0 + 96.0);
    a.records.snapshot.clear();
    EXPECT_DOUBLE_EQ(address_value_twd(a, evm), 0.0);
}
