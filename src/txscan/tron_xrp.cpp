/*
 * Collects recent transfers on TRON and the XRP Ledger. TRON makes two TronGrid GETs, TRC-20
 * transfers and then native transactions, with a pause between them, and merges the records newest
 * first. XRP posts one account_tx request through the given poster. xrp_records then turns the
 * successful Payment entries into records, reading XRP as drops and issued currencies as
 * millionths through read_decimal_micros.
 */
#include "txscan/tron_xrp.h"

#include <limits>

#include "chains/address.h"
#include "chains/chain.h"
#include "net/hosts.h"
#include "net/http.h"
#include "txscan/json_read.h"
#include "txscan/rules.h"

namespace txscan {

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Pause between the two TronGrid requests.
constexpr auto TRON_PAUSE = 1200ms;
constexpr std::int64_t XRPL_EPOCH = 946684800;  // 2000-01-01 00:00 UTC

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// block_timestamp is in milliseconds; the division truncates, so 5999 ms gives 5 s before
// block_time's range check.
std::int64_t tron_time(const json& item) {
    auto ms = jr::int64(jr::path(item, {"block_timestamp"}));
    return jr::block_time(ms ? std::optional<std::int64_t>(*ms / 1000) : std::nullopt);
}

// TRON contracts are Base58 texts: compared exactly.
const chains::CoinRow* listed_row(const std::string& contract) {
    for (const auto& row : chains::coin_rows(chains::Chain::Tron))
        if (row.contract && *row.contract == contract) return &row;
    return nullptr;
}

// Accepts unsigned or non-negative integers only, and the cast keeps their low 32 bits, so
// 4294967302 gives 6. Floats, texts and negative numbers give none.
std::optional<std::uint32_t> low32_of_nonnegative(const json* v) {
    if (v == nullptr) return std::nullopt;
    if (v->is_number_unsigned()) return static_cast<std::uint32_t>(v->get<std::uint64_t>());
    if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint32_t>(v->get<std::int64_t>());
    return std::nullopt;
}

// A missing or non-text address is converted from an empty text.
std::string tron_base58(const json* hex) { return chains::tron_hex_to_base58(jr::text_or(hex, "")); }

}  // namespace

