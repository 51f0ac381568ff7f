// From a picture to addresses: every QR code decoded, each text read as an address list, a
// single address or a link that carries one.
#pragma once

#include <chrono>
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

// Decodes the picture, and once more at another scale when that found nothing. Never fails:
// a picture without a readable code gives an empty result.
QrScan scan_image(const GrayImage& image);

// A scan that may be stopped: `stopped` when the codes were not all read within the budget; the
// scan then holds what was read before.
struct BoundedScan {
    QrScan scan;
    bool stopped = false;
};

// scan_image with its decoding in a child process that is ended once `budget` has passed, so a
// picture of many codes (whose decoding grows far faster than the number of codes) cannot run
// for minutes. When no child process can be made, the picture is scanned here, unbounded.
BoundedScan scan_image_within(const GrayImage& image, std::chrono::milliseconds budget);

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
