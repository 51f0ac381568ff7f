/*
 * Lists recent Bitcoin, Litecoin and Dogecoin transactions of one address as TxRecords. Each reply
 * element is cut into input and output legs (address plus value), either from Esplora's
 * "vin"/"vout" or BlockCypher's "inputs"/"outputs". utxo_tx_record then sums the legs that belong
 * to the watched address and turns the difference into one direction and amount. The fetch
 * functions only add the GET request and pass a network error on as Err.
 */
#include "txscan/utxo.h"

#include "base/ascii.h"
#include "chains/chain.h"
#include "chains/texts.h"
#include "net/hosts.h"
#include "net/http.h"
#include "txscan/json_read.h"

namespace txscan {

namespace {

using nlohmann::json;

// Sender text for a transaction with no readable inputs, such as one whose inputs carry no
// address.
const char* const MINED = "（挖礦）";

// Both the address text and a signed 64-bit value must read, else the leg is dropped; widening to
// i128 lets utxo_tx_record sum many legs without overflow.
std::optional<UtxoLeg> leg_of(const json* address, const json* value) {
    auto a = jr::text(address);
    auto v = jr::int64(value);
    if (!a || !v) return std::nullopt;
    return UtxoLeg{*a, static_cast<base::i128>(*v)};
}

// BlockCypher lists the addresses of a leg; only the first one counts.
const json* first_address(const json& leg) {
    // Null when "addresses" is missing, not an array or empty.
    const json* list = jr::path(leg, {"addresses"});
    if (!jr::is_array(list) || list->empty()) return nullptr;
    return &(*list)[0];
}


// A leg belongs to the watched address when identical; bech32 texts are single-case by rule, so
// their upper-case form names the same address as the lower-case form the services return.
bool leg_is_address(std::string_view leg, std::string_view address) {
    if (leg == address) return true;
    // Only the watched address decides whether case is ignored, and its prefix is itself matched
    // in any case.
    bool bech32 = base::starts_with_ascii_ci(address, "bc1") || base::starts_with_ascii_ci(address, "ltc1");
    return bech32 && base::equal_ascii_ci(leg, address);
}

// Clamps zero and negative differences to 0, so an amount is never negative.
base::u128 magnitude(base::i128 v) { return v > 0 ? static_cast<base::u128>(v) : 0; }

// A missing or non-array key gives an empty list; elements the reader rejects are skipped, so the
// sums cover only readable legs.
std::vector<UtxoLeg> legs(const json& tx, const char* key, std::optional<UtxoLeg> (*read)(const json&)) {
    std::vector<UtxoLeg> out;
    const json* arr = jr::path(tx, {key});
    if (!jr::is_array(arr)) return out;
    for (const auto& e : *arr)
        if (auto l = read(e)) out.push_back(std::move(*l));
    return out;
}

}  // namespace

std::optional<UtxoLeg> read_esplora_input(const json& vin) {
    const json* prevout = jr::path(vin, {"prevout"});
    if (!jr::is_object(prevout)) return std::nullopt;
    return leg_of(jr::path(*prevout, {"scriptpubkey_address"}), jr::path(*prevout, {"value"}));
}

std::optional<UtxoLeg> read_esplora_output(const json& vout) {
    return leg_of(jr::path(vout, {"scriptpubkey_address"}), jr::path(vout, {"value"}));
}

std::optional<UtxoLeg> read_blockcypher_input(const json& input) {
    return leg_of(first_address(input), jr::path(input, {"output_value"}));
}

std::optional<UtxoLeg> read_blockcypher_output(const json& output) {
    return leg_of(first_address(output), jr::path(output, {"value"}));
}

TxRecord utxo_tx_record(std::string_view address, chains::Chain chain, std::string txid, std::int64_t time,
                        bool pending, const std::vector<UtxoLeg>& inputs, const std::vector<UtxoLeg>& outputs) {
    // i128 sums of i64 leg values; a leg counts only when its address matches the watched one.
    base::i128 spent = 0, received = 0;
    for (const auto& l : inputs)
        if (leg_is_address(l.address, address)) spent += l.value;
    for (const auto& l : outputs)
        if (leg_is_address(l.address, address)) received += l.value;

    // The first row of the chain's coin table supplies the symbol and decimals, so that table must
    // not be empty.
    const auto& native = chains::coin_rows(chain).front();
    TxRecord r;
    r.txid = std::move(txid);
    r.symbol = std::string(native.symbol);
    r.decimals = native.decimals;
    r.time = time;
    r.listed = true;
    r.pending = pending;

    // Example: inputs of 100000 from the address, outputs of 30000 to another address and 69000
    // back as change; spent 100000 and received 69000 give an amount of 31000, the 30000 sent plus
    // a 1000 fee.
    if (spent > 0 && received <= spent) {
        // What the address paid minus its change: the sum sent to others plus the fee.
        r.from = std::string(address);
        r.to = std::string(address);
        // The counterparty is the first output to another address; when every output returns to
        // the address, "to" stays the address itself.
        for (const auto& l : outputs)
            if (!leg_is_address(l.address, address)) {
                r.to = l.address;
                break;
            }
        r.amount = magnitude(spent - received);
    } else if (spent > 0) {
        // Other parties' inputs paid the address more than it put in: a net gain, shown as incoming.
        r.from = std::string(address);
        for (const auto& l : inputs)
            if (!leg_is_address(l.address, address)) {
                r.from = l.address;
                break;
            }
        r.to = std::string(address);
        // Example: the address puts in 5000 and receives 20000, so 15000 is shown as coming from
        // the first other input.
        r.amount = magnitude(received - spent);
    } else {
        // Reached when the address spent nothing; the amount is what it received, 0 when no leg
        // matches it.
        r.from = inputs.empty() ? std::string(MINED) : inputs.front().address;
        r.to = std::string(address);
        r.amount = magnitude(received);
    }
    return r;
}

TxFetchResult esplora_records(const json& reply, std::string_view address, chains::Chain chain) {
    if (!reply.is_array()) return Err{"交易清單格式看不懂"};
    Ok ok;
    for (const auto& tx : reply) {
        auto inputs = legs(tx, "vin", &read_esplora_input);
        auto outputs = legs(tx, "vout", &read_esplora_output);
        // A missing "confirmed" flag counts as pending, not as confirmed.
        bool pending = !jr::is_true(jr::path(tx, {"status", "confirmed"}));
        // A missing txid gives an empty text rather than dropping the transaction.
        std::string txid = jr::text_or(jr::path(tx, {"txid"}), "");
        std::int64_t time = jr::block_time(jr::int64(jr::path(tx, {"status", "block_time"})));
        ok.txs.push_back(utxo_tx_record(address, chain, std::move(txid), time, pending, inputs, outputs));
    }
    return ok;
}

namespace {

// Reading of BlockCypher's whole reply (no network): its "txs" (an empty list when there is none).
std::vector<TxRecord> blockcypher_records(const json& reply, std::string_view address) {
    std::vector<TxRecord> out;
    const json* txs = jr::path(reply, {"txs"});
    if (!jr::is_array(txs)) return out;
    for (const auto& tx : *txs) {
        auto inputs = legs(tx, "inputs", &read_blockcypher_input);
        auto outputs = legs(tx, "outputs", &read_blockcypher_output);
        // A "confirmed" text that does not convert does not fall back to "received".
        auto when = jr::text(jr::path(tx, {"confirmed"}));
        if (!when) when = jr::text(jr::path(tx, {"received"}));
        std::int64_t time = 0;
        if (when)
            if (auto t = chains::parse_datetime_utc(*when)) time = *t;
        std::string txid = jr::text_or(jr::path(tx, {"hash"}), "");
        auto conf = jr::int64(jr::path(tx, {"confirmations"}));
        // Missing confirmations also count as pending.
        bool pending = !conf || *conf == 0;
        // The chain is fixed to Dogecoin, the only chain read through BlockCypher here.
        out.push_back(utxo_tx_record(address, chains::Chain::Doge, std::move(txid), time, pending, inputs, outputs));
    }
    return out;
}

}  // namespace

TxFetchResult fetch_esplora_txs(const std::string& base, std::string_view address, chains::Chain chain) {
    // base already ends in "/api/address/", so this forms ".../api/address/<address>/txs".
    net::JsonResult r = net::request_json("GET", base + std::string(address) + "/txs");
    if (!r.ok()) return Err{*r.error};
    return esplora_records(r.value, address, chain);
}

TxFetchResult fetch_blockcypher_txs(std::string_view address) {
    net::JsonResult r = net::request_json(
        "GET", net::service_url(net::Service::BlockCypher, "/v1/doge/main/addrs/" + std::string(address) + "/full?limit=10"));
    if (!r.ok()) return Err{*r.error};
    // Unlike Esplora, a reply without a "txs" array is Ok with no records.
    return Ok{blockcypher_records(r.value, address)};
}

}  // namespace txscan
