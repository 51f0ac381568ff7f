#include "store/history.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>

#include "chains/address.h"
#include "chains/chain.h"
#include "chains/prices.h"
#include "chains/texts.h"

#include "store/history_file.h"
#include "store/json_file.h"
#include "store/lenient.h"
#include "store/snapshot.h"

namespace store {

using nlohmann::json;
namespace L = lenient;

namespace {

// The history in "history.json"; an empty one when the file is missing or unreadable.
History read_history(bool with_daily) {
    auto text = read_file_text("history.json");
    if (!text) return {};
    auto h = history_file::parse(*text, with_daily);
    if (!h) {
        keep_unreadable("history.json");
        return {};
    }
    return std::move(*h);
}

// Leaves out the oldest dates while the file text is larger than a record file may be (a list
// of many addresses can fill that before 1100 dates); `text` is the text of what is left.
void fit_record_file(History& history, std::string& text) {
    while (text.size() > MAX_RECORD_FILE_BYTES && !history.daily.empty()) {
        // Each date takes about its share of the rows' bytes: enough of the oldest go at once to
        // make up the excess, so the text is made again only once or twice.
        std::size_t rows = 0;
        for (const auto& [date, list] : history.daily) rows += list.size() + 1;
        const double per_row = static_cast<double>(text.size()) / static_cast<double>(rows);
        double dropped = 0;
        const double excess = static_cast<double>(text.size() - MAX_RECORD_FILE_BYTES);
        while (dropped < excess && !history.daily.empty()) {
            dropped += per_row * static_cast<double>(history.daily.begin()->second.size() + 1);
            history.daily.erase(history.daily.begin());
        }
        auto again = history_file::serialize(history);
        if (!again) return;  // cannot happen: the texts were written a moment ago
        text = std::move(*again);
    }
}

}  // namespace

std::optional<DailyRow> read_daily_row(const json& element) {
    if (!element.is_array() || element.size() < 5) return std::nullopt;
    auto addr = L::string_of(&element[0]);
    auto chain = L::string_of(&element[1]);
    auto sym = L::string_of(&element[2]);
    auto dec = L::uint64_of(&element[3]);
    auto amount_text = L::string_of(&element[4]);
    if (!addr || !chain || !sym || !dec || !amount_text) return std::nullopt;
    if (*dec > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    auto amount = L::parse_signed_amount(*amount_text);
    if (!amount) return std::nullopt;
    DailyRow row;
    row.addr = std::move(*addr);
    row.chain = std::move(*chain);
    row.sym = std::move(*sym);
    row.dec = static_cast<std::uint32_t>(*dec);
    row.amount = *amount;
    if (element.size() > 5) row.price = L::number_of(&element[5]);
    return row;
}

std::vector<TotalPoint> load_total_history() { return read_history(false).total; }

DailyMap load_daily_history() { return read_history(true).daily; }

namespace {

// The BitoPro pair of a coin's NT$ price: "USDC.e" is priced as USDC.
json row_json(const DailyRow& r) {
    return json::array({r.addr, r.chain, r.sym, r.dec, base::i128_to_string(r.amount),
                        r.price ? L::finite_or_null(*r.price) : json(nullptr)});
}

}  // namespace

json history_json(const History& history) {
    json daily = json::object();
    for (const auto& [date, rows] : history.daily) {
        json list = json::array();
        for (const auto& r : rows) list.push_back(row_json(r));
        daily[date] = std::move(list);
    }
    json total = json::array();
    for (const auto& [t, v] : history.total) total.push_back(json::array({t, L::finite_or_null(v)}));
    return json{{"daily", std::move(daily)}, {"total", std::move(total)}};
}

HistoryRecorded record_history(const std::vector<AddressEntry>& own, const Snapshot& snapshot,
                               const chains::PriceMap& bitopro_prices) {
    using namespace std::chrono;
    auto secs = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    return record_history_at(own, snapshot, bitopro_prices, secs < 0 ? 0 : static_cast<std::int64_t>(secs));
}

HistoryRecorded record_history_at(const std::vector<AddressEntry>& own, const Snapshot& snapshot,
                                  const chains::PriceMap& bitopro_prices, std::int64_t now) {
    // Without the exchange's prices a point would only record a false drop to zero.
    if (bitopro_prices.empty()) return {};

    double total = 0.0;
    bool whole = true;  // every coin held has its price in the total
    std::vector<DailyRow> rows;
    for (const auto& entry : own) {
        auto cls = chains::classify_address(entry.addr);
        if (!cls.ok()) continue;
        for (chains::Chain chain : cls.chains) {
            std::string_view key = chains::chain_key(chain);
            for (const auto& coin : chains::coin_rows(chain)) {
                auto amount = snapshot_amount(snapshot, snapshot_key(entry.addr, key, coin.symbol));
                if (!amount) continue;
                std::optional<double> price;
                if (auto it = bitopro_prices.find(chains::twd_price_key(coin.symbol)); it != bitopro_prices.end()) {
                    price = it->second;
                    total += static_cast<double>(*amount) / std::pow(10.0, coin.decimals) * it->second;
                }
                if (*amount != 0) {
                    whole = whole && price.has_value();
                    rows.push_back(DailyRow{entry.addr, std::string(key), std::string(coin.symbol),
                                            coin.decimals, *amount, price});
                }
            }
        }
    }

    History history = read_history(true);

    // Runs closer together than ten minutes (or a clock set back) refresh the last point. A total
    // that leaves a held coin out would only record a false drop: no point is made of it (the
    // day's rows keep that coin without a price).
    if (whole && !history.total.empty() && static_cast<base::i128>(now) - history.total.back().first < 600) {
        history.total.back() = {now, total};
    } else if (whole) {
        history.total.emplace_back(now, total);
    }
    if (history.total.size() > HISTORY_MAX_POINTS) {
        history.total.erase(history.total.begin(),
                            history.total.end() - static_cast<std::ptrdiff_t>(HISTORY_MAX_POINTS));
    }

    history.daily[chains::local_time_text(now).substr(0, 10)] = std::move(rows);
    while (history.daily.size() > HISTORY_MAX_DATES) history.daily.erase(history.daily.begin());

    HistoryRecorded recorded;
    if (auto text = history_file::serialize(history)) {
        fit_record_file(history, *text);
        static_cast<WriteResult&>(recorded) = write_text("history.json", *text);
    } else {
        static_cast<WriteResult&>(recorded) = write_json("history.json", history_json(history));
    }
    if (recorded.ok()) recorded.total = std::move(history.total);
    return recorded;
}

}  // namespace store
