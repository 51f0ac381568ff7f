#include "store/snapshot.h"

#include "store/json_file.h"
#include "store/lenient.h"

namespace store {

using nlohmann::json;

std::optional<Snapshot> read_snapshot_file() {
    Snapshot out;
    // A key met twice keeps its last value, as a parsed document does.
    const MembersRead read =
        read_json_members("snapshot.json", true, [&out](std::string&& key, json&& value) { out[std::move(key)] = std::move(value); });
    if (read != MembersRead::Read) return std::nullopt;
    return out;
}

Snapshot load_snapshot() { return read_snapshot_file().value_or(Snapshot{}); }

WriteResult save_snapshot(const Snapshot& snapshot) {
    json obj = json::object();
    for (const auto& [key, v] : snapshot) obj[key] = v;
    return write_json("snapshot.json", obj);
}

std::string snapshot_key(std::string_view addr, std::string_view chain_key, std::string_view sym) {
    std::string key;
    key.reserve(addr.size() + chain_key.size() + sym.size() + 2);
    key.append(addr).append("|").append(chain_key).append("|").append(sym);
    return key;
}

std::optional<base::i128> snapshot_amount(const Snapshot& snapshot, const std::string& key) {
    auto it = snapshot.find(key);
    if (it == snapshot.end()) return std::nullopt;
    return snapshot_value_amount(it->second);
}

std::optional<base::i128> snapshot_value_amount(const json& value) {
    if (!value.is_string()) return std::nullopt;
    return lenient::parse_signed_amount(value.get_ref<const std::string&>());
}

}  // namespace store
