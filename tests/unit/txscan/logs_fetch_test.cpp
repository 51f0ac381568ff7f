// BSC and Polygon log scans through the real client against the offline test network.
#include <gtest/gtest.h>

#include "netsim/netsim.h"
#include "support.h"
#include "txscan/dispatch.h"
#include "txscan/evm.h"

using chains::Chain;
using nlohmann::json;
using txscan::TxScanMode;
using namespace txtest;

namespace {

const std::string ME = "0xA1B2c3d4e5f60718293a4b5c6d7e8f9012345678";
const char* BSC = "bsc-rpc.publicnode.com";
const char* POL = "polygon-bor-rpc.publicnode.com";

struct Scan {
    txscan::TxFetchResult result;
    std::vector<long> pauses;
};

Scan scan(Chain chain, TxScanMode mode, std::uint64_t cursor) {
    Pauses p;
    auto r = txscan::fetch_recent_txs(chain, ME, mode, cursor, p.fn());
    return {std::move(r), p.ms};
}

const txscan::OkWithCursor& with_cursor(const Scan& s) {
    static const txscan::OkWithCursor none;
    auto* ok = std::get_if<txscan::OkWithCursor>(&s.result);
    EXPECT_NE(ok, nullptr) << describe(s.result);
    return ok ? *ok : none;
}

// The JSON-RPC calls the server received, as parsed bodies.
std::vector<json> calls(const netsim::Server& net, const char* host, const char* method = nullptr) {
    std::vector<json> out;
    for (const auto& r : net.requests_to(host)) {
        EXPECT_EQ(r["method"], "POST");
        EXPECT_EQ(r["path"], "/");
        json body = json::parse(r["body"].get<std::string>());
        if (!method || body["method"] == method) out.push_back(body);
    }
    return out;
}

}  // namespace

TEST(LogScan, FirstScanReadsEveryWindowBothWays) {
    netsim::Server net(netsim::fixtures("tx/logs_scan"));
    ASSERT_TRUE(net.ok()) << net.error();
    Scan s = scan(Chain::Bsc, TxScanMode::FirstScan, 0);
    const auto& ok = with_cursor(s);
    EXPECT_EQ(ok.head, 5000u);

    // Head 5000: windows 0..4999 and 5000..5000, incoming then outgoing; 0.15 s after each call.
    auto logs = calls(net, BSC, "eth_getLogs");
    ASSERT_EQ(logs.size(), 4u);
    const std::string topic = "0x000000000000000000000000a1b2c3d4e5f60718293a4b5c6d7e8f9012345678";
    EXPECT_EQ(logs[0].dump(),
              R"({"id":1,"jsonrpc":"2.0","method":"eth_getLogs","params":[{"address":["0x55d398326f99059fF775485246999027B3197955","0x8AC76a51cc950d9822D68b83fE1Ad97B32Cd580d"],"fromBlock":"0x0","toBlock":"0x1387","topics":[")" +
                  std::string(txscan::TRANSFER_TOPIC) + R"(",null,")" + topic + R"("]}]})");
    EXPECT_EQ(logs[1]["params"][0]["topics"], json::array({txscan::TRANSFER_TOPIC, topic}));
    EXPECT_EQ(logs[2]["params"][0]["fromBlock"], "0x1388");
    EXPECT_EQ(logs[3]["params"][0]["toBlock"], "0x1388");
    EXPECT_EQ(s.pauses, (std::vector<long>(4, 150)));
    auto first = calls(net, BSC);
    EXPECT_EQ(first.front().dump(), R"({"id":1,"jsonrpc":"2.0","method":"eth_blockNumber","params":[]})");

    // The logs of unknown contracts and unreadable amounts are left out; a failed block-time
    // lookup leaves time 0. A zero-value transfer stays.
    ASSERT_EQ(txids(ok.txs), "0xout1,0xin1,0xin2");
    EXPECT_EQ(ok.txs[0].from, "0xa1b2c3d4e5f60718293a4b5c6d7e8f9012345678");
    EXPECT_EQ(ok.txs[0].to, "0x2222222222222222222222222222222222222222");
    EXPECT_EQ(amount(ok.txs[0]), "1000000000000000000");
    EXPECT_EQ(ok.txs[0].symbol, "USDT");
    EXPECT_EQ(ok.txs[0].decimals, 18u);
    EXPECT_EQ(ok.txs[0].time, 1704067328);
    EXPECT_EQ(ok.txs[0].contract, "0x55d398326f99059ff775485246999027b3197955");  // as the node writes it
    EXPECT_TRUE(ok.txs[0].listed);
    EXPECT_EQ(ok.txs[1].time, 1704067200);
    EXPECT_EQ(amount(ok.txs[1]), "100000000");
    EXPECT_EQ(ok.txs[2].symbol, "USDC");
    EXPECT_EQ(amount(ok.txs[2]), "0");
    EXPECT_EQ(ok.txs[2].time, 0);
    auto times = calls(net, BSC, "eth_getBlockByNumber");
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0]["params"], json::parse(R"(["0x64",false])"));
}

