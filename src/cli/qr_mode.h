// The command-line QR reader: "--qrfile <picture>" or "--qrclip" prints what the picture holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qr/pictures/gray_image.h"
#include "store/records.h"

namespace cli {

// The argument after the first "--qrfile", unchanged (even when empty or looking like an
// option); none without "--qrfile" or when the first one is the last argument.
std::optional<std::string> qrfile_arg(const std::vector<std::string>& args);

// Whether the command line asks for the QR reader: "--qrclip" anywhere, or a first "--qrfile"
// with an argument after it.
bool qr_reader_selected(const std::vector<std::string>& args);

// One line per entry: label "=" address.
std::vector<std::string> qr_entry_lines(const std::vector<store::AddressEntry>& entries);

// ["a", "b"]: each item quoted, with \" \\ \n \r \t \0 escaped and other non-printing
// characters written as \u{hex}.
std::string list_form(const std::vector<std::string>& items);

// What the reader prints and the exit status it ends with.
struct QrReaderOutcome {
    std::string output;  // ends with a line feed
    int status = 0;      // 2 no readable picture, 1 no address, 0 addresses found
};

// The outcome for a picture, or for the text saying why there is none.
QrReaderOutcome qr_reader_outcome(const qr::PictureResult& picture);

// Reads the picture the command line names (the "--qrfile" path wins over the clipboard) and
// scans it.
QrReaderOutcome run_qr_reader(const std::vector<std::string>& args);

}  // namespace cli
