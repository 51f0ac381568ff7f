// From a picture to addresses: every QR code decoded, each text read as an address list, a
// single address or a link that carries one.
#pragma once

#include <string>
#include <vector>

#include "qr/pictures/gray_image.h"
#include "store/list_text.h"
#include "store/records.h"

namespace qr {

// What one picture yielded.
struct QrScan {
    std::vector<store::AddressEntry> entries;  // no two with the same address text; cold false
    std::vector<std::string> texts;            // decoded texts without an address, as decoded
    std::vector<store::GroupHeader> headers;   // from list texts, no two with the same name
};

// Decodes the picture, and once more at another scale when that found nothing. A picture without
// a readable code gives an empty result; only running out of memory throws (std::bad_alloc).
QrScan scan_image(const GrayImage& image);

// The scan of a picture's decoded texts (decode_all's), free of repeats.
QrScan scan_of_texts(const std::vector<std::string>& decoded);

// The command-line reader's view of a scan: no group headers.
struct CliScan {
    std::vector<store::AddressEntry> entries;
    std::vector<std::string> texts;
};
CliScan scan_for_cli(const GrayImage& image);

// The reading of one decoded text: an address list when it has two or more non-blank lines or
// starts with '#', else the first link form that gives a valid address; a text that gives no
// address comes back in texts. Entries and headers are not yet freed of repeats.
QrScan read_decoded_text(const std::string& text);

}  // namespace qr
