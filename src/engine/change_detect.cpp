/*
 * Turns one holding's current balance into a change event by comparing it with the value kept in
 * the snapshot. It then writes the new value back, so the next run compares against it. Each run's
 * events are later folded into one notification: SummaryCounts gathers, event by event, the kinds
 * that decide the title and urgency, and notification_summary builds the title from those flags
 * and the body from the first three event lines. The vector overload counts the events itself; the
 * span overload takes counts made over the whole list.
 */
#include "engine/change_detect.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/texts.h"
#include "store/snapshot.h"

namespace engine {
namespace {

// The system clock's current local time, "YYYY-MM-DD HH:MM".
std::string now_local_text() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min);
    return buf;
}

// Sums of remote amounts can leave the 128-bit range (a saturated token balance plus a pending
// change); clamp instead of wrapping into a change of the opposite sign.
base::i128 clamp_add(base::i128 a, base::i128 b) {
    base::i128 r;
    // __builtin_add_overflow returns true on overflow, and only b's sign decides which limit was
    // passed, so a positive b clamps to the maximum and a negative one to the minimum.
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? base::I128_MAX : base::I128_MIN;
}
base::i128 clamp_sub(base::i128 a, base::i128 b) {
    base::i128 r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    // Subtracting a negative b can only overflow upward and a positive one downward; for example,
    // I128_MIN minus 1 gives I128_MIN instead of wrapping to I128_MAX.
    return b < 0 ? base::I128_MAX : base::I128_MIN;
}

bool is_kind(const store::ChangeEvent& e, std::string_view kind) { return e.kind == kind; }

}  // namespace

std::optional<store::ChangeEvent> detect_balance_change(store::Snapshot& snapshot, std::string_view addr,
                                                        std::string_view label, bool cold, chains::Chain chain,
                                                        const chains::Holding& holding,
                                                        std::optional<double> price_twd, double dust_twd, bool watch,
                                                        double watch_big) {
    const std::string key = store::snapshot_key(addr, chains::chain_key(chain), holding.symbol);
    // The compared balance includes the pending amount, summed with clamping rather than wrapping.
    const base::i128 now_balance = clamp_add(holding.amount, holding.pending);
    const std::optional<base::i128> old_balance = store::snapshot_amount(snapshot, key);
    snapshot[key] = base::i128_to_string(now_balance);  // moves on whether or not an event follows

    // No stored value means a first sighting, so the store above only sets the baseline and no
    // event is raised; an unchanged balance raises none either.
    if (!old_balance || *old_balance == now_balance) return std::nullopt;

    const base::i128 delta = clamp_sub(now_balance, *old_balance);
    std::optional<double> twd;
    // The NT$ value is the delta in smallest units divided by 10^decimals, times the whole-coin
    // price; for example, a delta of 1500000 with 6 decimals at price 30 gives 1.5 × 30 = 45.
    if (price_twd) twd = static_cast<double>(delta) / std::pow(10.0, static_cast<double>(holding.decimals)) * *price_twd;
    // A value that could not be worked out decides nothing: no dust, no whale.
    if (twd && !std::isfinite(*twd)) twd.reset();

    store::ChangeEvent e;
    if (watch) {
        // A watch-group address reports only large moves in either direction; for example, with
        // watch_big 100000 a value of -250000 passes as a whale outflow, and a missing value never
        // does.
        if (!twd || std::fabs(*twd) < watch_big) return std::nullopt;
        e.kind = "whale";
        e.note = "觀察地址";
        if (!label.empty()) e.note += "「" + std::string(label) + "」";
        e.note += "大額";
        e.note += delta > 0 ? "轉入" : "轉出";
        e.dust = false;
    } else {
        // Only a cold wallet's outflow gets the "out" kind and alarm note; any other change keeps
        // ChangeEvent's default kind.
        if (cold && delta < 0) {
            e.kind = "out";
            e.note = std::string(COLD_OUT_NOTE);
        }
        // Dust is an incoming change worth less than dust_twd; without a NT$ value nothing counts
        // as dust.
        e.dust = delta > 0 && twd && *twd < dust_twd;
    }
    e.twd = twd;
    e.time = now_local_text();
    e.label = std::string(label);
    e.addr = std::string(addr);
    e.chain = std::string(chains::chain_key(chain));
    e.sym = holding.symbol;
    e.dec = holding.decimals;
    e.delta = delta;
    // A balance-based event has no transaction behind it.
    e.txid = "";
    return e;
}

void SummaryCounts::add(const store::ChangeEvent& e) {
    ++count;
    // The flags only ever turn on, so the order of add calls does not matter; dust and poison
    // events also set any_not_whale.
    any_out = any_out || is_kind(e, "out");
    any_poison_or_dust = any_poison_or_dust || is_kind(e, "poison") || e.dust;
    any_not_whale = any_not_whale || !is_kind(e, "whale");
}

NotificationSummary notification_summary(const std::vector<store::ChangeEvent>& events) {
    SummaryCounts counts;
    for (const auto& e : events) counts.add(e);
    return notification_summary(events, counts);
}

NotificationSummary notification_summary(std::span<const store::ChangeEvent> events, const SummaryCounts& counts) {
    NotificationSummary s;
    const std::string count = std::to_string(events.size());
    // The title follows the most serious kind present: cold outflow, then poison or dust, then
    // plain changes; only a run made entirely of whale events gets the watch title.
    if (counts.any_out) s.title = "🚨 冷錢包有錢轉出！";
    else if (counts.any_poison_or_dust) s.title = "⚠ 可疑交易／地址投毒（共 " + count + " 筆）";
    else if (counts.any_not_whale) s.title = "餘額有變動（" + count + " 筆）";
    else s.title = "👁 觀察地址大額變動（" + count + " 筆）";
    s.urgent = counts.any_out || counts.any_poison_or_dust;

    // For example, five events give three lines followed by "…還有 2 筆".
    for (std::size_t i = 0; i < events.size() && i < 3; ++i) {
        if (i) s.body += "\n";
        s.body += event_line(events[i]);
    }
    if (events.size() > 3) s.body += "\n…還有 " + std::to_string(events.size() - 3) + " 筆";
    return s;
}

}  // namespace engine
