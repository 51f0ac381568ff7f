/*
 * Keeps the scanner's memory of judged transactions as keys with rising age stamps, together with
 * done pairs and block cursors, and converts it to and from its JSON file. Reading replays the
 * "ids" array through tx_seen_note in file order, so older keys get smaller stamps, and then marks
 * everything read as coming from before the run. Writing sorts the keys by stamp and keeps only
 * the newest up to the cap, never dropping one from the current run. Keys pass through
 * tx_seen_folded first, so one transfer written in different letter cases meets under a single
 * key.
 */
#include "engine/tx_seen.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "store/json_lists.h"

namespace engine {

namespace {

bool hex_text(std::string_view text) {
    // An optional "0x" must be followed by at least one hex digit, so a bare "0x" is not hex.
    if (base::starts_with_ascii_ci(text, "0x")) text.remove_prefix(2);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return base::hex_digit(c) >= 0; });
}

}  // namespace

TxSeenState new_tx_seen_state() { return TxSeenState{}; }

std::string tx_seen_folded(std::string key) {
    // The places of the four bars before the symbol, which may hold bars of its own.
    std::size_t bars[4];
    std::size_t from = 0;
    // Only the first four bars are needed, and the fields between them are txid, from and to; a
    // key with fewer than four bars is returned unfolded.
    for (std::size_t& bar : bars) {
        bar = key.find('|', from);
        if (bar == std::string::npos) return key;
        from = bar + 1;
    }
    const auto field = [&](std::size_t n) {
        return std::string_view(key).substr(bars[n] + 1, bars[n + 1] - bars[n] - 1);
    };
    const auto fold = [&](std::size_t n) {
        for (std::size_t i = bars[n] + 1; i < bars[n + 1]; ++i) key[i] = base::ascii_lower(key[i]);
    };
    // The txid is folded whenever it is all hex, with or without "0x"; from and to are folded only
    // when they start with "0x", so other addresses keep their case.
    if (hex_text(field(0))) fold(0);
    for (std::size_t n : {1, 2})
        if (base::starts_with_ascii_ci(field(n), "0x")) fold(n);
    return key;
}

bool tx_seen_note(TxSeenState& state, const std::string& key) {
    // A key seen again is restamped as the newest, which keeps it longest when the file is capped.
    auto [it, inserted] = state.ids.try_emplace(key, state.next_stamp);
    if (!inserted) it->second = state.next_stamp;
    ++state.next_stamp;
    return !inserted;
}

bool tx_seen_contains(const TxSeenState& state, const std::string& key) { return state.ids.count(key) != 0; }

TxSeenState tx_seen_from_json(const nlohmann::json& value) {
    TxSeenState state = new_tx_seen_state();
    // Keys are refolded on reading, so entries written in another case merge; a duplicate simply
    // ends up with the later stamp.
    for (auto& key : store::json_string_list(value, "ids")) tx_seen_note(state, tx_seen_folded(std::move(key)));
    for (auto& key : store::json_string_list(value, "done")) state.done.insert(std::move(key));
    if (value.is_object()) {
        auto it = value.find("bsc");
        if (it != value.end() && it->is_object()) {
            for (const auto& [name, block] : it->items()) {
                if (block.is_number_unsigned()) {
                    state.cursors[name] = block.get<std::uint64_t>();
                } else if (block.is_number_integer() && block.get<std::int64_t>() >= 0) {
                    state.cursors[name] = static_cast<std::uint64_t>(block.get<std::int64_t>());
                }
            }
        }
    }
    // For example, after reading 3 ids next_stamp is 3, so only keys stamped 3 or higher count as
    // this run's.
    state.run_first_stamp = state.next_stamp;
    return state;
}

nlohmann::json tx_seen_to_json(const TxSeenState& state) {
    std::vector<std::pair<std::uint64_t, const std::string*>> by_age;
    by_age.reserve(state.ids.size());
    std::size_t seen_this_run = 0;
    for (const auto& [key, stamp] : state.ids) {
        by_age.emplace_back(stamp, &key);
        if (stamp >= state.run_first_stamp) ++seen_this_run;
    }
    std::sort(by_age.begin(), by_age.end());
    // Keys of this run carry the newest stamps, so keeping the newest ones keeps all of them.
    const std::size_t keep = std::max(TX_SEEN_ID_CAP, seen_this_run);
    const std::size_t skip = by_age.size() > keep ? by_age.size() - keep : 0;

    nlohmann::json ids = nlohmann::json::array();
    // The keys are written oldest first, the same order in which reading assigns rising stamps.
    for (std::size_t i = skip; i < by_age.size(); ++i) ids.push_back(*by_age[i].second);

    nlohmann::json done = nlohmann::json::array();
    for (const auto& key : state.done) done.push_back(key);

    nlohmann::json cursors = nlohmann::json::object();
    for (const auto& [key, block] : state.cursors) cursors[key] = block;

    nlohmann::json out = nlohmann::json::object();
    out["bsc"] = std::move(cursors);
    out["done"] = std::move(done);
    out["ids"] = std::move(ids);
    return out;
}

}  // namespace engine