TEST(LogScan, CursorDecidesTheRange) {
    netsim::Server net(netsim::fixtures("tx/logs_scan"));
    ASSERT_TRUE(net.ok()) << net.error();
    auto ranges = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& c : calls(net, POL, "eth_getLogs"))
            out.emplace_back(c["params"][0]["fromBlock"], c["params"][0]["toBlock"]);
        net.clear_requests();
        return out;
    };

    // Far behind (cursor 0 on a chain at block 4,000,000): the last 40000 blocks, nine windows.
    Scan s = scan(Chain::Pol, TxScanMode::Incremental, 0);
    EXPECT_EQ(with_cursor(s).head, 4000000u);
    auto r = ranges();
    ASSERT_EQ(r.size(), 18u);
    EXPECT_EQ(r.front().first, "0x3c6cc0");  // 3,960,000
    EXPECT_EQ(r[2].first, "0x3c8048");       // 3,965,000
    EXPECT_EQ(r.back(), (std::pair<std::string, std::string>{"0x3d0900", "0x3d0900"}));
    EXPECT_EQ(s.pauses.size(), 18u);

    // Continue right after the cursor.
    s = scan(Chain::Pol, TxScanMode::Incremental, 3999000);
    r = ranges();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (std::pair<std::string, std::string>{"0x3d0519", "0x3d0900"}));  // 3,999,001 .. head

    // Nothing new since the cursor: one request for the head, an empty list.
    s = scan(Chain::Pol, TxScanMode::Incremental, 4000000);
    EXPECT_EQ(with_cursor(s).head, 4000000u);
    EXPECT_TRUE(with_cursor(s).txs.empty());
    EXPECT_EQ(calls(net, POL).size(), 1u);
    EXPECT_TRUE(s.pauses.empty());
    net.clear_requests();

    // A first scan covers the last 10001 blocks whatever cursor is passed.
    s = scan(Chain::Pol, TxScanMode::FirstScan, 3999999);
    r = ranges();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].first, "0x3ce1f0");  // 3,990,000
}

// More logs than the cap: the cursor stops before the first block left unexamined, and the
// next incremental scan starts there, so the newest transfers are examined in a later run.
TEST(LogScan, CapHoldsTheCursorBack) {
    netsim::Server net(netsim::fixtures("tx/logs_cap"));
    ASSERT_TRUE(net.ok()) << net.error();
    Scan s = scan(Chain::Bsc, TxScanMode::FirstScan, 0);
    const auto& ok = with_cursor(s);
    EXPECT_EQ(ok.txs.size(), 40u);
    EXPECT_EQ(ok.head, 138u);  // blocks 100..138 hold the 40 examined logs; 139 is the first left out
    EXPECT_NE(txids(ok.txs).find("0xcout"), std::string::npos);
    EXPECT_EQ(txids(ok.txs).find("0xlate"), std::string::npos);
    EXPECT_EQ(calls(net, BSC, "eth_getBlockByNumber").size(), 10u);
    EXPECT_EQ(calls(net, BSC, "eth_getLogs").size(), 6u);

    net.clear_requests();
    scan(Chain::Bsc, TxScanMode::Incremental, ok.head);
    auto logs = calls(net, BSC, "eth_getLogs");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs[0]["params"][0]["fromBlock"], "0x8b");  // 139
}

TEST(LogScan, FailurePaths) {
    {
        netsim::Server net(netsim::fixtures("tx/logs_faults"));
        ASSERT_TRUE(net.ok()) << net.error();
        // Block 0 as the head would reset the cursor: it is an error.
        Scan s = scan(Chain::Bsc, TxScanMode::Incremental, 77);
        EXPECT_EQ(err_text(s.result), "讀不到最新區塊高度");
        EXPECT_EQ(calls(net, BSC).size(), 1u);
        // A node error ends the fetch at once: no records and no cursor.
        s = scan(Chain::Pol, TxScanMode::FirstScan, 0);
        EXPECT_EQ(err_text(s.result), "節點錯誤：query returned more than 10000 results");
        EXPECT_TRUE(s.pauses.empty());
        EXPECT_EQ(calls(net, POL, "eth_getLogs").size(), 1u);
    }
    {
        netsim::Server net(netsim::fixtures("tx/logs_faults2"));
        ASSERT_TRUE(net.ok()) << net.error();
        EXPECT_EQ(err_text(scan(Chain::Bsc, TxScanMode::FirstScan, 0).result), "讀不到最新區塊高度");
        Scan s = scan(Chain::Pol, TxScanMode::FirstScan, 0);
        EXPECT_EQ(err_text(s.result), "節點錯誤：?");
        EXPECT_EQ(s.pauses, (std::vector<long>{150}));
        EXPECT_TRUE(calls(net, POL, "eth_getBlockByNumber").empty());
    }
    {
        netsim::Server net(netsim::fixtures("tx/logs_cap"));
        ASSERT_TRUE(net.ok()) << net.error();
        EXPECT_EQ(err_text(scan(Chain::Pol, TxScanMode::FirstScan, 0).result), "伺服器回應 HTTP 500");
    }
    netsim::RefusedNetwork refused;
    EXPECT_EQ(err_text(scan(Chain::Bsc, TxScanMode::FirstScan, 0).result), "連不上伺服器");
}
