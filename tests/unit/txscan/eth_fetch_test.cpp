// Ethereum through the real client against the offline test network (Blockscout-style API).
#include <gtest/gtest.h>

#include "netsim/suite.h"
#include "support.h"
#include "txscan/dispatch.h"

using chains::Chain;
using txscan::TxScanMode;
using namespace txtest;

namespace {

class EthFetch : public netsim::SuiteWithServer<EthFetch> {
public:
    static const char* fixture_folder() { return "tx/eth"; }

protected:
    txscan::TxFetchResult fetch(const std::string& addr) {
        return txscan::fetch_recent_txs(Chain::Eth, addr, TxScanMode::Incremental, 99, pauses.fn());
    }
    std::vector<std::string> paths() { return paths_to("eth.blockscout.com"); }
    Pauses pauses;
};

}  // namespace

TEST_F(EthFetch, TokenTransfersAndNativeTransactionsMergedNewestFirst) {
    const std::string me = "0xAbC0000000000000000000000000000000000001";
    auto txs = ok_list(fetch(me));
    // The address goes into the paths as written; a 0.3 s pause between the two requests.
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/v2/addresses/" + me + "/token-transfers?type=ERC-20",
                                                 "/api/v2/addresses/" + me + "/transactions"}));
    EXPECT_EQ(pauses.ms, (std::vector<long>{300}));

    // Left out: native value 0, failed, value not a text; token transfers whose amount cannot be read.
    // At equal times token transfers stay ahead; undated records go last.
    ASSERT_EQ(txids(txs), "0xt2,0xt1,0xn4,0xt5,0xt6,0xn3");
    const auto& fake = txs[0];
    EXPECT_EQ(fake.symbol, "USDТ");
    EXPECT_EQ(fake.decimals, 8u);
    EXPECT_EQ(amount(fake), "0");  // a real zero-value transfer stays
    EXPECT_FALSE(fake.listed);
    EXPECT_EQ(fake.contract, "0x9999999999999999999999999999999999999999");
    EXPECT_EQ(fake.time, 1704240000);

    const auto& usdt = txs[1];  // contract in lower case still finds the coin row
    EXPECT_EQ(usdt.symbol, "USDT");
    EXPECT_EQ(usdt.decimals, 6u);
    EXPECT_TRUE(usdt.listed);
    EXPECT_EQ(amount(usdt), "1000000");
    EXPECT_EQ(usdt.from, "0x2222222222222222222222222222222222222222");
    EXPECT_EQ(usdt.to, "0xabc0000000000000000000000000000000000001");
    EXPECT_EQ(usdt.time, 1704164645);
    EXPECT_FALSE(usdt.pending);

    const auto& eth = txs[2];
    EXPECT_EQ(eth.symbol, "ETH");
    EXPECT_EQ(eth.decimals, 18u);
    EXPECT_TRUE(eth.listed);
    EXPECT_FALSE(eth.contract);
    EXPECT_EQ(amount(eth), "2000");
    EXPECT_FALSE(eth.pending);

    const auto& odd = txs[3];  // no token object, unreadable decimals, no receiver
    EXPECT_EQ(odd.symbol, "?");
    EXPECT_EQ(odd.decimals, 18u);
    EXPECT_EQ(odd.contract, "");
    EXPECT_EQ(odd.to, "");
    EXPECT_EQ(amount(odd), "5");

    EXPECT_EQ(txs[4].symbol, "USDC");
    EXPECT_EQ(txs[4].time, 0);
    EXPECT_TRUE(txs[5].pending);  // status null: not yet mined
    EXPECT_EQ(amount(txs[5]), "1000000000000000000");
}

TEST_F(EthFetch, EmptyLists) {
    EXPECT_TRUE(ok_list(fetch("0x0000000000000000000000000000000000000e00")).empty());
    EXPECT_EQ(pauses.ms, (std::vector<long>{300}));
}

// Each request is retried once after 1.5 s; a half that still fails is a failed fetch, not a
// shorter list, so the scan reports it and looks again next time.
TEST_F(EthFetch, FailurePaths) {
    struct Case {
        const char* addr;
        const char* text;
        std::vector<long> pauses;
        std::size_t requests;
    } cases[] = {
        {"0x0000000000000000000000000000000000000f01", "伺服器回應 HTTP 500", {1500, 300}, 3},
        {"0x0000000000000000000000000000000000000f02", "查詢太頻繁，被暫時限制（稍後會自動再查）", {300, 1500}, 3},
        {"0x0000000000000000000000000000000000000f03", "伺服器回應 HTTP 500", {1500, 300, 1500}, 4},
    };
    for (const auto& c : cases) {
        pauses.ms.clear();
        net_->clear_requests();
        EXPECT_EQ(err_text(fetch(c.addr)), c.text) << c.addr;
        EXPECT_EQ(pauses.ms, c.pauses) << c.addr;
        EXPECT_EQ(paths().size(), c.requests) << c.addr;
    }
    netsim::RefusedNetwork refused;
    pauses.ms.clear();
    EXPECT_EQ(err_text(fetch("0xAbC0000000000000000000000000000000000001")), "連不上伺服器");
    EXPECT_EQ(pauses.ms, (std::vector<long>{1500, 300, 1500}));
}
