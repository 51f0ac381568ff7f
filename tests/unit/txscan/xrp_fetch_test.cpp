// XRP Ledger through the real client against the offline test network ("account_tx").
#include <gtest/gtest.h>

#include "netsim/suite.h"
#include "support.h"
#include "txscan/dispatch.h"

using chains::Chain;
using txscan::TxScanMode;
using namespace txtest;

namespace {

class XrpFetch : public netsim::SuiteWithServer<XrpFetch> {
public:
    static const char* fixture_folder() { return "tx/xrp"; }

protected:
    txscan::TxFetchResult fetch(const std::string& addr) {
        Pauses p;
        auto r = txscan::fetch_recent_txs(Chain::Xrp, addr, TxScanMode::Incremental, 5, p.fn());
        EXPECT_TRUE(p.ms.empty());
        return r;
    }
};

}  // namespace

TEST_F(XrpFetch, SuccessfulPaymentsInServerOrder) {
    auto txs = ok_list(fetch("rWatchedAccount"));
    auto reqs = net_->requests_to("s1.ripple.com:51234");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["body"], R"({"method":"account_tx","params":[{"account":"rWatchedAccount","api_version":1,"limit":20}]})");

    // Left out: a failed payment, an offer, an element without "tx", and an issued-currency
    // payment whose value cannot be read (it is not a zero-value transfer).
    ASSERT_EQ(txids(txs), "x01,x02,x05,x06,x07,x10");
    EXPECT_EQ(amount(txs[0]), "1000000");
    EXPECT_EQ(txs[0].symbol, "XRP");
    EXPECT_EQ(txs[0].decimals, 6u);
    EXPECT_TRUE(txs[0].listed);
    EXPECT_FALSE(txs[0].contract);
    EXPECT_EQ(txs[0].time, 1711684800);  // ledger seconds since 2000-01-01
    EXPECT_EQ(txs[0].from, "rSender");
    EXPECT_EQ(txs[0].to, "rWatchedAccount");
    EXPECT_FALSE(txs[0].pending);
    EXPECT_EQ(amount(txs[1]), "1234");  // a partial payment: what was delivered

    const auto& usd = txs[2];
    EXPECT_EQ(usd.symbol, "USD");
    EXPECT_EQ(amount(usd), "12500000");
    EXPECT_EQ(usd.decimals, 6u);
    EXPECT_EQ(usd.contract, "rIssuer");
    EXPECT_FALSE(usd.listed);

    EXPECT_EQ(amount(txs[3]), "7");     // delivered_amount null: the Amount
    EXPECT_EQ(amount(txs[4]), "0");     // delivered_amount not a number of drops
    EXPECT_EQ(txs[4].symbol, "XRP");
    EXPECT_EQ(amount(txs[5]), "500000");  // the sign is dropped
    EXPECT_FALSE(txs[5].contract);        // no issuer
    EXPECT_EQ(txs[5].from, "");
    EXPECT_EQ(txs[5].time, 0);
}

TEST_F(XrpFetch, MissingAndEmptyAccounts) {
    EXPECT_TRUE(ok_list(fetch("rNotFound")).empty());
    EXPECT_TRUE(ok_list(fetch("rEmptyAccount")).empty());
}

TEST_F(XrpFetch, SecondServerWhenTheFirstFails) {
    auto txs = ok_list(fetch("rFirstDown"));
    ASSERT_EQ(txids(txs), "y01");
    EXPECT_EQ(txs[0].time, 946684800);
    EXPECT_EQ(net_->requests_to("xrplcluster.com").size(), 1u);
}

TEST_F(XrpFetch, FailurePaths) {
    EXPECT_EQ(err_text(fetch("rBadRequest")), "XRP 節點錯誤：invalidParams");
    EXPECT_EQ(err_text(fetch("rBothDown")), "回應格式看不懂");
    netsim::RefusedNetwork refused;
    EXPECT_EQ(err_text(fetch("rWatchedAccount")), "連不上伺服器");
}
