/*
 * Collects recent transfers for the EVM chains. For Ethereum, two Blockscout-style REST lists
 * (ERC-20 transfers and transactions) are fetched with one retry each, turned into TxRecords and
 * merged newest first. For BSC and Polygon, the node's head block fixes a start block and the
 * range is split into windows. Each window is queried twice with eth_getLogs over the coin table's
 * contracts, once with the address as recipient and once as sender. examine_logs then turns at
 * most 40 logs into records and the next cursor. Every pause goes through the injected sleep.
 */
#include "txscan/evm.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>

#include "base/ascii.h"
#include "chains/chain.h"
#include "chains/texts.h"
#include "net/hosts.h"
#include "net/http.h"
#include "txscan/json_read.h"
#include "txscan/rules.h"

namespace txscan {

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Pause before the single retry of a failed GET.
constexpr auto RETRY_PAUSE = 1500ms;
// Pause between the Ethereum token request and the transaction request.
constexpr auto ETH_PAUSE = 300ms;
// Pause after each successful eth_getLogs call, which means two per window.
constexpr auto LOGS_PAUSE = 150ms;

// Removes every leading "0x", repeatedly, so "0x0x12" gives "12"; an upper-case "0X" is left in
// place.
std::string_view strip_0x(std::string_view s) {
    while (s.size() >= 2 && s[0] == '0' && s[1] == 'x') s.remove_prefix(2);
    return s;
}


// An unsigned 32-bit decimal text with an optional leading '+'.
std::optional<std::uint32_t> decimal_u32(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto v = base::parse_u128(s);
    // Parsed as 128 bits first, so a value just too large, such as "4294967296", is refused
    // instead of wrapped.
    if (!v || *v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

// A Transfer log's value: "0x" and hexadecimal digits, at most 128 bits. None when unreadable,
// which is not the same as a zero-value transfer.
std::optional<base::u128> log_amount(const json* data) {
    auto text = jr::text(data);
    if (!text) return std::nullopt;
    std::string_view s = strip_0x(*text);
    while (!s.empty() && s.front() == '0') s.remove_prefix(1);
    // Only zeros, or a bare "0x", is a real zero amount.
    if (s.empty()) return base::u128{0};
    // More than 32 significant hex digits cannot fit in 128 bits.
    if (s.size() > 32) return std::nullopt;
    base::u128 v = 0;
    for (char c : s) {
        int d = base::hex_digit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<base::u128>(d);
    }
    return v;
}

// The last 40 digits of a 64-digit topic, as the node writes them.
std::string topic_address(const json* topic) {
    auto text = jr::text(topic);
    if (!text) return "0x";
    std::string_view s = strip_0x(*text);
    // Skips the 24 leading digits, so a 64-digit topic keeps its last 40; a text shorter than 24
    // digits gives a bare "0x".
    if (s.size() < 24) return "0x";
    return "0x" + std::string(s.substr(24));
}

// A missing or unparsable timestamp gives 0, which sort_newest_first places after every dated
// record.
std::int64_t timestamp_of(const json& item) {
    auto t = jr::text(jr::path(item, {"timestamp"}));
    if (!t) return 0;
    return chains::parse_datetime_utc(*t).value_or(0);
}

// Linear search over the chain's coin rows; contracts are compared with same_address, so hex
// letter case does not matter.
const chains::CoinRow* row_of_contract(chains::Chain chain, std::string_view contract) {
    for (const auto& row : chains::coin_rows(chain))
        if (row.contract && same_address(*row.contract, contract)) return &row;
    return nullptr;
}

// One JSON-RPC 2.0 request; a reply carrying "error" gives "節點錯誤：{}"; a missing "result" is null.
net::JsonResult rpc_call(const std::string& url, const std::string& method, const json& params) {
    // The id is fixed at 1, and the reply's id is never checked.
    json body = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}};
    net::JsonResult r = net::request_json("POST", url, body.dump());
    if (!r.ok()) return r;
    // An error member wins over any result; a missing message shows "?".
    if (r.value.is_object() && r.value.contains("error"))
        return net::JsonResult{nullptr, "節點錯誤：" + jr::text_or(jr::path(r.value, {"error", "message"}), "?")};
    // A reply that is not an object, or has no "result", gives a null value with no error. Callers
    // then read null as head 0, as no logs, or as time 0.
    json result = nullptr;
    if (r.value.is_object())
        if (auto it = r.value.find("result"); it != r.value.end()) result = std::move(*it);
    return net::JsonResult{std::move(result), std::nullopt};
}

// GET; on any failure wait 1.5 s and try once more.
net::JsonResult get_json_retry(const std::string& url, const SleepFn& sleep) {
    // Exactly two attempts with one pause between them; the second result is returned whatever it
    // is.
    net::JsonResult r = net::request_json("GET", url);
    if (r.ok()) return r;
    sleep(RETRY_PAUSE);
    return net::request_json("GET", url);
}

}  // namespace

