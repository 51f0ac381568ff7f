// The blocks of checks of the offline self-test, in the order the driver runs them. Each block
// appends exactly one result per check, in its own fixed order, and never stops early.
#pragma once

#include "selftest/check.h"
#include "store/records.h"

namespace selftest {

// What the record blocks hand on to later blocks in the same run.
struct RecordState {
    bool folder_ready = false;  // the private record folder exists and is the data folder
    std::vector<store::AddressEntry> imported;  // entries read from the import text
    std::vector<store::AddressEntry> list_l;    // the group text's entries, grouped
    std::vector<store::Group> groups_gr;        // the groups of that list
    std::vector<store::AddressEntry> own_l;     // list_l without its watch-group entries
};

void check_addresses(CheckList& out);     // 1-18
void check_number_texts(CheckList& out);  // 19-23
void check_price_key(CheckList& out);     // 24
void check_import_text(CheckList& out, RecordState& st);     // 38-41
void check_stored_records(CheckList& out, RecordState& st);  // 42-44
void check_balance_alerts(CheckList& out);                   // 45-46
void check_poisoning(CheckList& out);                        // 47-53
void check_time(CheckList& out);                             // 54-55
void check_history_csv(CheckList& out, RecordState& st);     // 56-57
void check_groups(CheckList& out, RecordState& st);          // 58-64
void check_watch_groups(CheckList& out, RecordState& st);    // 65-72
void check_prices(CheckList& out);                           // 73-81
void check_transactions(CheckList& out);                     // 82-86

}  // namespace selftest
