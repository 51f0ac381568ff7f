#include "chains/balances.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_member.h"
#include "chains/address.h"
#include "net/hosts.h"

namespace chains {
namespace {

using base::member;
using nlohmann::json;

constexpr std::string_view kNoBalance = "回應裡沒有餘額";
// A balance that cannot be true (below zero, an empty quantity, more than the program's numbers
// hold): the reply is refused, so the stored balance stays and no change or alarm is made of it.
constexpr std::string_view kBadNumber = "數字看不懂";

struct HoldingResult {
    Holding holding;
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

// A JSON integer that is not negative and fits 64 bits.
std::optional<std::uint64_t> read_u64(const json* v) {
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer()) {
        auto n = v->get<std::int64_t>();
        if (n >= 0) return static_cast<std::uint64_t>(n);
    }
    return std::nullopt;
}

// A JSON integer in the signed 64-bit range.
std::optional<std::int64_t> read_i64(const json* v) {
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) {
        auto n = v->get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(n);
        return std::nullopt;
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

// Optional leading '+' or '-', then decimal digits, within the signed 128-bit range.
std::optional<base::i128> read_signed_decimal(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    return base::parse_i128(s);
}

// A confirmed balance written as decimal text: optional '+', digits, at most the signed 128-bit
// maximum.
std::optional<base::i128> read_balance_text(std::string_view s) {
    auto v = read_signed_decimal(s);
    if (!v || *v < 0) return std::nullopt;
    return v;
}

Holding row_holding(const CoinRow& row, base::i128 amount) {
    return Holding{std::string(row.symbol), amount, 0, row.decimals};
}

BalancesResult fail(std::string text) {
    BalancesResult r;
    r.error = std::move(text);
    return r;
}

BalancesResult single(HoldingResult h) {
    BalancesResult r;
    if (!h.ok()) r.error = std::move(h.error);
    else r.holdings.push_back(std::move(h.holding));
    return r;
}

HoldingResult dogecoin_balance(std::string_view address) {
    HoldingResult out;
    auto reply = net::request_json(
        "GET", net::service_url(net::Service::BlockCypher, "/v1/doge/main/addrs/" + std::string(address) + "/balance"));
    if (!reply.ok()) {
        out.error = std::move(reply.error);
        return out;
    }
    auto balance = read_i64(member(reply.value, "balance"));
    if (!balance) {
        out.error = std::string(kNoBalance);
        return out;
    }
    if (*balance < 0) {
        out.error = std::string(kBadNumber);
        return out;
    }
    out.holding = Holding{"DOGE", *balance, read_i64(member(reply.value, "unconfirmed_balance")).value_or(0), 8};
    return out;
}

BalancesResult tron_balances(std::string_view address) {
    auto reply = net::request_json("GET", net::service_url(net::Service::TronGrid, "/v1/accounts/" + std::string(address)));
    if (!reply.ok()) return fail(std::move(*reply.error));
    const json& v = reply.value;
    if (const json* success = member(v, "success"); success && success->is_boolean() && !success->get<bool>())
        return fail("TronGrid 回應失敗");
    // An empty "data" array is an account that was never activated: zero. A reply without a
    // "data" array says nothing about the balance, and reading it as zero would raise a false
    // outflow.
    const json* data = member(v, "data");
    if (!data || !data->is_array()) return fail(std::string(kNoBalance));

    base::i128 trx = 0, usdt = 0;
    const auto rows = coin_rows(Chain::Tron);
    const std::string usdt_contract(rows.size() > 1 && rows[1].contract ? *rows[1].contract : std::string_view{});
    if (!data->empty()) {
        const json& account = data->front();
        // TronGrid leaves "balance" out of an account without TRX; one that is there must read.
        if (const json* balance = member(account, "balance")) {
            auto n = read_u64(balance);
            if (!n) return fail(std::string(kBadNumber));
            trx = static_cast<base::i128>(*n);
        }
        if (const json* trc20 = member(account, "trc20"); trc20 && trc20->is_array()) {
            for (const json& el : *trc20) {
                const json* amount = member(el, usdt_contract.c_str());
                if (!amount) continue;
                auto n = amount->is_string() ? read_balance_text(amount->get_ref<const std::string&>()) : std::nullopt;
                if (!n) return fail(std::string(kBadNumber));
                usdt = *n;
            }
        }
    }
    BalancesResult out;
    out.holdings.push_back(Holding{"TRX", trx, 0, 6});
    out.holdings.push_back(Holding{"USDT", usdt, 0, 6});
    return out;
}

BalancesResult xrp_balance(std::string_view address) {
    json req = {{"method", "account_info"},
                {"params", json::array({json{{"account", std::string(address)}, {"ledger_index", "validated"}}})}};
    auto reply = xrpl_post(req.dump());
    if (!reply.ok()) return fail(std::move(*reply.error));
    const json* result = member(reply.value, "result");
    if (!result) return fail(std::string(kNoBalance));
    if (const json* err = member(*result, "error"); err && err->is_string()) {
        const std::string& e = err->get_ref<const std::string&>();
        if (e == "actNotFound") {
            BalancesResult out;
            out.holdings.push_back(Holding{"XRP", 0, 0, 6});
            return out;
        }
        return fail("XRP 節點錯誤：" + e);
    }
    const json* data = member(*result, "account_data");
    const json* balance = data ? member(*data, "Balance") : nullptr;
    if (!balance || !balance->is_string()) return fail(std::string(kNoBalance));
    auto amount = read_signed_decimal(balance->get_ref<const std::string&>());
    if (!amount) return fail(std::string(kNoBalance));
    if (*amount < 0) return fail(std::string(kBadNumber));
    BalancesResult out;
    out.holdings.push_back(Holding{"XRP", *amount, 0, 6});
    return out;
}

// Bitcoin and Litecoin: GET `base_url` + address (base ends in "/api/address/"); 8 decimals.
HoldingResult esplora_balance(std::string_view base_url, std::string_view address, std::string_view symbol) {
    HoldingResult out;
    auto reply = net::request_json("GET", std::string(base_url) + std::string(address));
    if (!reply.ok()) {
        out.error = std::move(reply.error);
        return out;
    }
    // The confirmed sums must be there: a reply without them is no balance, not a zero one.
    const json* chain_stats = member(reply.value, "chain_stats");
    auto funded = chain_stats ? read_u64(member(*chain_stats, "funded_txo_sum")) : std::nullopt;
    auto spent = chain_stats ? read_u64(member(*chain_stats, "spent_txo_sum")) : std::nullopt;
    if (!funded || !spent) {
        out.error = std::string(kNoBalance);
        return out;
    }
    // Confirmed outputs cannot have spent more than they received.
    if (*spent > *funded) {
        out.error = std::string(kBadNumber);
        return out;
    }
    const json* mempool = member(reply.value, "mempool_stats");
    const base::i128 m_funded = mempool ? static_cast<base::i128>(read_u64(member(*mempool, "funded_txo_sum")).value_or(0)) : 0;
    const base::i128 m_spent = mempool ? static_cast<base::i128>(read_u64(member(*mempool, "spent_txo_sum")).value_or(0)) : 0;
    out.holding = Holding{std::string(symbol), static_cast<base::i128>(*funded) - static_cast<base::i128>(*spent),
                          m_funded - m_spent, 8};
    return out;
}

// Whether a JSON-RPC quantity holds a digit after its "0x" prefixes ("0x" alone holds none).
bool has_hex_digits(std::string_view s) {
    while (s.substr(0, 2) == "0x") s.remove_prefix(2);
    return !s.empty();
}

// Ethereum, BSC and Polygon: one batched JSON-RPC call for every coin row of the chain.
BalancesResult evm_balances(std::string_view node_url, Chain chain, std::string_view address) {
    auto reply = net::request_json("POST", node_url, evm_balance_batch(chain, address));
    if (!reply.ok()) return fail(std::move(*reply.error));
    if (!reply.value.is_array()) return fail("節點不支援一次查多筆");

    BalancesResult out;
    const auto rows = coin_rows(chain);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const json* answer = nullptr;
        for (const json& el : reply.value) {
            auto id = read_u64(member(el, "id"));
            if (id && *id == i) {
                answer = &el;
                break;
            }
        }
        if (!answer) return fail("節點少回了一筆");
        if (const json* err = member(*answer, "error")) {
            const json* msg = member(*err, "message");
            return fail("節點錯誤：" + (msg && msg->is_string() ? msg->get<std::string>() : std::string("?")));
        }
        // Only a quantity with a digit is a balance: a null or missing "result", or an empty "0x"
        // (what a node answers for a token contract without code) must not read as zero, which
        // would look like everything was moved out. Nor is a balance beyond the signed 128-bit
        // range made smaller: it is refused.
        const json* result = member(*answer, "result");
        if (!result || !result->is_string()) return fail(std::string(kBadNumber));
        const std::string& text = result->get_ref<const std::string&>();
        auto value = has_hex_digits(text) ? parse_hex_u128(text) : std::nullopt;
        if (!value || *value > static_cast<base::u128>(base::I128_MAX)) return fail(std::string(kBadNumber));
        out.holdings.push_back(row_holding(rows[i], static_cast<base::i128>(*value)));
    }
    return out;
}

}  // namespace

std::optional<base::u128> parse_hex_u128(std::string_view s) {
    while (s.substr(0, 2) == "0x") s.remove_prefix(2);
    while (!s.empty() && s.front() == '0') s.remove_prefix(1);
    if (s.empty()) return base::u128{0};
    if (s.size() > 32) return std::nullopt;
    if (s == "+" || s == "-") return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    base::u128 v = 0;
    for (char c : s) {
        const int d = base::hex_digit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<unsigned>(d);  // at most 32 digits: cannot overflow
    }
    return v;
}

std::string evm_balance_batch(Chain chain, std::string_view address) {
    const std::string lower = base::ascii_lower(address);
    const std::string hex = lower.size() > 2 ? lower.substr(2) : std::string();
    const std::string call_data = "0x70a08231" + (hex.size() < 64 ? std::string(64 - hex.size(), '0') : "") + hex;

    json batch = json::array();
    const auto rows = coin_rows(chain);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        json req = {{"id", i}, {"jsonrpc", "2.0"}};
        if (!rows[i].contract) {
            req["method"] = "eth_getBalance";
            req["params"] = json::array({lower, "latest"});
        } else {
            req["method"] = "eth_call";
            req["params"] = json::array({json{{"data", call_data}, {"to", std::string(*rows[i].contract)}}, "latest"});
        }
        batch.push_back(std::move(req));
    }
    return batch.dump();
}

