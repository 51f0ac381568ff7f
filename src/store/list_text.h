// The address list as plain text: the exported list file, the QR page texts that carry the list
// to a phone, and the parser that reads any such text (pasted, from a file, from a QR code) back.
// Pure functions; they read and write no file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace store {

// One group of the list as the writers walk it; borrows from the address list for one call.
struct GroupBucket {
    std::string name;                         // exactly as the member entries carry it
    std::vector<const AddressEntry*> entries;  // list order, never empty
};

// A group header line read from a text.
struct GroupHeader {
    std::string name;  // 1 to 40 characters
    bool watch = false;
    bool operator==(const GroupHeader&) const = default;
};

// What the list parser yields.
struct ParsedList {
    std::vector<AddressEntry> entries;  // line order; cold always false
    std::vector<std::string> rejected;  // "{line}　→ {reason}", line order
};

std::vector<GroupBucket> group_buckets(const std::vector<AddressEntry>& entries, const std::vector<Group>& groups);

// The list file: title, then per bucket its header and "label<TAB>address" lines; CR LF after
// every line, no byte-order mark (the save dialog adds it).
std::string address_list_text(const std::vector<AddressEntry>& entries, const std::vector<Group>& groups);
// Page texts with LF line ends; below its title line each page stays under 700 bytes and begins
// with a group header. Never empty.
std::vector<std::string> address_list_qr_pages(const std::vector<AddressEntry>& entries,
                                               const std::vector<Group>& groups);

// One entry as a line of the list: "label<TAB>address", or the address first when the parser
// would misread the label (a leading '#', an address among its words); no line end.
std::string list_entry_line(const AddressEntry& e);

std::optional<GroupHeader> parse_group_header(std::string_view line);
// The headers of a text in text order, only the first of each name.
std::vector<GroupHeader> list_group_headers(std::string_view text);
ParsedList parse_address_list(std::string_view text);

}  // namespace store
