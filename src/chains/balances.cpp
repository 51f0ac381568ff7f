#include "chains/balances.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_member.h"
#include "chains/address.h"
#include "net/hosts.h"
#include "net/strict_json.h"

namespace chains {
namespace {

using base::member;
using nlohmann::json;

namespace strict = net::strict;

constexpr std::string_view kNoBalance = "回應裡沒有餘額";
// A reply that does not read exactly as its service documents it, or that cannot be true (a
// balance below zero, a number of another type, a text with a stray sign or prefix, two values for
// one balance, fields that contradict each other): it is refused, so the stored balance stays and
// no change or alarm is made of it.
constexpr std::string_view kBadNumber = net::TEXT_UNREADABLE_NUMBER;
constexpr std::string_view kTronFailed = "TronGrid 回應失敗";
constexpr std::string_view kBlockCypherFailed = "BlockCypher 回應失敗";
constexpr std::string_view kXrpNotValidated = "XRP 節點回的不是已驗證的帳本";

struct HoldingResult {
    Holding holding;
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

Holding row_holding(const CoinRow& row, base::i128 amount) {
    return Holding{std::string(row.symbol), amount, 0, row.decimals};
}

// Whether a reply's own naming of the address (when it gives one) is the address asked: an answer
// about another address says nothing of this one. Bech32 texts are one address in either case.
bool names_address(const json* named, std::string_view asked) {
    if (!named) return true;
    const std::string* text = strict::text_of(named);
    if (!text) return false;
    if (*text == asked) return true;
    const bool bech32 = base::starts_with_ascii_ci(asked, "bc1") || base::starts_with_ascii_ci(asked, "ltc1");
    return bech32 && base::ascii_lower(*text) == base::ascii_lower(asked);
}

// A count of transactions or outputs a reply may leave out; given, a JSON integer not below zero.
// `ok` turns false when it is given in any other form.
std::optional<std::uint64_t> optional_count(const json& parent, const char* key, bool& ok) {
    const json* v = member(parent, key);
    if (!v) return std::nullopt;
    auto n = strict::uint64_of(v);
    if (!n) ok = false;
    return n;
}

// The most of a coin row's coin that can exist, in raw units.
base::i128 most_units(const CoinRow& row) {
    base::i128 units = static_cast<base::i128>(row.most_whole);
    for (std::uint32_t i = 0; i < row.decimals; ++i) units *= 10;
    return units;
}

// Whether every holding, with what waits for it, is within all of its coin that can exist.
bool within_supply(Chain chain, const std::vector<Holding>& holdings) {
    for (const Holding& h : holdings)
        for (const CoinRow& row : coin_rows(chain)) {
            if (row.symbol != h.symbol) continue;
            const base::i128 most = most_units(row);
            if (h.amount > most || (h.pending > 0 && h.amount > most - h.pending)) return false;
        }
    return true;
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

HoldingResult dogecoin_balance(const json& v, std::string_view address) {
    HoldingResult out;
    // A reply that reports an error speaks for no balance, whatever else it carries.
    if (member(v, "error")) {
        out.error = std::string(kBlockCypherFailed);
        return out;
    }
    auto balance = strict::int64_of(member(v, "balance"));
    if (!balance) {
        out.error = std::string(kNoBalance);
        return out;
    }
    // Left out, nothing waits; given, it must read like the balance. A waiting spend (a negative
    // change) cannot take more than there is, and the final balance, when given, is their sum.
    std::optional<std::int64_t> pending = 0;
    if (const json* unconfirmed = member(v, "unconfirmed_balance")) pending = strict::int64_of(unconfirmed);
    bool can_be_true = *balance >= 0 && pending && base::i128(*balance) + *pending >= 0;
    if (const json* stated = member(v, "final_balance")) {
        auto final_balance = strict::int64_of(stated);
        can_be_true = can_be_true && final_balance && *final_balance == base::i128(*balance) + *pending;
    }
    // The rest, where given, must agree with the balance: the address asked, what it received
    // less what it sent, and transaction counts that are there when money moved (the final count
    // being the confirmed and the waiting ones together).
    can_be_true = can_be_true && names_address(member(v, "address"), address);
    auto received = optional_count(v, "total_received", can_be_true);
    auto sent = optional_count(v, "total_sent", can_be_true);
    if (received && sent) can_be_true = can_be_true && base::i128(*received) - base::i128(*sent) == *balance;
    else if (received) can_be_true = can_be_true && base::i128(*received) >= *balance;
    auto n_tx = optional_count(v, "n_tx", can_be_true);
    auto unconfirmed_n_tx = optional_count(v, "unconfirmed_n_tx", can_be_true);
    auto final_n_tx = optional_count(v, "final_n_tx", can_be_true);
    if (n_tx && *n_tx == 0) can_be_true = can_be_true && *balance == 0 && received.value_or(0) == 0 && sent.value_or(0) == 0;
    if (unconfirmed_n_tx && *unconfirmed_n_tx == 0) can_be_true = can_be_true && *pending == 0;
    if (final_n_tx && n_tx) can_be_true = can_be_true && *final_n_tx >= *n_tx;
    if (final_n_tx && n_tx && unconfirmed_n_tx)
        can_be_true = can_be_true && base::i128(*final_n_tx) == base::i128(*n_tx) + *unconfirmed_n_tx;
    if (!can_be_true) {
        out.error = std::string(kBadNumber);
        return out;
    }
    out.holding = Holding{"DOGE", *balance, *pending, 8};
    return out;
}

BalancesResult tron_balances(const json& v, std::string_view address) {
    // Only a reply that says it succeeded, and carries no error, speaks for the account: an empty
    // "data" beside a failure is no never-activated account.
    const json* success = member(v, "success");
    const bool succeeded = success && success->is_boolean() && success->get<bool>();
    if ((success && !succeeded) || member(v, "error")) return fail(std::string(kTronFailed));
    // An empty "data" array is an account that was never activated: zero. A reply without a
    // "data" array says nothing about the balance, and reading it as zero would raise a false
    // outflow.
    const json* data = member(v, "data");
    if (!data || !data->is_array()) return fail(std::string(kNoBalance));
    if (!succeeded) return fail(std::string(kTronFailed));

    base::i128 trx = 0, usdt = 0;
    const auto rows = coin_rows(Chain::Tron);
    const std::string usdt_contract(rows.size() > 1 && rows[1].contract ? *rows[1].contract : std::string_view{});
    if (!data->empty()) {
        // One address is one account, and the account is an object.
        if (data->size() > 1 || !data->front().is_object()) return fail(std::string(kBadNumber));
        const json& account = data->front();
        // TronGrid names the account in hexadecimal ("41…") or, asked so, as written.
        if (const json* named = member(account, "address")) {
            const std::string* text = strict::text_of(named);
            if (!text || tron_hex_to_base58(*text) != address) return fail(std::string(kBadNumber));
        }
        // TronGrid leaves "balance" out of an account without TRX; one that is there must read.
        if (const json* balance = member(account, "balance")) {
            auto n = strict::uint64_of(balance);
            if (!n) return fail(std::string(kBadNumber));
            trx = static_cast<base::i128>(*n);
        }
        // Left out, the account holds no token; given, it is a list of one-token objects, and
        // USDT may stand in it once.
        if (const json* trc20 = member(account, "trc20")) {
            if (!trc20->is_array()) return fail(std::string(kBadNumber));
            bool seen = false;
            for (const json& el : *trc20) {
                if (!el.is_object()) return fail(std::string(kBadNumber));
                const json* amount = member(el, usdt_contract.c_str());
                if (!amount) continue;
                const std::string* text = strict::text_of(amount);
                auto n = text ? strict::decimal_amount(*text) : std::nullopt;
                if (!n || seen) return fail(std::string(kBadNumber));
                usdt = *n;
                seen = true;
            }
        }
    }
    BalancesResult out;
    out.holdings.push_back(Holding{"TRX", trx, 0, 6});
    out.holdings.push_back(Holding{"USDT", usdt, 0, 6});
    return out;
}

// Whether an account_info result answers from a validated ledger, as the request asks: a
// "validated" flag that is the JSON value true beside the ledger's index, and no open ledger's
// index instead. `required`: the result must say so; otherwise it may leave all three out.
bool from_validated_ledger(const json& result, bool required) {
    const json* validated = member(result, "validated");
    const json* index = member(result, "ledger_index");
    if (member(result, "ledger_current_index")) return false;
    if (!validated && !index) return !required;
    // Ledger 0 never existed: the chain's first ledger is 1.
    auto number = strict::uint64_of(index);
    return validated && validated->is_boolean() && validated->get<bool>() && number && *number > 0;
}

BalancesResult xrp_balance(const json& reply, std::string_view address) {
    const json* result = member(reply, "result");
    if (!result) return fail(std::string(kNoBalance));
    const json* data = member(*result, "account_data");
    const std::string* status = strict::text_of(member(*result, "status"));
    // A result about another account than the one asked (named beside an error, or in the
    // account's own data) says nothing of this one.
    if (!names_address(member(*result, "account"), address) ||
        (data && data->is_object() && !names_address(member(*data, "Account"), address)))
        return fail(std::string(kBadNumber));
    // Any "error" means the ledger did not answer with the account; only an unfunded account's
    // code is a balance (zero), and only when nothing beside it says otherwise: an account's data,
    // a status other than the failure, or a ledger that is not the validated one.
    if (const json* err = member(*result, "error")) {
        const std::string* e = strict::text_of(err);
        if (!e || *e != "actNotFound") return fail("XRP 節點錯誤：" + (e ? *e : std::string("?")));
        if (data || (status && *status != "error")) return fail(std::string(kBadNumber));
        if (!from_validated_ledger(*result, false)) return fail(std::string(kXrpNotValidated));
        BalancesResult out;
        out.holdings.push_back(Holding{"XRP", 0, 0, 6});
        return out;
    }
    // A balance comes only from a reply that says it succeeded, read in a validated ledger.
    if (!status || *status != "success")
        return fail(status && *status == "error" ? std::string("XRP 節點錯誤：?") : std::string(kBadNumber));
    if (!from_validated_ledger(*result, true)) return fail(std::string(kXrpNotValidated));
    const std::string* balance = data ? strict::text_of(member(*data, "Balance")) : nullptr;
    if (!balance) return fail(std::string(kNoBalance));
    auto amount = strict::decimal_amount(*balance);
    if (!amount) return fail(std::string(kBadNumber));
    BalancesResult out;
    out.holdings.push_back(Holding{"XRP", *amount, 0, 6});
    return out;
}

// Bitcoin and Litecoin; 8 decimals.
HoldingResult esplora_balance(const json& reply, std::string_view address, std::string_view symbol) {
    HoldingResult out;
    // The confirmed sums must be there: a reply without them is no balance, not a zero one.
    const json* chain_stats = member(reply, "chain_stats");
    auto funded = chain_stats ? strict::uint64_of(member(*chain_stats, "funded_txo_sum")) : std::nullopt;
    auto spent = chain_stats ? strict::uint64_of(member(*chain_stats, "spent_txo_sum")) : std::nullopt;
    if (!funded || !spent) {
        out.error = std::string(kNoBalance);
        return out;
    }
    // Left out, nothing waits; given, its sums must read like the confirmed ones.
    std::optional<std::uint64_t> m_funded = 0, m_spent = 0;
    if (const json* mempool = member(reply, "mempool_stats")) {
        m_funded = strict::uint64_of(member(*mempool, "funded_txo_sum"));
        m_spent = strict::uint64_of(member(*mempool, "spent_txo_sum"));
    }
    if (!m_funded || !m_spent) {
        out.error = std::string(kBadNumber);
        return out;
    }
    // Confirmed outputs cannot have spent more than they received; waiting spends may take
    // outputs that are themselves still waiting, but not more than was received, confirmed or not.
    const base::i128 amount = static_cast<base::i128>(*funded) - static_cast<base::i128>(*spent);
    const base::i128 pending = static_cast<base::i128>(*m_funded) - static_cast<base::i128>(*m_spent);
    bool can_be_true = amount >= 0 && amount + pending >= 0 && names_address(member(reply, "address"), address);
    // Counts, where given, must be there for the sums: no transaction, or no output, moves
    // nothing; and no more outputs can have been spent than were received.
    auto counts_agree = [&can_be_true](const json* stats, std::uint64_t funded_sum, std::uint64_t spent_sum,
                                       std::optional<std::uint64_t> funded_before) {
        if (!stats) return;
        auto tx_count = optional_count(*stats, "tx_count", can_be_true);
        auto funded_count = optional_count(*stats, "funded_txo_count", can_be_true);
        auto spent_count = optional_count(*stats, "spent_txo_count", can_be_true);
        if (tx_count && *tx_count == 0)
            can_be_true = can_be_true && funded_sum == 0 && spent_sum == 0 && funded_count.value_or(0) == 0 &&
                          spent_count.value_or(0) == 0;
        if (funded_count && *funded_count == 0) can_be_true = can_be_true && funded_sum == 0;
        if (spent_count && *spent_count == 0) can_be_true = can_be_true && spent_sum == 0;
        if (spent_count && funded_count && funded_before)
            can_be_true = can_be_true && base::u128(*spent_count) <= base::u128(*funded_count) + *funded_before;
    };
    counts_agree(chain_stats, *funded, *spent, 0);
    // Waiting spends may take confirmed outputs too: compared only when their count is given.
    counts_agree(member(reply, "mempool_stats"), *m_funded, *m_spent,
                 strict::uint64_of(member(*chain_stats, "funded_txo_count")));
    if (!can_be_true) {
        out.error = std::string(kBadNumber);
        return out;
    }
    out.holding = Holding{std::string(symbol), amount, pending, 8};
    return out;
}

// Ethereum, BSC and Polygon: the answer to one batched JSON-RPC call for every coin row of the chain.
BalancesResult evm_balances(const json& reply, Chain chain) {
    if (!reply.is_array()) return fail("節點不支援一次查多筆");
    // A batch answer is JSON-RPC 2.0 answers and nothing else.
    for (const json& el : reply) {
        const std::string* version = strict::text_of(member(el, "jsonrpc"));
        if (!version || *version != "2.0") return fail(std::string(kBadNumber));
    }

    BalancesResult out;
    const auto rows = coin_rows(chain);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row asked once, so one answer: two answers with one id say two things of it.
        const json* answer = nullptr;
        for (const json& el : reply) {
            auto id = strict::uint64_of(member(el, "id"));
            if (!id || *id != i) continue;
            if (answer) return fail(std::string(kBadNumber));
            answer = &el;
        }
        if (!answer) return fail("節點少回了一筆");
        if (const json* err = member(*answer, "error")) {
            const std::string* msg = strict::text_of(member(*err, "message"));
            return fail("節點錯誤：" + (msg ? *msg : std::string("?")));
        }
        // Only "0x" and hex digits are a balance: a null or missing "result", an empty "0x"
        // (what a node answers for a token contract without code), a text with no prefix, a
        // second prefix or a sign must not read as zero, which would look like everything was
        // moved out. Nor is a balance beyond the signed 128-bit range made smaller: it is refused.
        const std::string* text = strict::text_of(member(*answer, "result"));
        auto value = text ? strict::hex_quantity(*text) : std::nullopt;
        if (!value || *value > static_cast<base::u128>(base::I128_MAX)) return fail(std::string(kBadNumber));
        out.holdings.push_back(row_holding(rows[i], static_cast<base::i128>(*value)));
    }
    // Every row found its one answer; anything more answers no request.
    if (reply.size() != rows.size()) return fail(std::string(kBadNumber));
    return out;
}

}  // namespace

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

net::JsonResult xrpl_post(std::string_view body, net::Reading reading) {
    auto first = net::request_json("POST", net::service_url(net::Service::XrplFirst, "/"), body, reading);
    if (first.ok()) return first;
    return net::request_json("POST", net::service_url(net::Service::XrplSecond, "/"), body, reading);
}

namespace {

// The one request of the chain's balance service about the address.
net::JsonResult ask(Chain chain, const std::string& address) {
    const auto get = [](net::Service service, const std::string& path) {
        return net::request_json("GET", net::service_url(service, path), std::nullopt, net::Reading::Strict);
    };
    const auto post_batch = [&](net::Service node) {
        return net::request_json("POST", net::service_url(node, "/"), evm_balance_batch(chain, address), net::Reading::Strict);
    };
    switch (chain) {
        case Chain::Btc: return get(net::Service::EsploraBtc, "/api/address/" + address);
        case Chain::Ltc: return get(net::Service::EsploraLtc, "/api/address/" + address);
        case Chain::Doge: return get(net::Service::BlockCypher, "/v1/doge/main/addrs/" + address + "/balance");
        case Chain::Eth: return post_batch(net::Service::RpcEth);
        case Chain::Bsc: return post_batch(net::Service::RpcBsc);
        case Chain::Pol: return post_batch(net::Service::RpcPol);
        case Chain::Tron: return get(net::Service::TronGrid, "/v1/accounts/" + address);
        case Chain::Xrp: {
            json req = {{"method", "account_info"},
                        {"params", json::array({json{{"account", address}, {"ledger_index", "validated"}}})}};
            return xrpl_post(req.dump(), net::Reading::Strict);
        }
    }
    net::JsonResult unknown;
    unknown.error = "不支援的鏈";
    return unknown;
}

BalancesResult read_reply(Chain chain, std::string_view address, const net::JsonResult& reply) {
    if (!reply.ok()) return fail(*reply.error);
    const json& v = reply.value;
    BalancesResult r = fail("不支援的鏈");
    switch (chain) {
        case Chain::Btc: r = single(esplora_balance(v, address, "BTC")); break;
        case Chain::Ltc: r = single(esplora_balance(v, address, "LTC")); break;
        case Chain::Doge: r = single(dogecoin_balance(v, address)); break;
        case Chain::Eth:
        case Chain::Bsc:
        case Chain::Pol: r = evm_balances(v, chain); break;
        case Chain::Tron: r = tron_balances(v, address); break;
        case Chain::Xrp: r = xrp_balance(v, address); break;
    }
    // Whatever the service, no address holds more of a coin than can exist.
    if (r.ok() && !within_supply(chain, r.holdings)) return fail(std::string(kBadNumber));
    return r;
}

}  // namespace

BalancesResult fetch_balances(Chain chain, std::string_view address_text) {
    const std::string address(base::trim_unicode(address_text));
    return read_reply(chain, address, ask(chain, address));
}

BalancesResult balances_from_reply(Chain chain, std::string_view address_text, std::uint32_t status, std::string_view body) {
    return read_reply(chain, base::trim_unicode(address_text), net::json_from_reply(status, body, net::Reading::Strict));
}

}  // namespace chains
