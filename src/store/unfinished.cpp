/*
 * Records a change that spans several record files in a small JSON note, and after a killed run
 * brings the lists to all of that change or none of it. save_unfinished stores the kind by its
 * name from KIND_NAMES, or removes the note when given none. load_unfinished turns any malformed
 * note into none, so settling only ever sees a note with enough group names for its kind.
 * settle_unfinished works only on the lists in memory and reports which of them it changed, for
 * the caller to write back.
 */
#include "store/unfinished.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "base/json_member.h"
#include "store/json_file.h"
#include "store/lenient.h"

namespace store {

using nlohmann::json;
namespace L = lenient;

namespace {

constexpr const char* FILE_NAME = "unfinished.json";

struct KindName {
    UnfinishedChange::Kind kind;
    const char* name;
};
// A kind's name in the note; a loaded name not found here makes the whole note read as none, so
// renaming an entry here leaves existing notes unreadable.
constexpr KindName KIND_NAMES[] = {
    {UnfinishedChange::Kind::DeleteGroup, "delete_group"},
    {UnfinishedChange::Kind::RenameGroup, "rename_group"},
    {UnfinishedChange::Kind::WatchGroup, "watch_group"},
    {UnfinishedChange::Kind::ImportGroups, "import_groups"},
};

bool in_group(const std::vector<AddressEntry>& entries, const std::string& name) {
    return std::any_of(entries.begin(), entries.end(), [&](const AddressEntry& e) { return e.group == name; });
}

std::vector<Group>::iterator find_group(std::vector<Group>& groups, const std::string& name) {
    return std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.name == name; });
}

// Removes the named group when no entry of the list is in it.
bool drop_if_empty(std::vector<Group>& groups, const std::vector<AddressEntry>& entries, const std::string& name) {
    if (in_group(entries, name)) return false;
    // erase_if gives the count removed, so this is true only when a group of that name existed.
    return std::erase_if(groups, [&](const Group& g) { return g.name == name; }) > 0;
}

}  // namespace

std::span<const ChangedFile> files_in_order(UnfinishedChange::Kind kind) {
    using F = ChangedFile;
    static constexpr F DELETE_GROUP[] = {F::Addresses, F::Groups, F::Snapshot};
    static constexpr F LIST_FIRST[] = {F::Addresses, F::Groups};
    static constexpr F GROUPS_FIRST[] = {F::Groups, F::Addresses};
    switch (kind) {
        case UnfinishedChange::Kind::DeleteGroup: return DELETE_GROUP;
        case UnfinishedChange::Kind::RenameGroup: return LIST_FIRST;
        case UnfinishedChange::Kind::WatchGroup:
        case UnfinishedChange::Kind::ImportGroups: return GROUPS_FIRST;
    }
    // Reached only for a value outside the enum; the empty span names no file to write.
    return {};
}

WriteResult save_unfinished(const std::optional<UnfinishedChange>& change) {
    if (!change) return remove_record_file(FILE_NAME);
    const auto kind = std::find_if(std::begin(KIND_NAMES), std::end(KIND_NAMES),
                                   [&](const KindName& k) { return k.kind == change->kind; });
    json note = {{"change", kind->name}, {"groups", change->groups}};
    // A missing addr loads back as an empty string, so a change without one survives a save and
    // load unchanged.
    if (!change->addr.empty()) note["addr"] = change->addr;
    return write_json(FILE_NAME, note);
}

std::optional<UnfinishedChange> load_unfinished() {
    const std::optional<json> note = read_json(FILE_NAME);
    if (!note) return std::nullopt;
    const auto name = L::string_of(base::member(*note, "change"));
    const json* groups = base::member(*note, "groups");
    if (!name || !groups || !groups->is_array()) return std::nullopt;
    const auto kind = std::find_if(std::begin(KIND_NAMES), std::end(KIND_NAMES),
                                   [&](const KindName& k) { return *name == k.name; });
    if (kind == std::end(KIND_NAMES)) return std::nullopt;
    UnfinishedChange change;
    change.kind = kind->kind;
    for (const json& g : *groups) {
        auto group = L::string_of(&g);
        if (!group) return std::nullopt;
        change.groups.push_back(std::move(*group));
    }
    change.addr = L::string_of(base::member(*note, "addr")).value_or("");
    // A rename needs its old and new names, an import may list none, and delete and watch name one
    // group. A rename note holding only ["a"] loads as none, which keeps groups[0] and groups[1]
    // in range in settle_unfinished.
    const std::size_t needed = change.kind == UnfinishedChange::Kind::RenameGroup ? 2
                               : change.kind == UnfinishedChange::Kind::ImportGroups ? 0
                                                                                     : 1;
    if (change.groups.size() < needed) return std::nullopt;
    return change;
}

Settled settle_unfinished(const UnfinishedChange& change, std::vector<AddressEntry>& entries,
                          std::vector<Group>& groups) {
    Settled settled;
    switch (change.kind) {
        case UnfinishedChange::Kind::DeleteGroup:
            // With the group's entries still listed nothing of the delete landed.
            settled.groups = drop_if_empty(groups, entries, change.groups[0]);
            break;
        case UnfinishedChange::Kind::RenameGroup: {
            const std::string& from = change.groups[0];
            const std::string& to = change.groups[1];
            auto g = find_group(groups, from);
            // Renamed only when no entry still uses the old name (the list already moved on) and
            // the new name is free. Otherwise it is left as read.
            if (g != groups.end() && find_group(groups, to) == groups.end() && !in_group(entries, from)) {
                g->name = to;
                settled.groups = true;
            }
            break;
        }
        case UnfinishedChange::Kind::WatchGroup: {
            auto g = find_group(groups, change.groups[0]);
            // A group that is gone or not watched means the groups file never took the change, so
            // the list is left as it is.
            if (g == groups.end() || !g->watch) break;
            for (AddressEntry& e : entries) {
                if (e.group == g->name && e.cold) {
                    e.cold = false;
                    settled.addresses = true;
                }
            }
            break;
        }
        case UnfinishedChange::Kind::ImportGroups:
            // The imported address being listed means the list part landed, so the whole import
            // stands.
            if (std::any_of(entries.begin(), entries.end(), [&](const AddressEntry& e) { return e.addr == change.addr; }))
                break;
            // The drop is evaluated before the ||, so every name is tried even after an earlier
            // one was dropped.
            for (const std::string& name : change.groups) settled.groups = drop_if_empty(groups, entries, name) || settled.groups;
            break;
    }
    return settled;
}

std::size_t drop_unlisted_balances(Snapshot& snapshot, const std::vector<AddressEntry>& entries) {
    std::unordered_set<std::string_view> listed;
    listed.reserve(entries.size());
    for (const AddressEntry& e : entries) listed.insert(e.addr);
    // The keys of one address stand together: each address is looked up once.
    std::vector<std::string> unlisted;
    std::string_view last;
    for (const auto& [key, value] : snapshot) {
        const std::string_view head = key.head();
        if (head == last) continue;
        last = head;
        // Only a head ending in '|' names an address: for "abc|" the address looked up is "abc".
        if (head.ends_with('|') && !listed.contains(head.substr(0, head.size() - 1))) unlisted.emplace_back(head);
    }
    std::size_t dropped = 0;
    // The total is the sum of the counts erase_prefix reports for each head.
    for (const std::string& head : unlisted) dropped += snapshot.erase_prefix(head);
    return dropped;
}

}  // namespace store
