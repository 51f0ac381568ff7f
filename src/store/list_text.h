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

// Where a line of a text stood: its place among the text's lines (from 0) and the group header
// above it, none before the first.
struct LinePlace {
    std::size_t line = 0;
    std::optional<GroupHeader> under;
    bool operator==(const LinePlace&) const = default;
};

// What the list parser yields.
struct ParsedList {
    std::vector<AddressEntry> entries;  // line order; cold always false
    std::vector<std::string> rejected;  // "{line}　→ {reason}", line order
    std::vector<LinePlace> entry_places;     // one per entry
    std::vector<LinePlace> rejected_places;  // one per rejected line
};

// A line taken out of a text, and where it stood there.
struct PlacedLine {
    LinePlace place;
    std::string text;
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
// The header as a line of the list: "# 觀察：" or "# 群組：", then the name; no line end.
std::string group_header_line(const GroupHeader& header);
// Lines taken out of a text, as a text again: in the order they stood, each under a header line
// for the header it stood under, written where that differs from the line before's, so that
// each line reads back in its group. Joined by LF, none at the end.
std::string lines_in_their_groups(std::vector<PlacedLine> lines);
// The headers of a text in text order, only the first of each name.
std::vector<GroupHeader> list_group_headers(std::string_view text);
ParsedList parse_address_list(std::string_view text);

}  // namespace store