net::JsonResult xrpl_post(std::string_view body) {
    auto first = net::request_json("POST", net::service_url(net::Service::XrplFirst, "/"), body);
    if (first.ok()) return first;
    return net::request_json("POST", net::service_url(net::Service::XrplSecond, "/"), body);
}

BalancesResult fetch_balances(Chain chain, std::string_view address_text) {
    const std::string address(base::trim_unicode(address_text));
    switch (chain) {
        case Chain::Btc:
            return single(esplora_balance(net::service_url(net::Service::EsploraBtc, "/api/address/"), address, "BTC"));
        case Chain::Ltc:
            return single(esplora_balance(net::service_url(net::Service::EsploraLtc, "/api/address/"), address, "LTC"));
        case Chain::Doge:
            return single(dogecoin_balance(address));
        case Chain::Eth: return evm_balances(net::service_url(net::Service::RpcEth, "/"), chain, address);
        case Chain::Bsc: return evm_balances(net::service_url(net::Service::RpcBsc, "/"), chain, address);
        case Chain::Pol: return evm_balances(net::service_url(net::Service::RpcPol, "/"), chain, address);
        case Chain::Tron:
            return tron_balances(address);
        case Chain::Xrp:
            return xrp_balance(address);
    }
    return fail("不支援的鏈");
}

}  // namespace chains
