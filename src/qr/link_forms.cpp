/*
 * Finds where an address may sit in a scanned text. link_candidates returns the whole text, then
 * pieces cut from token-transfer and payment-link shapes, then long letter-and-digit runs, and
 * callers try them in that order. The two counting helpers judge lines and first characters after
 * Unicode trimming.
 */
#include "qr/link_forms.h"

#include "chains/address.h"

namespace qr {
namespace {

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string leading_alnum(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && is_alnum(s[n])) ++n;
    return std::string(s.substr(0, n));
}

}  // namespace

bool starts_with_hash(std::string_view text) {
    std::string_view t = base::trim_unicode(text);
    return !t.empty() && t[0] == '#';
}

std::size_t non_blank_lines(std::string_view text) {
    std::size_t count = 0, start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (!base::trim_unicode(text.substr(start, stop - start)).empty()) ++count;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return count;
}

std::vector<std::string> link_candidates(std::string_view t) {
    std::vector<std::string> out;
    out.emplace_back(t);

    // Token-transfer links name the recipient after "address="; it wins over the contract.
    if (auto at = t.find("address="); at != std::string_view::npos)
        out.push_back(leading_alnum(t.substr(at + 8)));

    // Payment links: "bitcoin:ADDR?amount=…", "ethereum:ADDR@1", "scheme://pay-ADDR".
    std::string_view tail = t;
    auto colon = t.find(':');
    if (colon != std::string_view::npos && !t.starts_with("0x") && !t.starts_with("0X")) tail = t.substr(colon + 1);
    while (!tail.empty() && tail[0] == '/') tail.remove_prefix(1);
    while (tail.starts_with("pay-")) tail.remove_prefix(4);
    // The list may hold empty strings when a piece has no leading letters or digits, and repeats
    // when a piece equals the whole text or a later run.
    out.push_back(leading_alnum(tail));

    for (std::size_t i = 0; i < t.size();) {
        if (!is_alnum(t[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < t.size() && is_alnum(t[j])) ++j;
        if (j - i >= 26) out.emplace_back(t.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace qr