// Example: "0x1b4" gives 436. Anything that is not a JSON string is read as "0", and a bare "0x"
// gives 0.
std::uint64_t parse_hex_quantity(const json& v) {
    std::string text = v.is_string() ? v.get<std::string>() : "0";
    std::string_view s = strip_0x(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    std::uint64_t out = 0;
    for (char c : s) {
        int d = base::hex_digit(c);
        // Refuses before a shift would push a digit out of 64 bits, so a 17-digit hex value gives
        // 0 rather than wrapping.
        if (d < 0 || (out >> 60) != 0) return 0;
        out = (out << 4) | static_cast<std::uint64_t>(d);
    }
    return out;
}

// ---- Ethereum ----

namespace {

// Listed contracts take their symbol and decimals from the coin table. Unlisted ones take them
// from the reply, with 18 decimals when the reply's text is missing or unreadable.
std::vector<TxRecord> eth_token_records(const json& reply) {
    std::vector<TxRecord> out;
    const json* items = jr::path(reply, {"items"});
    if (!jr::is_array(items)) return out;
    for (const auto& item : *items) {
        // An amount that cannot be read is unknown, not zero: leave the item out rather than show
        // a zero-value transfer, which would read as poisoning.
        auto value = jr::text(jr::path(item, {"total", "value"}));
        auto amount = value ? jr::decimal_u128(*value) : std::nullopt;
        if (!amount) continue;

        TxRecord r;
        std::string c = jr::text_or(jr::path(item, {"token", "address_hash"}), "");
        if (const auto* row = row_of_contract(chains::Chain::Eth, c)) {
            r.symbol = std::string(row->symbol);
            r.decimals = row->decimals;
            r.listed = true;
        } else {
            r.symbol = jr::text_or(jr::path(item, {"token", "symbol"}), "?");
            auto dec = jr::text(jr::path(item, {"total", "decimals"}));
            r.decimals = (dec ? decimal_u32(*dec) : std::nullopt).value_or(18);
            r.listed = false;
        }
        r.amount = *amount;
        r.txid = jr::text_or(jr::path(item, {"transaction_hash"}), "");
        r.time = timestamp_of(item);
        r.from = jr::text_or(jr::path(item, {"from", "hash"}), "");
        r.to = jr::text_or(jr::path(item, {"to", "hash"}), "");
        r.contract = c;
        r.pending = false;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<TxRecord> eth_native_records(const json& reply) {
    std::vector<TxRecord> out;
    const json* items = jr::path(reply, {"items"});
    if (!jr::is_array(items)) return out;
    for (const auto& item : *items) {
        auto value = jr::text(jr::path(item, {"value"}));
        auto amount = value ? jr::decimal_u128(*value) : std::nullopt;
        if (!amount || *amount == 0) continue;  // contract calls without value
        const json* status = jr::path(item, {"status"});
        if (jr::text(status) == "error") continue;  // failed transactions

        TxRecord r;
        r.amount = *amount;
        r.txid = jr::text_or(jr::path(item, {"hash"}), "");
        r.time = timestamp_of(item);
        r.symbol = "ETH";
        r.from = jr::text_or(jr::path(item, {"from", "hash"}), "");
        r.to = jr::text_or(jr::path(item, {"to", "hash"}), "");
        r.decimals = 18;
        r.listed = true;
        // A missing or null status counts as pending; "error" items were already dropped above.
        r.pending = status == nullptr || status->is_null();
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

TxFetchResult fetch_eth_txs(std::string_view address, const SleepFn& sleep) {
    std::string base = net::service_url(net::Service::BlockscoutEth, "/api/v2/addresses/") + std::string(address);
    // Both requests run before either result is checked, so the token error is the one reported
    // when both fail.
    net::JsonResult tokens = get_json_retry(base + "/token-transfers?type=ERC-20", sleep);
    sleep(ETH_PAUSE);
    net::JsonResult natives = get_json_retry(base + "/transactions", sleep);
    if (!tokens.ok()) return Err{*tokens.error};
    if (!natives.ok()) return Err{*natives.error};

    // Token records go in first, so at equal times the stable sort keeps them ahead of native
    // records.
    Ok ok{eth_token_records(tokens.value)};
    for (auto& r : eth_native_records(natives.value)) ok.txs.push_back(std::move(r));
    sort_newest_first(ok.txs);
    return ok;
}

// ---- BSC and Polygon ----

std::optional<std::uint64_t> scan_start(TxScanMode mode, std::uint64_t cursor, std::uint64_t head) {
    // Examples: a FirstScan at head 25000 starts at 15000, and one at head 8000 starts at 0. An
    // Incremental scan with cursor 100 and head 50000 is clamped to start at 10000; with cursor
    // 45000 it starts at 45001.
    if (mode == TxScanMode::FirstScan) return head < FIRST_SCAN_BLOCKS ? 0 : head - FIRST_SCAN_BLOCKS;
    if (cursor >= head) return std::nullopt;  // nothing new since the cursor
    if (head - cursor > MAX_SCAN_BLOCKS) return head - MAX_SCAN_BLOCKS;
    return cursor + 1;
}

// Example: start 10000 and head 21000 give [10000,14999], [15000,19999], [20000,21000]. Testing
// head - w avoids computing w + 4999 beyond head.
std::vector<std::pair<std::uint64_t, std::uint64_t>> scan_windows(std::uint64_t start, std::uint64_t head) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (std::uint64_t w = start; w <= head;) {
        std::uint64_t end = head - w < WINDOW_BLOCKS - 1 ? head : w + WINDOW_BLOCKS - 1;
        out.emplace_back(w, end);
        if (end == head) break;
        w = end + 1;
    }
    return out;
}

std::string address_topic(std::string_view address) {
    // Lower case first, so that an address written "0X…" loses its prefix too.
    const std::string lower = base::ascii_lower(address);
    std::string hex(strip_0x(lower));
    // Example: "0xAbC" becomes 61 zeros followed by "abc". A text already longer than 64 digits is
    // kept whole.
    if (hex.size() < 64) hex.insert(0, 64 - hex.size(), '0');
    return "0x" + hex;
}

// The do-while makes block 0 give "0x0"; block 255 gives "0xff".
std::string hex_block(std::uint64_t block) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[block & 15]);
        block >>= 4;
    } while (block != 0);
    return "0x" + out;
}

LogScan examine_logs(chains::Chain chain, const std::vector<json>& logs, std::uint64_t head,
                     const std::function<std::int64_t(std::uint64_t)>& block_time) {
    // Oldest block first, so that the examined logs are a prefix of the block range and a scan cut
    // short by the cap can hand back a cursor before the first block it left unexamined.
    std::vector<std::uint64_t> blocks;
    blocks.reserve(logs.size());
    for (const auto& log : logs) {
        const json* number = jr::path(log, {"blockNumber"});
        // A log without a blockNumber counts as block 0, so it sorts first.
        blocks.push_back(number ? parse_hex_quantity(*number) : 0);
    }
    std::vector<std::size_t> order(logs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indices are sorted rather than the logs, and the sort is stable, so logs of one block keep
    // the node's order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return blocks[a] < blocks[b]; });

    LogScan scan;
    // With 40 logs or fewer, all are examined and the cursor stays at head.
    scan.cursor = head;
    std::size_t examined = std::min(order.size(), MAX_EXAMINED_LOGS);
    // Say the 40th log is in block 120. If the 41st is in block 125, the cursor is 124. If the
    // 41st is also in 120 and earlier blocks were examined, the cursor is 119, so block 120 is
    // scanned again. If every examined log is in 120, the cursor is 120 and the rest of that block
    // is skipped.
    if (examined < order.size()) {
        std::uint64_t last = blocks[order[examined - 1]];
        std::uint64_t next = blocks[order[examined]];
        if (next > last) scan.cursor = next - 1;
        else if (blocks[order[0]] < last) scan.cursor = last - 1;  // the cap split a block: redo it next time
        else scan.cursor = last;  // one block holds more logs than the cap: move on past it
        // A log that claims a block above head cannot push the cursor past head.
        scan.cursor = std::min(scan.cursor, head);
    }

    // Caches block times per block. Only 10 distinct blocks are ever asked for; a later block not
    // in the cache gets time 0.
    std::map<std::uint64_t, std::int64_t> times;
    for (std::size_t k = 0; k < examined; ++k) {
        const json& log = logs[order[k]];
        if (!log.is_object()) continue;
        std::string a = jr::text_or(jr::path(log, {"address"}), "");
        const auto* row = row_of_contract(chain, a);
        // Logs from contracts outside the coin table are dropped even when the node returns them.
        if (row == nullptr) continue;
        const json* topics = jr::path(log, {"topics"});
        // A Transfer needs topic 0 plus the sender and recipient topics.
        if (!jr::is_array(topics) || topics->size() < 3) continue;
        auto amount = log_amount(jr::path(log, {"data"}));
        if (!amount) continue;  // unknown, not zero

        std::uint64_t block = blocks[order[k]];
        std::int64_t time = 0;
        if (auto it = times.find(block); it != times.end()) time = it->second;
        else if (times.size() < MAX_BLOCK_TIMES) time = times[block] = block_time(block);

        TxRecord r;
        r.amount = *amount;
        r.txid = jr::text_or(jr::path(log, {"transactionHash"}), "");
        r.symbol = std::string(row->symbol);
        // The sender and recipient come from topics 1 and 2, each cut to its last 40 digits.
        r.from = topic_address(&(*topics)[1]);
        r.to = topic_address(&(*topics)[2]);
        r.contract = a;
        r.time = time;
        r.decimals = row->decimals;
        r.listed = true;
        r.pending = false;
        scan.txs.push_back(std::move(r));
    }
    // Re-sorted by time; block order was needed only to choose the cursor.
    sort_newest_first(scan.txs);
    return scan;
}

TxFetchResult fetch_log_txs(chains::Chain chain, const std::string& node, std::string_view address,
                            TxScanMode mode, std::uint64_t cursor, const SleepFn& sleep) {
    net::JsonResult h = rpc_call(node, "eth_blockNumber", json::array());
    if (!h.ok()) return Err{*h.error};
    // Block 0 would reset the stored cursor and skip blocks silently: an unreadable head is an error.
    std::uint64_t head = parse_hex_quantity(h.value);
    if (head == 0) return Err{"讀不到最新區塊高度"};

    auto start = scan_start(mode, cursor, head);
    // Nothing new: success with head as the cursor and no records.
    if (!start) return OkWithCursor{head, {}};

    // All listed contracts go into one filter, so each window costs two requests whatever the
    // number of coins.
    json contracts = json::array();
    for (const auto& row : chains::coin_rows(chain))
        if (row.contract) contracts.push_back(std::string(*row.contract));
    std::string topic = address_topic(address);

    std::vector<json> logs;
    for (auto [first, last] : scan_windows(*start, head)) {
        // Incoming puts the address in the third topic, with null as a wildcard for the sender;
        // outgoing puts it in the second topic.
        json incoming = {TRANSFER_TOPIC, nullptr, topic};
        json outgoing = {TRANSFER_TOPIC, topic};
        for (const json& topics : {incoming, outgoing}) {
            json filter = {{"address", contracts}, {"fromBlock", hex_block(first)}, {"toBlock", hex_block(last)},
                           {"topics", topics}};
            net::JsonResult r = rpc_call(node, "eth_getLogs", json::array({filter}));
            // Any failed window fails the whole scan, so a partly read range never yields a
            // cursor.
            if (!r.ok()) return Err{*r.error};
            sleep(LOGS_PAUSE);
            if (r.value.is_array())
                for (auto& log : r.value) logs.push_back(std::move(log));
        }
    }

    // Any request failure, missing timestamp, or value above the int64 maximum gives 0.
    auto block_time = [&](std::uint64_t block) -> std::int64_t {
        net::JsonResult r = rpc_call(node, "eth_getBlockByNumber", json::array({hex_block(block), false}));
        if (!r.ok()) return 0;
        const json* ts = jr::path(r.value, {"timestamp"});
        std::uint64_t t = ts ? parse_hex_quantity(*ts) : 0;
        return t > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 0 : static_cast<std::int64_t>(t);
    };
    LogScan scan = examine_logs(chain, logs, head, block_time);
    return OkWithCursor{scan.cursor, std::move(scan.txs)};
}

}  // namespace txscan
