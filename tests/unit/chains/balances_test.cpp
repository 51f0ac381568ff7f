/*
 * Tests balance fetching and reply parsing for each chain. fetch_balances sends the chain's
 * request for a trimmed address and returns its holdings or one error text. balances_from_reply
 * parses a single reply body, and most cases feed it bodies through read() with status 200.
 * Network behaviour runs against netsim::Server, built from a fixture set or a list of routes
 * matched by host, path, method, RPC name and a quoted substring of the body; the tests inspect
 * the requests it records. Where cases need different failures on one server, each case uses its
 * own address so routes do not overlap.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "chains/balances.h"
#include "net/http.h"
#include "net/strict_json.h"
#include "netsim/netsim.h"

using chains::Chain;
using chains::Holding;
using base::i128;
using nlohmann::json;

namespace {

// kBsc is used for the BSC, Polygon and batch-body tests. EVM requests carry it lower-cased, as
// EvmBatchBody shows.
const std::string kEth = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
const std::string kBsc = "0xF977814e90dA44bFA03b6295A0616a897441aceC";

// A GET route: the reply's other members (status, body, body_text, delay_ms, drop) stay as given,
// and host and path say what it answers.
json get_route(const std::string& host, const std::string& path, json reply) {
    reply["host"] = host;
    reply["path"] = path;
    return reply;
}
// A JSON-RPC route: a POST to "/" on the host, matched by method name, or by "[batch]" for a
// batched EVM call as failing_routes uses.
json rpc_route(const std::string& host, const std::string& rpc, json reply) {
    reply["host"] = host;
    reply["method"] = "POST";
    reply["path"] = "/";
    reply["rpc"] = rpc;
    return reply;
}

// Dereferences error only when it is set, so the result of a successful fetch can be compared too.
std::string error_of(const chains::BalancesResult& r) { return r.error ? *r.error : "(no error)"; }

// What one reply with this body says of the address: `text` as written when given (what a JSON
// value cannot hold: "-0", a key twice), else `body` as the service would write it.
chains::BalancesResult read(Chain chain, const std::string& address, const json& body, const char* text) {
    // Status 200 always, so only the body decides. body.dump() writes compact JSON.
    return chains::balances_from_reply(chain, address, 200, text ? std::string(text) : body.dump());
}

TEST(Balances, LiveFixtureEveryChain) {
    // Serves the recorded "live" fixture set, so each request is the one the fetch really builds.
    netsim::Server net(netsim::fixtures("live"));
    ASSERT_TRUE(net.ok()) << net.error();
    // Each Holding is {symbol, confirmed amount, pending change, decimals}, in the smallest unit.
    // For example, 10473214263 with 8 decimals is 104.73214263 BTC, and the Dogecoin row has a
    // pending change of -100000000, one coin leaving. The first address is padded with white space
    // to check that the fetch trims it.
    const struct {
        Chain chain;
        std::string address;
        std::vector<Holding> want;
    } cases[] = {
        {Chain::Btc, " 1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa\u3000", {{"BTC", 10473214263, 0, 8}}},
        {Chain::Btc, "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", {{"BTC", 5000000000, 150000, 8}}},
        {Chain::Ltc, "MQd1fJwqBJvwLuyhr17PhEFx1swiqDbPQS", {{"LTC", 800000000000, 0, 8}}},
        {Chain::Ltc, "3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", {{"LTC", 0, 0, 8}}},
        {Chain::Doge, "DH5yaieqoZN36fDVciNyRueRGvGLR3mr7L", {{"DOGE", 2400000000000000, -100000000, 8}}},
        {Chain::Tron, "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", {{"TRX", 123456789012, 0, 6}, {"USDT", 5000000000, 0, 6}}},
        {Chain::Xrp, "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh", {{"XRP", 25000000000, 0, 6}}},
        {Chain::Bsc, kBsc, {{"BNB", base::i128(1000) * 1000000000000000000, 0, 18}, {"USDT", 1500000, 0, 18}, {"USDC", 1500000, 0, 18}}},
        {Chain::Pol, kBsc,
         {{"POL", base::i128(100) * 1000000000000000000, 0, 18}, {"USDT", 1500000, 0, 6}, {"USDC", 1500000, 0, 6},
          {"USDC.e", 1500000, 0, 6}}},
    };
    for (const auto& c : cases) {
        auto r = chains::fetch_balances(c.chain, c.address);
        ASSERT_TRUE(r.ok()) << c.address << ": " << *r.error;
        EXPECT_EQ(r.holdings, c.want) << c.address;
    }
    // Ethereum is checked apart from the others: eight holdings, one per coin row in table order,
    // with the first and last pinned.
    auto eth = chains::fetch_balances(Chain::Eth, kEth);
    ASSERT_TRUE(eth.ok()) << *eth.error;
    ASSERT_EQ(eth.holdings.size(), 8u);  // one row per coin row, in table order
    EXPECT_EQ(eth.holdings[0], (Holding{"ETH", 2000000000000000000, 0, 18}));
    EXPECT_EQ(eth.holdings[7], (Holding{"XAUT", 1500000, 0, 6}));

    // The requests as sent: paths with the trimmed address, one batched call per EVM address.
    EXPECT_EQ(net.requests_to("mempool.space")[0]["path"], "/api/address/1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa");
    EXPECT_EQ(net.requests_to("api.blockcypher.com")[0]["path"],
              "/v1/doge/main/addrs/DH5yaieqoZN36fDVciNyRueRGvGLR3mr7L/balance");
    EXPECT_EQ(net.requests_to("api.trongrid.io")[0]["path"], "/v1/accounts/TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb");
    // XRP is asked once, of the first server on port 51234, for the validated ledger. Because that
    // reply read, the second server is not asked at all.
    auto xrp = net.requests_to("s1.ripple.com");
    ASSERT_EQ(xrp.size(), 1u);
    EXPECT_EQ(xrp[0]["host"], "s1.ripple.com:51234");
    EXPECT_EQ(xrp[0]["body"],
              R"({"method":"account_info","params":[{"account":"rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh","ledger_index":"validated"}]})");
    EXPECT_TRUE(net.requests_to("xrplcluster.com").empty());
    // Every BSC row comes from one JSON POST to "/", whose body EvmBatchBody pins.
    auto bsc = net.requests_to("bsc-rpc.publicnode.com");
    ASSERT_EQ(bsc.size(), 1u);
    EXPECT_EQ(bsc[0]["method"], "POST");
    EXPECT_EQ(bsc[0]["path"], "/");
    EXPECT_EQ(bsc[0]["content_type"], "application/json");
}

// Ids 0..2: the native balance, then one eth_call per token contract in the chain's table. The
// call data puts the lower-cased address behind 24 zero digits, filling 32 bytes.
TEST(Balances, EvmBatchBody) {
    const std::string want =
        R"([{"id":0,"jsonrpc":"2.0","method":"eth_getBalance","params":["0xf977814e90da44bfa03b6295a0616a897441acec","latest"]},)"
        R"({"id":1,"jsonrpc":"2.0","method":"eth_call","params":[{"data":"0x70a08231000000000000000000000000f977814e90da44bfa03b6295a0616a897441acec","to":"0x55d398326f99059fF775485246999027B3197955"},"latest"]},)"
        R"({"id":2,"jsonrpc":"2.0","method":"eth_call","params":[{"data":"0x70a08231000000000000000000000000f977814e90da44bfa03b6295a0616a897441acec","to":"0x8AC76a51cc950d9822D68b83fE1Ad97B32Cd580d"},"latest"]}])";
    EXPECT_EQ(chains::evm_balance_batch(Chain::Bsc, kBsc), want);
}

TEST(Balances, EsploraReplies) {
    // none is the text when chain_stats or its sums are absent, null, text or negative. bad is the
    // text when the numbers are there but inconsistent or too large, when mempool_stats is present
    // but unusable, or when a -0 appears.
    const char* none = "回應裡沒有餘額";
    const char* bad = "數字看不懂";
    const struct {
        const char* name;
        json body;
        std::optional<Holding> want;  // none: `error`
        const char* error;
        const char* text = nullptr;  // the reply as written instead of `body`
    } cases[] = {
        {"no mempool_stats", {{"chain_stats", {{"funded_txo_sum", 500}, {"spent_txo_sum", 200}}}}, Holding{"BTC", 300, 0, 8}, nullptr},
        {"spend waiting for its block", {{"chain_stats", {{"funded_txo_sum", 250}, {"spent_txo_sum", 100}}},
                                         {"mempool_stats", {{"funded_txo_sum", 5}, {"spent_txo_sum", 20}}}},
         Holding{"BTC", 150, -15, 8}, nullptr},
        {"mempool member unusable", {{"chain_stats", {{"funded_txo_sum", 1}, {"spent_txo_sum", 0}}},
                                     {"mempool_stats", {{"funded_txo_sum", "9"}, {"spent_txo_sum", -3}}}},
         std::nullopt, bad},
        {"mempool_stats not an object", {{"chain_stats", {{"funded_txo_sum", 1}, {"spent_txo_sum", 0}}}, {"mempool_stats", nullptr}},
         std::nullopt, bad},
        {"every bitcoin there can be", {{"chain_stats", {{"funded_txo_sum", 2100000000000000ull}, {"spent_txo_sum", 0}}}},
         Holding{"BTC", base::i128(2100000000000000ull), 0, 8}, nullptr},
        {"largest sums", {{"chain_stats", {{"funded_txo_sum", 18446744073709551615ull}, {"spent_txo_sum", 0}}}}, std::nullopt, bad},
        {"confirmed spent above funded", {{"chain_stats", {{"funded_txo_sum", 100}, {"spent_txo_sum", 250}}}}, std::nullopt, bad},
        {"chain_stats null", {{"chain_stats", nullptr}}, std::nullopt, none},
        {"chain_stats missing", {{"mempool_stats", json::object()}}, std::nullopt, none},
        {"chain_stats not an object", {{"chain_stats", 5}}, std::nullopt, none},
        {"chain_stats without sums", {{"chain_stats", json::object()}}, std::nullopt, none},
        {"spent sum is text", {{"chain_stats", {{"funded_txo_sum", 1}, {"spent_txo_sum", "0"}}}}, std::nullopt, none},
        {"funded sum negative", {{"chain_stats", {{"funded_txo_sum", -1}, {"spent_txo_sum", 0}}}}, std::nullopt, none},
        {"reply an array", json::array({1}), std::nullopt, none},
        {"waiting spends take all there is", {{"chain_stats", {{"funded_txo_sum", 300000000}, {"spent_txo_sum", 100000000}}},
                                              {"mempool_stats", {{"funded_txo_sum", 50000000}, {"spent_txo_sum", 250000000}}}},
         Holding{"BTC", 200000000, -200000000, 8}, nullptr},
        {"waiting spends take more than there is",
         {{"chain_stats", {{"funded_txo_sum", 300000000}, {"spent_txo_sum", 100000000}}},
          {"mempool_stats", {{"funded_txo_sum", 0}, {"spent_txo_sum", 500000000}}}},
         std::nullopt, bad},
        {"waiting spends take more than there is and waits",
         {{"chain_stats", {{"funded_txo_sum", 300000000}, {"spent_txo_sum", 100000000}}},
          {"mempool_stats", {{"funded_txo_sum", 50000000}, {"spent_txo_sum", 250000001}}}},
         std::nullopt, bad},
        {"funded sum -0", nullptr, std::nullopt, bad, R"({"chain_stats":{"funded_txo_sum":-0,"spent_txo_sum":0}})"},
        {"waiting sum -0", nullptr, std::nullopt, bad,
         R"({"chain_stats":{"funded_txo_sum":5,"spent_txo_sum":0},"mempool_stats":{"funded_txo_sum":0,"spent_txo_sum":-0}})"},
    };
    // Worked example for "spend waiting for its block": 250 - 100 = 150 confirmed and 5 - 20 = -15
    // pending. Where confirmed is 200000000, a pending change of -200000000 leaves zero and
    // passes, while -500000000 or -200000001 would go below zero and fail.
    for (const auto& c : cases) {
        auto r = read(Chain::Btc, "bc1qtest", c.body, c.text);
        if (c.want) {
            ASSERT_TRUE(r.ok()) << c.name << ": " << *r.error;
            ASSERT_EQ(r.holdings.size(), 1u);
            EXPECT_EQ(r.holdings[0], *c.want) << c.name;
        } else {
            // A failure must leave holdings empty, never a partial list.
            EXPECT_EQ(error_of(r), c.error) << c.name;
            EXPECT_TRUE(r.holdings.empty()) << c.name;
        }
    }
}

TEST(Balances, DogecoinReplies) {
    const struct {
        const char* name;
        json body;
        std::optional<Holding> want;
        const char* error;
        const char* text = nullptr;
    } cases[] = {
        {"negative unconfirmed", {{"balance", 1000}, {"unconfirmed_balance", -300}}, Holding{"DOGE", 1000, -300, 8}, nullptr},
        {"no unconfirmed", {{"balance", 7}}, Holding{"DOGE", 7, 0, 8}, nullptr},
        {"unconfirmed float", {{"balance", 7}, {"unconfirmed_balance", 1.5}}, std::nullopt, "數字看不懂"},
        {"negative balance", {{"balance", -5}}, std::nullopt, "數字看不懂"},
        {"float balance", {{"balance", 1.5}}, std::nullopt, "回應裡沒有餘額"},
        {"text balance", {{"balance", "100"}}, std::nullopt, "回應裡沒有餘額"},
        {"balance beyond 64 bits", {{"balance", 9223372036854775808ull}}, std::nullopt, "回應裡沒有餘額"},
        {"no balance", {{"final_balance", 5}}, std::nullopt, "回應裡沒有餘額"},
        {"final balance their sum", {{"balance", 1000}, {"unconfirmed_balance", -300}, {"final_balance", 700}},
         Holding{"DOGE", 1000, -300, 8}, nullptr},
        {"a waiting spend of all there is", {{"balance", 1000}, {"unconfirmed_balance", -1000}, {"final_balance", 0}},
         Holding{"DOGE", 1000, -1000, 8}, nullptr},
        {"final balance not the sum", {{"balance", 0}, {"unconfirmed_balance", 0}, {"final_balance", 500000000}}, std::nullopt,
         "數字看不懂"},
        {"final balance beside a balance alone", {{"balance", 0}, {"final_balance", 500000000}}, std::nullopt, "數字看不懂"},
        {"final balance leaving out the waiting spend", {{"balance", 1000}, {"unconfirmed_balance", -300}, {"final_balance", 1000}},
         std::nullopt, "數字看不懂"},
        {"final balance as text", {{"balance", 1000}, {"final_balance", "1000"}}, std::nullopt, "數字看不懂"},
        {"a waiting spend of more than there is", {{"balance", 1000}, {"unconfirmed_balance", -1001}}, std::nullopt, "數字看不懂"},
        {"an error beside a balance", {{"balance", 0}, {"error", "Limits reached."}}, std::nullopt, "BlockCypher 回應失敗"},
        {"an error of null", {{"balance", 0}, {"error", nullptr}}, std::nullopt, "BlockCypher 回應失敗"},
        {"balance -0", nullptr, std::nullopt, "數字看不懂", R"({"balance":-0,"final_balance":0})"},
        {"waiting change -0", nullptr, std::nullopt, "數字看不懂", R"({"balance":7,"unconfirmed_balance":-0})"},
    };
    // The cases fix these rules. balance must be a non-negative integer below 2^63: a float, text
    // or larger value reads as no balance, and a negative one as a bad number. unconfirmed_balance
    // must be an integer of at least -balance. A final_balance, when present, must equal their
    // sum. An error member, even null, fails the reply.
    for (const auto& c : cases) {
        auto r = read(Chain::Doge, "Dtest", c.body, c.text);
        if (c.want) {
            ASSERT_TRUE(r.ok()) << c.name << ": " << *r.error;
            EXPECT_EQ(r.holdings, std::vector<Holding>{*c.want}) << c.name;
        } else {
            EXPECT_EQ(error_of(r), c.error) << c.name;
        }
    }
}

TEST(Balances, EvmReplies) {
    // A well-formed JSON-RPC 2.0 answer with a text result.
    auto ok = [](int id, const std::string& result) { return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}; };
    // An answer of this id with these members.
    auto answer = [](int id, json members) {
        members["jsonrpc"] = "2.0";
        members["id"] = id;
        return members;
    };
    // An array nested 101 levels deep, which must be refused like any other element that is not an
    // answer.
    json deep = json::array();
    for (int i = 0; i < 100; ++i) deep = json::array({deep});
    // Answers for ids 1 and 2 as raw text, so the "id -0" case can put a -0 id before them.
    const std::string rows12 = R"({"jsonrpc":"2.0","id":1,"result":"0x2"},{"jsonrpc":"2.0","id":2,"result":"0x3"})";
    const struct {
        const char* name;
        json body;
        std::vector<base::i128> want;  // empty: `error` expected
        const char* error;
        std::string text = {};  // the reply as written instead of `body`
    } cases[] = {
        {"any order", json::array({ok(2, "0x3"), ok(0, "0x1"), ok(1, "0x2")}), {1, 2, 3}, nullptr},
        {"zeros", json::array({ok(0, "0x0"), ok(1, "0x0000"), ok(2, "0x" + std::string(64, '0'))}), {0, 0, 0}, nullptr},
        {"prefix twice", json::array({ok(0, "0x0x0"), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"id twice", json::array({ok(0, "0x1"), ok(1, "0x2"), ok(2, "0x3"), ok(1, "0x2")}), {}, "數字看不懂"},
        {"every BNB there can be", json::array({ok(0, "0xa56fa5b99019a5c8000000"), ok(1, "0x2"), ok(2, "0x3")}),
         {base::i128(200000000) * 1000000000000000000, 2, 3}, nullptr},
        {"a wei more than all BNB", json::array({ok(0, "0xa56fa5b99019a5c8000001"), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"largest signed 128-bit", json::array({ok(0, "0x7" + std::string(31, 'f')), ok(1, "0x2"), ok(2, "0x3")}), {},
         "數字看不懂"},
        {"token contract without code", json::array({ok(0, "0x1"), ok(1, "0x"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"empty quantity", json::array({ok(0, ""), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"2^127", json::array({ok(0, "0x8" + std::string(31, '0')), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"2^128 - 1", json::array({ok(0, "0x" + std::string(32, 'f')), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"id as text", json::array({ok(0, "0x1"), json{{"jsonrpc", "2.0"}, {"id", "1"}, {"result", "0x2"}}, ok(2, "0x3")}), {},
         "節點少回了一筆"},
        {"one missing", json::array({ok(0, "0x1"), ok(2, "0x3")}), {}, "節點少回了一筆"},
        {"error message", json::array({ok(0, "0x1"), answer(1, {{"error", {{"code", -32000}, {"message", "execution reverted"}}}}), ok(2, "0x3")}),
         {}, "節點錯誤：execution reverted"},
        {"error without message", json::array({answer(0, {{"error", "boom"}}), ok(1, "0x2"), ok(2, "0x3")}), {}, "節點錯誤：?"},
        {"33 digits", json::array({ok(0, "0x1" + std::string(32, '0')), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"not hex", json::array({ok(0, "0xzz"), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"null result", json::array({answer(0, {{"result", nullptr}}), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"no result", json::array({answer(0, json::object()), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"number result", json::array({answer(0, {{"result", 0}}), ok(1, "0x2"), ok(2, "0x3")}), {}, "數字看不懂"},
        {"not an array", {{"jsonrpc", "2.0"}, {"id", 0}, {"result", "0x1"}}, {}, "節點不支援一次查多筆"},
        {"null beside the answers", json::array({ok(0, "0x0"), ok(1, "0x0"), ok(2, "0x0"), nullptr}), {}, "數字看不懂"},
        {"a number beside the answers", json::array({ok(0, "0x0"), 1, ok(1, "0x0"), ok(2, "0x0")}), {}, "數字看不懂"},
        {"a text beside the answers", json::array({"x", ok(0, "0x0"), ok(1, "0x0"), ok(2, "0x0")}), {}, "數字看不懂"},
        {"a nested array beside the answers", json::array({ok(0, "0x0"), ok(1, "0x0"), ok(2, "0x0"), deep}), {}, "數字看不懂"},
        {"an answer to no request", json::array({ok(0, "0x0"), ok(1, "0x0"), ok(2, "0x0"), ok(3, "0x0")}), {}, "數字看不懂"},
        {"JSON-RPC 1.0", json::array({json{{"jsonrpc", "1.0"}, {"id", 0}, {"result", "0x0"}}, ok(1, "0x0"), ok(2, "0x0")}), {},
         "數字看不懂"},
        {"no jsonrpc", json::array({json{{"id", 0}, {"result", "0x0"}}, ok(1, "0x0"), ok(2, "0x0")}), {}, "數字看不懂"},
        {"jsonrpc as a number", json::array({json{{"jsonrpc", 2.0}, {"id", 0}, {"result", "0x0"}}, ok(1, "0x0"), ok(2, "0x0")}), {},
         "數字看不懂"},
        {"id -0", nullptr, {}, "數字看不懂", R"([{"jsonrpc":"2.0","id":-0,"result":"0x0"},)" + rows12 + "]"},
        {"out of order as written", nullptr, {1, 2, 3},  nullptr,
         R"([{"jsonrpc":"2.0","id":2,"result":"0x3"},{"jsonrpc":"2.0","id":0,"result":"0x1"},{"jsonrpc":"2.0","id":1,"result":"0x2"}])"},
    };
    // The answers are matched to requests by integer id, in any order. A missing id, or an id
    // written as text, gives the missing-answer text. A duplicate id, an id with no request, a
    // non-object element, or a jsonrpc other than the text "2.0" fails as a bad number. A
    // non-array reply gets its own text. An error member gives the node-error text with its
    // message, or "?" when the message is absent. A result must be a hex quantity below 2^127:
    // 200000000 * 10^18 passes, and one wei more fails.
    for (const auto& c : cases) {
        // An empty text means none was given. So a raw empty reply cannot be a case here; it is
        // covered by "empty quantity" only as a result.
        auto r = read(Chain::Bsc, kBsc, c.body, c.text.empty() ? nullptr : c.text.c_str());
        if (!c.error) {
            ASSERT_TRUE(r.ok()) << c.name << ": " << *r.error;
            ASSERT_EQ(r.holdings.size(), c.want.size());
            // Holdings follow request order, native coin first, whatever order the answers came
            // in.
            for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(r.holdings[i].amount, c.want[i]) << c.name;
        } else {
            EXPECT_EQ(error_of(r), c.error) << c.name;
            EXPECT_TRUE(r.holdings.empty()) << c.name;
        }
    }
}

TEST(Balances, HexQuantity) {
    using base::u128;
    // Accepted form: a lower-case "0x" and one or more hex digits of either case. The value must
    // fit 128 bits: 64 digits pass when the leading ones are zeros, while 33 significant digits
    // fail. A sign, a space, an upper-case X, or a missing or doubled prefix is refused.
    const struct {
        const char* text;
        std::optional<base::u128> want;
    } cases[] = {
        {"0x0", u128{0}},
        {"0x000", u128{0}},
        {"0x1f", u128{31}},
        {"0xFF", u128{255}},
        {"0xffffffffffffffffffffffffffffffff", base::U128_MAX},
        {"0x00000000000000000000000000000000000000000000000000000000000f4240", u128{1000000}},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"0", std::nullopt},
        {"00", std::nullopt},
        {"ff", std::nullopt},
        {"0x0x0", std::nullopt},
        {"0x+1", std::nullopt},
        {"+0x1", std::nullopt},
        {"0x-1", std::nullopt},
        {"0X10", std::nullopt},
        {" 0x1", std::nullopt},
        {"0x1 ", std::nullopt},
        {"0x1g", std::nullopt},
        {"0x100000000000000000000000000000000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(net::strict::hex_quantity(c.text), c.want) << c.text;
}

TEST(Balances, DecimalAmount) {
    const struct {
        const char* text;
        std::optional<base::i128> want;
    } cases[] = {
        {"0", 0}, {"25000000", 25000000}, {"007", 7}, {"170141183460469231731687303715884105727", base::I128_MAX},
        {"170141183460469231731687303715884105728", std::nullopt}, {"", std::nullopt}, {"-0", std::nullopt},
        {"+0", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt}, {" 1", std::nullopt}, {"1e3", std::nullopt},
    };
    // Only plain digits with leading zeros allowed, up to I128_MAX. Signs, "-0", fractions,
    // exponents and spaces are refused.
    for (const auto& c : cases) EXPECT_EQ(net::strict::decimal_amount(c.text), c.want) << c.text;
}

TEST(Balances, TronReplies) {
    // The USDT contract in Base58. trc20 is an array of single-key objects keyed by contract, each
    // holding the amount as decimal text.
    const std::string usdt = "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t";
    const struct {
        const char* name;
        json body;
        base::i128 trx, usdt;  // used when error is null
        const char* error;
        const char* text = nullptr;  // the reply as written instead of `body`
    } cases[] = {
        {"unactivated", {{"data", json::array()}, {"success", true}, {"meta", json::object()}}, 0, 0, nullptr},
        {"USDT among other tokens",
         {{"data", json::array({{{"balance", 5}, {"trc20", json::array({{{"other", "1"}}, {{usdt, "9"}}})}}})}, {"success", true}},
         5, 9, nullptr},
        {"account without TRX", {{"data", json::array({{{"trc20", json::array({{{usdt, "7"}}})}}})}, {"success", true}}, 0, 7, nullptr},
        {"account without tokens", {{"data", json::array({{{"balance", 3}, {"trc20", json::array()}}})}, {"success", true}}, 3, 0,
         nullptr},
        {"USDT twice", {{"data", json::array({{{"balance", 5}, {"trc20", json::array({{{usdt, "7"}}, {{usdt, "9"}}})}}})}, {"success", true}},
         0, 0, "數字看不懂"},
        {"USDT with a sign", {{"data", json::array({{{"balance", 5}, {"trc20", json::array({{{usdt, "+9"}}})}}})}, {"success", true}},
         0, 0, "數字看不懂"},
        {"success missing", {{"data", json::array({{{"balance", 3}}})}}, 0, 0, "TronGrid 回應失敗"},
        {"non-text USDT amount", {{"data", json::array({{{"balance", 5}, {"trc20", json::array({{{usdt, "7"}}, {{usdt, 8}}})}}})}, {"success", true}},
         0, 0, "數字看不懂"},
        {"unreadable USDT amount", {{"data", json::array({{{"balance", 5}, {"trc20", json::array({{{usdt, "x"}}})}}})}, {"success", true}}, 0, 0,
         "數字看不懂"},
        {"negative USDT amount", {{"data", json::array({{{"balance", 5}, {"trc20", json::array({{{usdt, "-1"}}})}}})}, {"success", true}}, 0, 0,
         "數字看不懂"},
        {"negative balance", {{"data", json::array({{{"balance", -5}}})}, {"success", true}}, 0, 0, "數字看不懂"},
        {"text balance", {{"data", json::array({{{"balance", "5"}}})}, {"success", true}}, 0, 0, "數字看不懂"},
        {"success false", {{"success", false}, {"data", json::array()}}, 0, 0, "TronGrid 回應失敗"},
        {"data missing", {{"success", true}}, 0, 0, "回應裡沒有餘額"},
        {"data not an array", {{"success", true}, {"data", json::object()}}, 0, 0, "回應裡沒有餘額"},
        {"data null", {{"data", nullptr}}, 0, 0, "回應裡沒有餘額"},
        {"reply an array", json::array(), 0, 0, "回應裡沒有餘額"},
        {"reply a text", "ok", 0, 0, "回應裡沒有餘額"},
        {"no tokens, success true", {{"data", json::array({{{"balance", 0}, {"trc20", json::array()}}})}, {"success", true}}, 0, 0,
         nullptr},
        {"balance -0", nullptr, 0, 0, "數字看不懂", R"({"data":[{"balance":-0}],"success":true})"},
        {"-0 beside the account", nullptr, 0, 0, "數字看不懂",
         R"({"data":[{"balance":5,"trc20":[]}],"meta":{"at":1700000000000,"page_size":-0},"success":true})"},
    };
    // The cases fix these rules. data must be an array: when it is missing, null or not an array,
    // the reply reads as having no balance even without success. Otherwise success must be true.
    // Empty data is an unactivated account with both amounts 0. balance is a non-negative integer,
    // absent meaning 0. The USDT entry is unsigned decimal text given at most once, and other
    // tokens are ignored. A -0 anywhere, even in meta, fails the reply.
    for (const auto& c : cases) {
        auto r = read(Chain::Tron, "Ttest", c.body, c.text);
        if (!c.error) {
            ASSERT_TRUE(r.ok()) << c.name << ": " << *r.error;
            // A successful reply always gives both rows, TRX then USDT, with 0 for any amount that
            // is absent.
            EXPECT_EQ(r.holdings, (std::vector<Holding>{{"TRX", c.trx, 0, 6}, {"USDT", c.usdt, 0, 6}})) << c.name;
        } else {
            EXPECT_EQ(error_of(r), c.error) << c.name;
        }
    }
}

// The text for a result that does not show a validated ledger.
const char* kNotValidated = "XRP 節點回的不是已驗證的帳本";

// A result as a validated ledger gives it, with these members beside (or instead of) its own, as
// the reply of a route.
json validated(const json& members, std::initializer_list<const char*> without = {}) {
    json result = {{"ledger_index", 90000000}, {"status", "success"}, {"validated", true}};
    for (const char* key : without) result.erase(key);
    result.update(members);
    return json{{"body", {{"result", result}}}};
}

// The body a route's reply sends: its text as written, else its JSON value.
std::string body_of(const json& reply) {
    return reply.contains("body_text") ? reply["body_text"].get<std::string>() : reply["body"].dump();
}

// Replies of the first XRP Ledger server that read as JSON: what each says stands, and the
// second server is not asked.
struct XrpReply {
    const char* name;
    json first_reply;
    std::optional<base::i128> want;
    const char* error;
};
// The cases fix these rules. validated must be the boolean true and a ledger_index must be
// present. Balance must be unsigned decimal text. actNotFound with status error reads as a zero
// balance unless the result marks an unvalidated or open ledger. Any other error, including status
// error beside an account, gives the node-error text with its error or "?". A missing status, or
// actNotFound beside success or a funded account, fails as a bad number.
std::vector<XrpReply> xrp_replies() {
    // The body of a validated reply with balance 123, reused as the first case.
    const json good = validated({{"account_data", {{"Balance", "123"}}}})["body"];
    return {
        {"balance", {{"body", good}}, 123, nullptr},
        {"account not found", {{"body", {{"result", {{"error", "actNotFound"}, {"status", "error"}}}}}}, 0, nullptr},
        {"account not found in the validated ledger", validated({{"error", "actNotFound"}, {"status", "error"}}), 0, nullptr},
        {"other error, second not asked", {{"body", {{"result", {{"error", "noNetwork"}}}}}}, std::nullopt,
         "XRP 節點錯誤：noNetwork"},
        {"no balance", validated({{"account_data", json::object()}}), std::nullopt, "回應裡沒有餘額"},
        {"balance as number", validated({{"account_data", {{"Balance", 5}}}}), std::nullopt, "回應裡沒有餘額"},
        {"balance unreadable", validated({{"account_data", {{"Balance", "1.5"}}}}), std::nullopt, "數字看不懂"},
        {"error not a text", {{"body", {{"result", {{"error", 5}, {"account_data", {{"Balance", "1"}}}}}}}}, std::nullopt,
         "XRP 節點錯誤：?"},
        {"balance negative", validated({{"account_data", {{"Balance", "-5"}}}}), std::nullopt, "數字看不懂"},
        {"no result", {{"body", json::object()}}, std::nullopt, "回應裡沒有餘額"},
        {"not validated", validated({{"account_data", {{"Balance", "0"}}}, {"validated", false}}), std::nullopt, kNotValidated},
        {"validated as text", validated({{"account_data", {{"Balance", "0"}}}, {"validated", "true"}}), std::nullopt,
         kNotValidated},
        {"no validated flag", validated({{"account_data", {{"Balance", "0"}}}}, {"validated"}), std::nullopt, kNotValidated},
        {"no ledger index", validated({{"account_data", {{"Balance", "0"}}}}, {"ledger_index"}), std::nullopt, kNotValidated},
        {"neither flag nor index", validated({{"account_data", {{"Balance", "0"}}}}, {"validated", "ledger_index"}), std::nullopt,
         kNotValidated},
        {"the open ledger's index instead", validated({{"account_data", {{"Balance", "0"}}}, {"ledger_current_index", 90000004}},
                                                      {"ledger_index"}),
         std::nullopt, kNotValidated},
        {"status error beside the account", validated({{"account_data", {{"Balance", "0"}}}, {"status", "error"}}), std::nullopt,
         "XRP 節點錯誤：?"},
        {"no status", validated({{"account_data", {{"Balance", "0"}}}}, {"status"}), std::nullopt, "數字看不懂"},
        {"account not found beside a funded account", validated({{"error", "actNotFound"}, {"account_data", {{"Balance", "25000000"}}}}),
         std::nullopt, "數字看不懂"},
        {"account not found, status success", validated({{"error", "actNotFound"}}), std::nullopt, "數字看不懂"},
        {"account not found, not validated", validated({{"error", "actNotFound"}, {"status", "error"}, {"validated", false}}),
         std::nullopt, kNotValidated},
        {"account not found in the open ledger",
         {{"body", {{"result", {{"error", "actNotFound"}, {"status", "error"}, {"ledger_current_index", 90000004}}}}}}, std::nullopt,
         kNotValidated},
    };
}

TEST(Balances, XrpReplies) {
    for (const auto& c : xrp_replies()) {
        auto r = chains::balances_from_reply(Chain::Xrp, "rTest", 200, body_of(c.first_reply));
        if (c.want) {
            ASSERT_TRUE(r.ok()) << c.name << ": " << *r.error;
            EXPECT_EQ(r.holdings, (std::vector<Holding>{{"XRP", *c.want, 0, 6}})) << c.name;
        } else {
            EXPECT_EQ(error_of(r), c.error) << c.name;
        }
    }
    // A key twice does not read: the fetch asks the second server for it (below).
    EXPECT_EQ(error_of(chains::balances_from_reply(Chain::Xrp, "rTest", 200,
                                                   R"({"result":{"account_data":{"Balance":"1","Balance":"0"}}})")),
              "數字看不懂");
}

// The real client against one server for every case, each case an account of its own: a first
// reply that reads stands as read; one that does not, or no reply, is asked of the second server.
TEST(Balances, XrpSecondServer) {
    const std::string first = "s1.ripple.com", second = "xrplcluster.com";
    // The second server answers with balance 456, so a case that reached it shows 456 rather than
    // any first-server value.
    const json good = validated({{"account_data", {{"Balance", "123"}}}})["body"];
    const json second_good = validated({{"account_data", {{"Balance", "456"}}}})["body"];
    // First replies that cannot be read: a repeated key, HTTP 500, non-JSON text and a dropped
    // connection. Each must be asked again of the second server.
    const struct {
        const char* name;
        json first_reply;
    } unread[] = {
        {"first repeats Balance", {{"body_text", R"({"result":{"account_data":{"Balance":"1","Balance":"0"}}})"}}},
        {"first answers 500", {{"status", 500}, {"body", good}}},
        {"first answers non-JSON", {{"body_text", "<html>"}}},
        {"first drops", {{"drop", true}}},
    };
    const std::vector<XrpReply> replies = xrp_replies();
    // The first replies.size() account names go to the xrp_replies cases and the rest to the
    // unread cases, so each route serves one account.
    auto account = [](std::size_t i) { return "rCase" + std::to_string(i); };
    // A route of this host for the one account only (its name stands quoted in the request).
    auto for_account = [](const std::string& host, const std::string& name, json reply) {
        reply = rpc_route(host, "account_info", std::move(reply));
        // The quotes keep "rCase1" from matching inside the body of a request for "rCase10".
        reply["match"] = "\"" + name + "\"";
        return reply;
    };
    json routes = json::array();
    for (std::size_t i = 0; i < replies.size(); ++i) routes.push_back(for_account(first, account(i), replies[i].first_reply));
    for (std::size_t i = 0; i < std::size(unread); ++i)
        routes.push_back(for_account(first, account(replies.size() + i), unread[i].first_reply));
    // Both servers failing: the second's text.
    routes.push_back(for_account(first, "rBoth", {{"status", 503}}));
    // rBoth has its own route on the second server too, answering 429, and the error must be that
    // answer's text, not the first server's 503.
    routes.push_back(for_account(second, "rBoth", {{"status", 429}}));
    // An account_info route on the second server with no match, answering balance 456 for accounts
    // that have no route of their own there.
    routes.push_back(rpc_route(second, "account_info", {{"body", second_good}}));
    netsim::Server net({}, routes);
    ASSERT_TRUE(net.ok()) << net.error();

    // How often the second server was asked about the account.
    auto second_asked = [&](const std::string& name) {
        std::size_t n = 0;
        for (const auto& req : net.requests_to(second))
            if (req["body"].get<std::string>().find("\"" + name + "\"") != std::string::npos) ++n;
        return n;
    };
    // When a first reply reads, the fetch must agree exactly with balances_from_reply on the same
    // body, in error and holdings, and must never ask the second server.
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const auto& c = replies[i];
        auto r = chains::fetch_balances(Chain::Xrp, account(i));
        auto alone = chains::balances_from_reply(Chain::Xrp, account(i), 200, body_of(c.first_reply));
        EXPECT_EQ(error_of(r), error_of(alone)) << c.name;
        EXPECT_EQ(r.holdings, alone.holdings) << c.name;
        EXPECT_EQ(second_asked(account(i)), 0u) << c.name;
    }
    // When a first reply does not read, the second server is asked exactly once and its 456
    // stands.
    for (std::size_t i = 0; i < std::size(unread); ++i) {
        const std::string name = account(replies.size() + i);
        auto r = chains::fetch_balances(Chain::Xrp, name);
        ASSERT_TRUE(r.ok()) << unread[i].name << ": " << *r.error;
        EXPECT_EQ(r.holdings, (std::vector<Holding>{{"XRP", 456, 0, 6}})) << unread[i].name;
        EXPECT_EQ(second_asked(name), 1u) << unread[i].name;
    }
    EXPECT_EQ(error_of(chains::fetch_balances(Chain::Xrp, "rBoth")), "查詢太頻繁，被暫時限制（稍後會自動再查）");
}

// Where each chain's request about `address` lands, to make it fail there (a JSON-RPC call names
// the address, quoted, in its body; EVM calls name it in lower case).
json failing_routes(Chain chain, const std::string& address, const json& reply) {
    auto rpc_for = [&](const std::string& host, const std::string& rpc, const std::string& named) {
        json route = rpc_route(host, rpc, reply);
        route["match"] = "\"" + named + "\"";
        return route;
    };
    const std::string lower = base::ascii_lower(address);
    switch (chain) {
        case Chain::Btc: return json::array({get_route("mempool.space", "/api/address/" + address, reply)});
        case Chain::Ltc: return json::array({get_route("litecoinspace.org", "/api/address/" + address, reply)});
        case Chain::Doge: return json::array({get_route("api.blockcypher.com", "/v1/doge/main/addrs/" + address + "/balance", reply)});
        case Chain::Eth: return json::array({rpc_for("ethereum-rpc.publicnode.com", "[batch]", lower)});
        case Chain::Bsc: return json::array({rpc_for("bsc-rpc.publicnode.com", "[batch]", lower)});
        case Chain::Pol: return json::array({rpc_for("polygon-bor-rpc.publicnode.com", "[batch]", lower)});
        case Chain::Tron: return json::array({get_route("api.trongrid.io", "/v1/accounts/" + address, reply)});
        // XRP gets a failing route on both servers, so a failure on the first also meets the same
        // reply on the second.
        case Chain::Xrp:
            return json::array({rpc_for("s1.ripple.com", "account_info", address), rpc_for("xrplcluster.com", "account_info", address)});
    }
    // Reached only for a Chain value outside the switch; no route is added.
    return json::array();
}

// One server for every kind of failure, each kind an address of its own.
TEST(Balances, NetworkErrorsPassUpUnchanged) {
    // HTTP 404, HTTP 429, HTTP 502 with a text body, a truncated JSON body, and a body of '7'
    // repeated 4194305 times, one byte past 4 × 1024 × 1024.
    const struct {
        json reply;
        const char* error;
    } kinds[] = {
        {{{"status", 404}, {"body", json::object()}}, "伺服器說地址有問題（HTTP 404）"},
        {{{"status", 429}}, "查詢太頻繁，被暫時限制（稍後會自動再查）"},
        {{{"status", 502}, {"body_text", "bad gateway"}}, "伺服器回應 HTTP 502"},
        {{{"body_text", "{\"balance\": "}}, "回應格式看不懂"},
        {{{"body_repeat", {{"text", "7"}, {"count", 4194305}}}}, "回應太大"},
    };
    // Addresses A0 to A4, one per kind, keep every chain's routes for one kind apart from those of
    // another. None is a valid address, yet the network error is expected, so the fetch must not
    // stop at address checks first.
    auto address = [](std::size_t kind) { return "A" + std::to_string(kind); };
    json routes = json::array();
    for (std::size_t k = 0; k < std::size(kinds); ++k)
        for (Chain chain : chains::ALL_CHAINS)
            for (const auto& r : failing_routes(chain, address(k), kinds[k].reply)) routes.push_back(r);
    netsim::Server net({}, routes);
    ASSERT_TRUE(net.ok()) << net.error();
    // Every chain must pass each failure's text up unchanged and return no holdings.
    for (std::size_t k = 0; k < std::size(kinds); ++k)
        for (Chain chain : chains::ALL_CHAINS) {
            auto r = chains::fetch_balances(chain, address(k));
            EXPECT_EQ(error_of(r), kinds[k].error) << chains::chain_key(chain);
            EXPECT_TRUE(r.holdings.empty());
        }
}

TEST(Balances, RefusedConnectionOnEveryChain) {
    // While `refused` lives, connections are refused, and every chain must report the same
    // connection text.
    netsim::RefusedNetwork refused;
    for (Chain chain : chains::ALL_CHAINS)
        EXPECT_EQ(error_of(chains::fetch_balances(chain, "A")), "連不上伺服器") << chains::chain_key(chain);
}

TEST(Balances, TimeOutPassesUp) {
    // The reply comes after 3000 ms, later than either timeout set next (2000 ms and 1000 ms).
    netsim::Server net({}, failing_routes(Chain::Doge, "A", {{"delay_ms", 3000}, {"body", {{"balance", 1}}}}));
    ASSERT_TRUE(net.ok()) << net.error();
    net::set_timeouts_for_tests(net::Timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)});
    auto r = chains::fetch_balances(Chain::Doge, "A");
    // Resets the timeouts to their defaults right after the fetch, before any check, so later
    // tests run with the normal ones.
    net::set_timeouts_for_tests(std::nullopt);
    EXPECT_EQ(error_of(r), "連線逾時");
}

}  // namespace
