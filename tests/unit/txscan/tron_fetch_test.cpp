// TRON through the real client against the offline test network (TronGrid).
#include <gtest/gtest.h>

#include "chains/address.h"
#include "netsim/suite.h"
#include "support.h"
#include "txscan/dispatch.h"

using chains::Chain;
using txscan::TxScanMode;
using namespace txtest;

namespace {

class TronFetch : public netsim::SuiteWithServer<TronFetch> {
public:
    static const char* fixture_folder() { return "tx/tron"; }

protected:
    txscan::TxFetchResult fetch(const std::string& addr) {
        return txscan::fetch_recent_txs(Chain::Tron, addr, TxScanMode::Incremental, 5, pauses.fn());
    }
    std::vector<std::string> paths() { return paths_to("api.trongrid.io"); }
    Pauses pauses;
};

}  // namespace

TEST_F(TronFetch, TokenAndNativeTransfersMergedNewestFirst) {
    auto txs = ok_list(fetch("TWatchedAddr"));
    EXPECT_EQ(paths(), (std::vector<std::string>{"/v1/accounts/TWatchedAddr/transactions/trc20?limit=30",
                                                 "/v1/accounts/TWatchedAddr/transactions?limit=20&only_confirmed=true"}));
    EXPECT_EQ(pauses.ms, (std::vector<long>{1200}));

    // Left out: an approval, token transfers whose value cannot be read, smart-contract calls and
    // elements without a contract.
    ASSERT_EQ(txids(txs), "t06,t03,n01,t01,t04,n04");

    EXPECT_EQ(txs[0].decimals, 6u);  // a negative decimals count is not used
    EXPECT_EQ(txs[0].symbol, "OTH");

    EXPECT_EQ(txs[1].symbol, "USDТ");  // a look-alike symbol is kept as the service gives it
    EXPECT_EQ(txs[1].decimals, 18u);
    EXPECT_FALSE(txs[1].listed);
    EXPECT_EQ(amount(txs[1]), "0");
    EXPECT_EQ(txs[1].contract, "TFakeTokenContract");

    const auto& trx = txs[2];
    EXPECT_EQ(trx.symbol, "TRX");
    EXPECT_EQ(trx.decimals, 6u);
    EXPECT_TRUE(trx.listed);
    EXPECT_FALSE(trx.contract);
    EXPECT_EQ(trx.from, "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t");  // converted from "41…"
    EXPECT_EQ(trx.to, chains::tron_hex_to_base58("411111111111111111111111111111111111111111"));
    EXPECT_EQ(trx.to.front(), 'T');
    EXPECT_EQ(amount(trx), "1000000");
    EXPECT_EQ(trx.time, 1765000100);

    const auto& usdt = txs[3];
    EXPECT_EQ(usdt.symbol, "USDT");
    EXPECT_TRUE(usdt.listed);
    EXPECT_EQ(usdt.time, 1765000000);  // milliseconds, remainder dropped
    EXPECT_EQ(usdt.from, "TSenderAddr");
    EXPECT_EQ(usdt.to, "TWatchedAddr");
    EXPECT_EQ(usdt.contract, "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t");

    EXPECT_EQ(txs[4].symbol, "?");
    EXPECT_EQ(txs[4].decimals, 6u);
    EXPECT_EQ(txs[4].time, 0);
    EXPECT_EQ(amount(txs[4]), "12");

    EXPECT_EQ(txs[5].from, "not hex");
    EXPECT_EQ(txs[5].to, "");
    EXPECT_EQ(amount(txs[5]), "0");
}

TEST_F(TronFetch, EmptyLists) { EXPECT_TRUE(ok_list(fetch("TEmptyAddr")).empty()); }

TEST_F(TronFetch, EitherRequestFailingFailsTheFetch) {
    EXPECT_EQ(err_text(fetch("TFailFirst")), "伺服器回應 HTTP 500");
    EXPECT_EQ(paths().size(), 1u);  // no request for the native transfers
    EXPECT_TRUE(pauses.ms.empty());

    EXPECT_EQ(err_text(fetch("TFailSecond")), "查詢太頻繁，被暫時限制（稍後會自動再查）");

    netsim::RefusedNetwork refused;
    EXPECT_EQ(err_text(fetch("TWatchedAddr")), "連不上伺服器");
}
