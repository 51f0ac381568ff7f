/*
 * Turns a picture into addresses. scan_image decodes every QR code, retrying once on a rescaled
 * copy when nothing decodes, and hands the texts to scan_of_texts. scan_of_texts reads each text
 * with read_decoded_text and merges the results, keeping the first entry of each address text and
 * the first header of each name. read_decoded_text tries an address list first, then link forms,
 * and otherwise keeps the text as it is.
 */
#include "qr/scan.h"

#include <algorithm>

#include "chains/address.h"
#include "qr/decode.h"
#include "qr/link_forms.h"

namespace qr {

QrScan read_decoded_text(const std::string& text) {
    QrScan out;
    // A single-line text skips the list reader. A list text that yields no entries falls through
    // to the link forms below.
    if (non_blank_lines(text) >= 2 || starts_with_hash(text)) {
        store::ParsedList list = store::parse_address_list(text);
        if (!list.entries.empty()) {
            for (auto& e : list.entries) {
                // Entries from a picture are never marked cold, whatever the list text said.
                e.cold = false;
                out.entries.push_back(std::move(e));
            }
            out.headers = store::list_group_headers(text);
            return out;
        }
    }
    const std::string_view trimmed = base::trim_unicode(text);
    for (std::string& candidate : link_candidates(trimmed)) {
        // The first candidate that classifies as an address wins; the rest are not tried.
        if (candidate.empty() || !chains::classify_address(candidate).ok()) continue;
        out.entries.push_back(store::AddressEntry{"", std::move(candidate), "", false});
        return out;
    }
    out.texts.push_back(text);
    return out;
}

QrScan scan_of_texts(const std::vector<std::string>& decoded) {
    QrScan result;
    for (const std::string& text : decoded) {
        QrScan one = read_decoded_text(text);
        for (auto& e : one.entries) {
            // Matching is by exact text, so one address written in two letter cases stays as two
            // entries.
            bool seen = std::any_of(result.entries.begin(), result.entries.end(),
                                    [&](const store::AddressEntry& r) { return r.addr == e.addr; });
            if (!seen) result.entries.push_back(std::move(e));
        }
        for (auto& h : one.headers) {
            bool seen = std::any_of(result.headers.begin(), result.headers.end(),
                                    [&](const store::GroupHeader& r) { return r.name == h.name; });
            if (!seen) result.headers.push_back(std::move(h));
        }
        for (auto& t : one.texts) result.texts.push_back(std::move(t));
    }
    return result;
}

QrScan scan_image(const GrayImage& image) {
    std::vector<std::string> decoded = decode_all(image);
    if (decoded.empty()) decoded = decode_all(rescaled_copy(image));
    return scan_of_texts(decoded);
}

CliScan scan_for_cli(const GrayImage& image) {
    QrScan scan = scan_image(image);
    return CliScan{std::move(scan.entries), std::move(scan.texts)};
}

}  // namespace qr
