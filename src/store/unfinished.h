// "unfinished.json": a change that spans several record files, noted before the first of them is
// replaced and taken away after the last. Each file is replaced on its own, so a process killed in
// between leaves some files with the change and some without; the next start finds the note and
// settles what the files hold into the lists either with the whole change or without it.
//
// Each change's files are written in the order its settling relies on (files_in_order), and
// once one of them could not be written the ones after it are not: the files are then as a kill
// at that write would leave them, and the note stays for the next start.
//   a group deleted:   the list, then the groups (a group the list has left empty goes too);
//   a group renamed:   the list, then the groups (the group takes the name the list uses);
//   a watch group set: the groups, then the list (its entries are no longer cold wallets);
//   groups imported with addresses: the groups, then the list (without the list's part, the
//                      groups the import added and left empty go again).
// A balance of an address the list no longer holds needs no note: it is dropped when the
// records are read (drop_unlisted_balances), so the snapshot is written after the list.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/records.h"

namespace store {

struct UnfinishedChange {
    enum class Kind { DeleteGroup, RenameGroup, WatchGroup, ImportGroups };
    Kind kind = Kind::DeleteGroup;
    std::vector<std::string> groups;  // the group; for a rename its old name, then its new one;
                                      // for an import every group it added
    std::string addr;                 // for an import: an address it added
    bool operator==(const UnfinishedChange&) const = default;
};

// The record files a change replaces, in the order written (the table above).
enum class ChangedFile { Addresses, Groups, Snapshot };
std::span<const ChangedFile> files_in_order(UnfinishedChange::Kind kind);

// Writes the note; none takes it away (a note already gone is no failure).
WriteResult save_unfinished(const std::optional<UnfinishedChange>& change);
// The note a killed process left, or none.
std::optional<UnfinishedChange> load_unfinished();

// What settling changed, for the caller to save before it takes the note away.
struct Settled {
    bool addresses = false;
    bool groups = false;
};
// Brings the lists as read to the whole change or to none of it.
Settled settle_unfinished(const UnfinishedChange& change, std::vector<AddressEntry>& entries,
                          std::vector<Group>& groups);

// Drops from the snapshot the balances of every address that no entry of the list holds: a
// delete writes the list first, so a process killed before the snapshot followed leaves them
// there. Keys that name no address ("{addr}|…") are kept. The count dropped.
std::size_t drop_unlisted_balances(Snapshot& snapshot, const std::vector<AddressEntry>& entries);

}  // namespace store
