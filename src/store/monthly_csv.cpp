#include "store/monthly_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include "chains/chain.h"
#include "chains/texts.h"
#include "store/events.h"
#include "store/history.h"

namespace store {

namespace {

using base::i128;

const char* HEADER = "月份,結算日,群組,備註,地址,鏈,幣,月底數量,月底台幣單價,月底台幣價值,當月轉入,當月轉出\r\n";

struct Flow {
    base::i128 in = 0;
    base::i128 out = 0;
};
using FlowKey = std::tuple<std::string, std::string, std::string, std::string>;  // month, addr, chain, sym

base::i128 saturating_add(base::i128 a, base::i128 b) {
    base::i128 r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? base::I128_MAX : base::I128_MIN;
    return r;
}

std::string month_of(const std::string& text) { return text.substr(0, 7); }

std::string amount_text(base::i128 v, std::uint32_t dec) {
    std::string s = chains::format_amount(v, dec);
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ',') out.push_back(c);
    return out;
}

// Shortest text that reads back as the same double, never in exponent form, no trailing ".0".
std::string price_text(double p) {
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, p, std::chars_format::fixed);
    if (res.ec != std::errc()) return {};
    return std::string(buf, res.ptr);
}

// Whole NT$, an exact half to the even neighbour.
std::string whole_text(double v) {
    double r = std::nearbyint(v) + 0.0;  // + 0.0 turns a negative zero into 0
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

// Labels and group names come from other people's lists: a text a spreadsheet would run as a
// formula gets a leading apostrophe so it shows as text.
std::string defuse(const std::string& s) {
    if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@' || s[0] == '\t' || s[0] == '\r'))
        return "'" + s;
    return s;
}

std::string quoted(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string chain_text(const std::string& key) {
    auto chain = chains::chain_from_key(key);
    return chain == chains::NO_CHAIN ? key : std::string(chains::chain_name(chain));
}

}  // namespace

std::string monthly_csv_from(const DailyMap& daily, const std::vector<AddressEntry>& own,
                             const std::vector<ChangeEvent>& events) {
    // Each month settles on its last recorded day.
    std::map<std::string, std::string> months;
    for (const auto& [date, rows] : daily) months[month_of(date)] = date;

    std::map<FlowKey, Flow> flows;
    // Only the newest events are kept: once the list is full, nothing is known about the flows
    // of months before the oldest one held. A shorter list has lost nothing.
    const bool events_cut = events.size() >= EVENTS_KEPT;
    std::optional<std::string> oldest_event_month;
    for (const auto& e : events) {
        if (e.time.size() < 7) continue;
        std::string month = month_of(e.time);
        if (!oldest_event_month || month < *oldest_event_month) oldest_event_month = month;
        if (e.kind == "whale" || e.kind == "poison") continue;
        auto& f = flows[FlowKey{month, e.addr, e.chain, e.sym}];
        if (e.delta > 0) f.in = saturating_add(f.in, e.delta);
        else if (e.delta < 0) f.out = saturating_add(f.out, e.delta == base::I128_MIN ? base::I128_MAX : -e.delta);
    }

    std::string text = HEADER;
    for (const auto& [month, date] : months) {
        const bool flows_known = !events_cut || !oldest_event_month || month >= *oldest_event_month;
        double total = 0.0;
        for (const auto& row : daily.at(date)) {
            const AddressEntry* entry = nullptr;
            for (const auto& e : own)
                if (e.addr == row.addr) {
                    entry = &e;
                    break;
                }
            if (entry == nullptr) continue;
            std::optional<double> value;
            if (row.price) {
                value = static_cast<double>(row.amount) / std::pow(10.0, static_cast<double>(row.dec)) * *row.price;
                total += *value;
            }
            Flow flow;
            if (auto it = flows.find(FlowKey{month, row.addr, row.chain, row.sym}); it != flows.end()) flow = it->second;

            text += month + "," + date + ",";
            text += quoted(defuse(entry->group)) + ",";
            text += quoted(defuse(entry->label)) + ",";
            text += defuse(row.addr) + ",";
            text += quoted(defuse(chain_text(row.chain))) + ",";
            text += defuse(row.sym) + ",";
            text += amount_text(row.amount, row.dec) + ",";
            text += (row.price ? price_text(*row.price) : std::string()) + ",";
            text += (value ? whole_text(*value) : std::string()) + ",";
            if (flows_known) text += amount_text(flow.in, row.dec) + "," + amount_text(flow.out, row.dec);
            else text += ",";
            text += "\r\n";
        }
        text += month + "," + date + ",（合計）,,,,,,," + whole_text(total) + ",,\r\n";
    }
    return text;
}

std::string monthly_csv(const std::vector<AddressEntry>& own, const std::vector<ChangeEvent>& events) {
    return monthly_csv_from(load_daily_history(), own, events);
}

}  // namespace store
