#include "engine/tx_seen.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "store/json_lists.h"

namespace engine {

TxSeenState new_tx_seen_state() { return TxSeenState{}; }

bool tx_seen_note(TxSeenState& state, const std::string& key) {
    auto [it, inserted] = state.ids.try_emplace(key, state.next_stamp);
    if (!inserted) it->second = state.next_stamp;
    ++state.next_stamp;
    return !inserted;
}

bool tx_seen_contains(const TxSeenState& state, const std::string& key) { return state.ids.count(key) != 0; }

TxSeenState tx_seen_from_json(const nlohmann::json& value) {
    TxSeenState state = new_tx_seen_state();
    for (const auto& key : store::json_string_list(value, "ids")) tx_seen_note(state, key);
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
