// Bitcoin, Litecoin and Dogecoin through the real client against the offline test network.
#include <gtest/gtest.h>

#include "netsim/suite.h"
#include "support.h"
#include "txscan/dispatch.h"

using chains::Chain;
using txscan::TxScanMode;
using namespace txtest;

namespace {

const std::string ME = "bc1qxy2kgdygjrsqtzq2n0yrf2493p83kkfjhx0wlh";

txscan::TxFetchResult fetch(Chain c, const std::string& addr, TxScanMode mode = TxScanMode::FirstScan,
                            std::uint64_t cursor = 0) {
    Pauses p;
    auto r = txscan::fetch_recent_txs(c, addr, mode, cursor, p.fn());
    EXPECT_TRUE(p.ms.empty()) << "the UTXO branches do not pause; the caller paces them";
    return r;
}

class UtxoFetch : public netsim::SuiteWithServer<UtxoFetch> {
public:
    static const char* fixture_folder() { return "tx/utxo"; }

protected:
};

}  // namespace

TEST_F(UtxoFetch, EsploraListInServiceOrderWithPendingAndBrokenItems) {
    // Surrounding white space goes; mode and cursor mean nothing to Bitcoin.
    auto txs = ok_list(fetch(Chain::Btc, " \t" + ME + "\n", TxScanMode::Incremental, 123456));
    auto reqs = net_->requests_to("mempool.space");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"], "GET");
    EXPECT_EQ(reqs[0]["path"], "/api/address/" + ME + "/txs");

    ASSERT_EQ(txs.size(), 5u);
    EXPECT_EQ(txids(txs), "aa01,aa02,aa03,,aa05");
    // Unconfirmed incoming payment.
    EXPECT_EQ(txs[0].from, "bc1qsender0000000000000000000000000000000");
    EXPECT_EQ(txs[0].to, ME);
    EXPECT_EQ(amount(txs[0]), "42000");
    EXPECT_TRUE(txs[0].pending);
    EXPECT_EQ(txs[0].time, 0);
    // Two inputs of 0.6 and 0.4 BTC, 0.69 to another address, 0.3 back: 0.7 BTC out, fee included.
    EXPECT_EQ(txs[1].from, ME);
    EXPECT_EQ(txs[1].to, "bc1qdest00000000000000000000000000000000000");
    EXPECT_EQ(amount(txs[1]), "70000000");
    EXPECT_FALSE(txs[1].pending);
    EXPECT_EQ(txs[1].time, 1700000000);
    EXPECT_EQ(txs[1].symbol, "BTC");
    EXPECT_EQ(txs[1].decimals, 8u);
    EXPECT_TRUE(txs[1].listed);
    EXPECT_FALSE(txs[1].contract);
    // Newly mined coins.
    EXPECT_EQ(txs[2].from, "（挖礦）");
    EXPECT_EQ(amount(txs[2]), "625000000");
    // Broken fields take their defaults; the item still gives a record.
    EXPECT_EQ(txs[3].from, "（挖礦）");
    EXPECT_EQ(amount(txs[3]), "0");
    EXPECT_EQ(txs[3].time, 0);
    EXPECT_FALSE(txs[3].pending);
    // No "status" at all: pending.
    EXPECT_TRUE(txs[4].pending);
    EXPECT_EQ(txs[4].time, 0);
    EXPECT_EQ(amount(txs[4]), "800");

    EXPECT_EQ(ok_list(fetch(Chain::Btc, ME)), txs);
}

TEST_F(UtxoFetch, UpperCaseBech32AddressGetsItsTrueDirectionAndAmount) {
    const std::string upper = "BC1QXY2KGDYGJRSQTZQ2N0YRF2493P83KKFJHX0WLH";
    auto txs = ok_list(fetch(Chain::Btc, upper));
    ASSERT_EQ(txs.size(), 2u);
    EXPECT_EQ(txs[0].from, upper);
    EXPECT_EQ(txs[0].to, "bc1qdest00000000000000000000000000000000000");
    EXPECT_EQ(amount(txs[0]), "800");
    // Others' inputs paid the address more than it spent: incoming net gain, no wrapped difference.
    EXPECT_EQ(txs[1].from, "bc1qpayjoin000000000000000000000000000000");
    EXPECT_EQ(txs[1].to, upper);
    EXPECT_EQ(amount(txs[1]), "3900");
}

TEST_F(UtxoFetch, LitecoinUsesItsOwnHostAndCoin) {
    auto txs = ok_list(fetch(Chain::Ltc, "ltc1qwatched"));
    ASSERT_EQ(txs.size(), 1u);
    EXPECT_EQ(txs[0].symbol, "LTC");
    EXPECT_EQ(txs[0].from, "MLtcSender");
    EXPECT_EQ(amount(txs[0]), "200000000");
    EXPECT_EQ(net_->requests_to("litecoinspace.org").size(), 1u);
}

TEST_F(UtxoFetch, DogecoinList) {
    auto txs = ok_list(fetch(Chain::Doge, "DWatched"));
    auto reqs = net_->requests_to("api.blockcypher.com");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["path"], "/v1/doge/main/addrs/DWatched/full?limit=10");

    ASSERT_EQ(txs.size(), 4u);
    EXPECT_EQ(txids(txs), "dd01,dd02,dd03,");
    EXPECT_TRUE(txs[0].pending);                 // 0 confirmations
    EXPECT_EQ(txs[0].time, 1704164645);          // "received" when there is no "confirmed"
    EXPECT_EQ(txs[0].from, "DSender");
    EXPECT_EQ(amount(txs[0]), "1000000000");
    EXPECT_EQ(txs[0].symbol, "DOGE");
    EXPECT_FALSE(txs[1].pending);
    EXPECT_EQ(txs[1].time, 1704067200);          // "confirmed" wins over "received"
    EXPECT_EQ(txs[1].to, "DOther");              // first of the listed addresses
    EXPECT_EQ(amount(txs[1]), "610000000");
    EXPECT_EQ(txs[2].time, 0);                   // an unreadable "confirmed" does not fall back
    EXPECT_TRUE(txs[2].pending);                 // no "confirmations"
    EXPECT_TRUE(txs[3].pending);                 // a float is not a count
    EXPECT_EQ(txs[3].from, "（挖礦）");
    EXPECT_EQ(amount(txs[3]), "0");
}

TEST_F(UtxoFetch, EmptyAndMissingLists) {
    EXPECT_TRUE(ok_list(fetch(Chain::Btc, "bc1qempty")).empty());
    EXPECT_TRUE(ok_list(fetch(Chain::Doge, "DNoTxs")).empty());
}

TEST_F(UtxoFetch, FailurePaths) {
    struct Case {
        Chain chain;
        const char* addr;
        const char* text;
    } cases[] = {
        {Chain::Btc, "bc1qobject", "交易清單格式看不懂"},
        {Chain::Btc, "bc1qbroken", "回應格式看不懂"},
        {Chain::Btc, "bc1qfails", "伺服器回應 HTTP 500"},
        {Chain::Btc, "bc1qbad", "伺服器說地址有問題（HTTP 400）"},
        {Chain::Doge, "DBusy", "查詢太頻繁，被暫時限制（稍後會自動再查）"},
    };
    for (const auto& c : cases) EXPECT_EQ(err_text(fetch(c.chain, c.addr)), c.text) << c.addr;

    netsim::RefusedNetwork refused;
    EXPECT_EQ(err_text(fetch(Chain::Ltc, "ltc1qwatched")), "連不上伺服器");
    EXPECT_EQ(err_text(fetch(Chain::Doge, "DWatched")), "連不上伺服器");
}
