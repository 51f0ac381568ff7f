#include "store/history.h"

#include <limits>

#include "store/json_file.h"
#include "store/lenient.h"

namespace store {

using nlohmann::json;
namespace L = lenient;

namespace {

std::vector<TotalPoint> total_of(const json& file) {
    std::vector<TotalPoint> out;
    const json* total = L::member(file, "total");
    if (total == nullptr || !total->is_array()) return out;
    out.reserve(total->size());
    for (const auto& p : *total) {
        if (!p.is_array() || p.size() < 2) continue;
        auto t = L::int64_of(&p[0]);
        auto v = L::number_of(&p[1]);
        if (t && v) out.emplace_back(*t, *v);
    }
    return out;
}

DailyMap daily_of(const json& file) {
    DailyMap out;
    const json* daily = L::member(file, "daily");
    if (daily == nullptr || !daily->is_object()) return out;
    for (const auto& [date, rows] : daily->items()) {
        auto& list = out[date];
        if (!rows.is_array()) continue;
        list.reserve(rows.size());
        for (const auto& r : rows) {
            if (auto row = read_daily_row(r)) list.push_back(std::move(*row));
        }
    }
    return out;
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

std::vector<TotalPoint> load_total_history() {
    auto file = read_json("history.json");
    return file ? total_of(*file) : std::vector<TotalPoint>{};
}

DailyMap load_daily_history() {
    auto file = read_json("history.json");
    return file ? daily_of(*file) : DailyMap{};
}

void record_history(const std::vector<AddressEntry>& own, const Snapshot& snapshot,
                    const chains::PriceMap& bitopro_prices) {
    (void)own;
    (void)snapshot;
    (void)bitopro_prices;
}

void record_history_at(const std::vector<AddressEntry>& own, const Snapshot& snapshot,
                       const chains::PriceMap& bitopro_prices, std::int64_t now) {
    (void)own;
    (void)snapshot;
    (void)bitopro_prices;
    (void)now;
}

}  // namespace store