// Trims ASCII whitespace and drops leading minus signs, since records hold a magnitude. It then
// joins the whole digits with the first six fraction digits, padded with zeros. Example: " -12.5 "
// gives 12500000. Digits past the sixth are cut, not rounded, so "0.0000009" gives 0.
std::optional<base::u128> read_decimal_micros(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    while (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::string_view whole = text, fraction;
    if (auto dot = text.find('.'); dot != std::string_view::npos) {
        whole = text.substr(0, dot);
        fraction = text.substr(dot + 1);
    }
    if (whole.empty() && fraction.empty()) return std::nullopt;  // a bare point
    std::string digits(whole);
    std::string six(fraction.substr(0, 6));
    six.resize(6, '0');
    digits += six;
    std::size_t nz = digits.find_first_not_of('0');
    // All-zero digits give 0 here, so parse_u128 never sees an empty text.
    if (nz == std::string::npos) return base::u128{0};
    return base::parse_u128(std::string_view(digits).substr(nz));
}

// Unreadable text reads as 0 here, unlike read_decimal_micros.
base::u128 parse_decimal_micros(std::string_view text) { return read_decimal_micros(text).value_or(0); }

// ---- TRON ----

namespace {

std::vector<TxRecord> tron_token_records(const json& reply) {
    std::vector<TxRecord> out;
    const json* data = jr::path(reply, {"data"});
    if (!jr::is_array(data)) return out;
    for (const auto& item : *data) {
        // Items without a type are kept; only an item with some other type is skipped.
        if (auto type = jr::text(jr::path(item, {"type"})); type && *type != "Transfer") continue;
        // An amount that cannot be read is unknown, not zero.
        auto value = jr::text(jr::path(item, {"value"}));
        auto amount = value ? jr::decimal_u128(*value) : std::nullopt;
        if (!amount) continue;

        TxRecord r;
        std::string c = jr::text_or(jr::path(item, {"token_info", "address"}), "");
        if (const auto* row = listed_row(c)) {
            r.symbol = std::string(row->symbol);
            r.decimals = row->decimals;
            r.listed = true;
        } else {
            r.symbol = jr::text_or(jr::path(item, {"token_info", "symbol"}), "?");
            // Unlisted tokens take the reply's decimals, or 6 when these are absent or unusable.
            r.decimals = low32_of_nonnegative(jr::path(item, {"token_info", "decimals"})).value_or(6);
            r.listed = false;
        }
        r.amount = *amount;
        r.txid = jr::text_or(jr::path(item, {"transaction_id"}), "");
        r.time = tron_time(item);
        r.from = jr::text_or(jr::path(item, {"from"}), "");
        r.to = jr::text_or(jr::path(item, {"to"}), "");
        r.contract = c;
        r.pending = false;
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

std::vector<TxRecord> tron_native_records(const json& reply) {
    std::vector<TxRecord> out;
    const json* data = jr::path(reply, {"data"});
    if (!jr::is_array(data)) return out;
    for (const auto& item : *data) {
        const json* contracts = jr::path(item, {"raw_data", "contract"});
        // Only the first contract of a transaction is looked at.
        if (!jr::is_array(contracts) || contracts->empty()) continue;
        const json& ct = (*contracts)[0];
        if (jr::text(jr::path(ct, {"type"})) != "TransferContract") continue;  // smart-contract calls and others
        const json* v = jr::path(ct, {"parameter", "value"});
        static const json none;
        // A missing parameter value is read through an empty JSON, so every field falls back to
        // its default.
        const json& value = v ? *v : none;

        TxRecord r;
        r.txid = jr::text_or(jr::path(item, {"txID"}), "");
        r.time = tron_time(item);
        r.from = tron_base58(jr::path(value, {"owner_address"}));
        r.to = tron_base58(jr::path(value, {"to_address"}));
        auto sun = jr::int64(jr::path(value, {"amount"}));
        // A missing, non-integer, zero or negative amount becomes 0, and the record is still kept.
        r.amount = sun && *sun > 0 ? static_cast<base::u128>(*sun) : 0;
        r.symbol = "TRX";
        r.decimals = 6;
        r.listed = true;
        r.pending = false;
        out.push_back(std::move(r));
    }
    return out;
}

TxFetchResult fetch_tron_txs(std::string_view address, const SleepFn& sleep) {
    std::string base = net::service_url(net::Service::TronGrid, "/v1/accounts/") + std::string(address);
    // A failed token request fails the whole fetch before the native request is sent.
    net::JsonResult tokens = net::request_json("GET", base + "/transactions/trc20?limit=30");
    if (!tokens.ok()) return Err{*tokens.error};
    Ok ok{tron_token_records(tokens.value)};
    sleep(TRON_PAUSE);
    // Only confirmed native transactions are requested, which matches pending staying false.
    net::JsonResult natives = net::request_json("GET", base + "/transactions?limit=20&only_confirmed=true");
    if (!natives.ok()) return Err{*natives.error};
    for (auto& r : tron_native_records(natives.value)) ok.txs.push_back(std::move(r));
    sort_newest_first(ok.txs);
    return ok;
}

// ---- XRP Ledger ----

namespace {

std::string xrp_request_body(std::string_view address) {
    // Asks for at most 20 transactions of the account.
    json params = {{"account", std::string(address)}, {"limit", 20}, {"api_version", 1}};
    json body = {{"method", "account_tx"}, {"params", json::array({params})}};
    return body.dump();
}

}  // namespace

TxFetchResult xrp_records(const json& reply) {
    static const json none;
    const json* rp = jr::path(reply, {"result"});
    const json& r = rp ? *rp : none;
    // An error text wins; only actNotFound reads as an empty, successful list.
    if (auto error = jr::text(jr::path(r, {"error"}))) {
        if (*error == "actNotFound") return Ok{};  // the account does not exist on the ledger yet
        return Err{"XRP 節點錯誤：" + *error};
    }
    Ok ok;
    const json* txs = jr::path(r, {"transactions"});
    if (!jr::is_array(txs)) return ok;
    for (const auto& e : *txs) {
        const json* t = jr::path(e, {"tx"});
        if (!jr::is_object(t)) continue;
        // Only Payment transactions whose result is tesSUCCESS become records.
        if (jr::text(jr::path(*t, {"TransactionType"})) != "Payment") continue;
        if (jr::text(jr::path(e, {"meta", "TransactionResult"})) != "tesSUCCESS") continue;

        const json* a = jr::path(e, {"meta", "delivered_amount"});
        // delivered_amount is preferred; Amount is used when it is missing or null.
        if (a == nullptr || a->is_null()) a = jr::path(*t, {"Amount"});

        TxRecord rec;
        // A text amount is XRP in drops. An unreadable drops text becomes 0 rather than skipping
        // the entry.
        if (auto drops = jr::text(a)) {
            rec.symbol = "XRP";
            rec.amount = jr::decimal_u128(*drops).value_or(0);
            rec.listed = true;
        } else {
            // An issued currency. An amount that cannot be read is unknown, not zero.
            auto value = jr::text(a ? jr::path(*a, {"value"}) : nullptr);
            auto micros = value ? read_decimal_micros(*value) : std::nullopt;
            if (!micros) continue;
            rec.symbol = jr::text_or(a ? jr::path(*a, {"currency"}) : nullptr, "?");
            rec.amount = *micros;
            rec.contract = jr::text(a ? jr::path(*a, {"issuer"}) : nullptr);
            rec.listed = false;
        }
        // XRP drops and issued-currency millionths both use 6 decimals.
        rec.decimals = 6;
        rec.txid = jr::text_or(jr::path(*t, {"hash"}), "");
        auto date = jr::int64(jr::path(*t, {"date"}));
        // Ledger seconds are shifted to Unix time. The guard avoids signed overflow, and
        // block_time then drops non-positive or too-late results.
        rec.time = jr::block_time(date && *date <= std::numeric_limits<std::int64_t>::max() - XRPL_EPOCH
                                      ? std::optional<std::int64_t>(*date + XRPL_EPOCH)
                                      : std::nullopt);
        rec.from = jr::text_or(jr::path(*t, {"Account"}), "");
        rec.to = jr::text_or(jr::path(*t, {"Destination"}), "");
        rec.pending = false;
        ok.txs.push_back(std::move(rec));
    }
    return ok;
}

TxFetchResult fetch_xrp_txs(std::string_view address, const XrplPost& post) {
    // A transport error from the poster is passed on unchanged.
    net::JsonResult r = post(xrp_request_body(address));
    if (!r.ok()) return Err{*r.error};
    return xrp_records(r.value);
}

}  // namespace txscan
