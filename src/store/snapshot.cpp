#include "store/snapshot.h"

#include "store/json_file.h"
#include "store/lenient.h"

namespace store {

using nlohmann::json;

std::optional<Snapshot> read_snapshot_file() {
    Snapshot out;
    // A key met twice keeps its last value, as a parsed document does.
    const MembersRead read = read_text_members(
        "snapshot.json", [&out](std::string_view key, std::string_view text) { out[key] = SnapshotValue(text); },
        [&out] { out.clear(); }, [&out](std::string&& key, json&& value) { out[key] = std::move(value); });
    if (read != MembersRead::Read) return std::nullopt;
    out.shrink_to_fit();
    return out;
}

Snapshot load_snapshot() { return read_snapshot_file().value_or(Snapshot{}); }

namespace {

// The text write_json would store for the snapshot's object, written straight from the entries:
// a document of hundreds of thousands of members is not built for it. None when a value is an
// array or object (printed over several lines) or a text would not be written as it is; the
// document then writes it.
std::optional<std::string> snapshot_text(const Snapshot& snapshot) {
    if (snapshot.empty()) return "{}";
    std::string text = "{\n";
    std::string key;
    bool plain = true;
    snapshot.for_each_part([&](std::string_view group, std::string_view rest, const SnapshotValue& value) {
        if (!plain) return;
        if (text.size() > 2) text += ",\n";
        text += "  ";
        key.assign(group).append(rest);
        plain = append_json_string(text, key);
        text += ": ";
        if (value.is_string()) plain = plain && append_json_string(text, value.text());
        else if (value.text().starts_with('[') || value.text().starts_with('{')) plain = false;
        else text += value.text();
    });
    if (!plain) return std::nullopt;
    text += "\n}";
    return text;
}

}  // namespace

WriteResult save_snapshot(const Snapshot& snapshot) {
    if (auto text = snapshot_text(snapshot)) return write_text("snapshot.json", *text);
    json obj = json::object();
    for (const auto& [key, v] : snapshot) obj[key] = v.to_json();
    return write_json("snapshot.json", obj);
}

void erase_address_keys(Snapshot& snapshot, std::string_view addr) {
    const std::string prefix = std::string(addr) + "|";
    for (auto it = snapshot.lower_bound(prefix); it != snapshot.end() && it->first.starts_with(prefix);)
        it = snapshot.erase(it);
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

std::optional<base::i128> snapshot_value_amount(const SnapshotValue& value) {
    if (!value.is_string()) return std::nullopt;
    return lenient::parse_signed_amount(value.text());
}

}  // namespace store
