// Where an address may hide in the text of a QR code: payment links, token-transfer links, or
// a long run of letters and digits among other words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qr {

// Whether the text's first character that is not Unicode white space is '#'.
bool starts_with_hash(std::string_view text);

// Number of lines (split at LF, a CR before it going with it) not empty once trimmed.
std::size_t non_blank_lines(std::string_view text);

// The address candidates of one trimmed text, in the order they are tried:
// the text itself; the letters and digits right after its first "address="; the leading
// letters and digits of the part after its first ':' (of the whole text when it has no ':' or
// begins with "0x"/"0X") once leading '/' and "pay-" are dropped; then every run of 26 or more
// ASCII letters and digits, from the left.
std::vector<std::string> link_candidates(std::string_view trimmed);

}  // namespace qr
