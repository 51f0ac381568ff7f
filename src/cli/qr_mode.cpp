/*
 * Backs the command-line QR reader. run_qr_reader loads the picture from the "--qrfile" path or
 * from the clipboard. qr_reader_outcome scans it and builds one printed line and an exit status.
 * list_form and quoted render the addresses and other texts found, so that invisible characters
 * show as escapes. Nothing is kept between calls.
 */
#include "cli/qr_mode.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/utf8.h"
#include "qr/pictures/clipboard.h"
#include "qr/pictures/picture_file.h"
#include "qr/scan.h"

namespace cli {
namespace {

// Control, format, separator and private-use characters and non-characters: written as
// escapes so the printed line shows exactly what the code holds.
bool non_printing(std::uint32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    if (cp == 0xA0 || cp == 0xAD || cp == 0x1680 || cp == 0x180E || cp == 0x3000 || cp == 0xFEFF) return true;
    if ((cp >= 0x600 && cp <= 0x605) || cp == 0x61C || cp == 0x6DD || cp == 0x70F || cp == 0x890 || cp == 0x891 ||
        cp == 0x8E2)
        return true;
    if ((cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x2064) ||
        (cp >= 0x2066 && cp <= 0x206F))
        return true;
    if (cp >= 0xFFF9 && cp <= 0xFFFB) return true;
    if (cp == 0x110BD || cp == 0x110CD || (cp >= 0x13430 && cp <= 0x1343F) || (cp >= 0x1BCA0 && cp <= 0x1BCA3) ||
        (cp >= 0x1D173 && cp <= 0x1D17A) || cp == 0xE0001 || (cp >= 0xE0020 && cp <= 0xE007F))
        return true;
    if ((cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000) return true;
    // The mask catches the last two code points of every plane, from U+FFFE and U+FFFF through
    // U+10FFFE and U+10FFFF.
    if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return true;
    return false;
}

std::string quoted(const std::string& s) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    // Steps by code point, not by byte; base::utf8_next advances i.
    for (std::size_t i = 0; i < s.size();) {
        const std::uint32_t cp = base::utf8_next(s, i);
        switch (cp) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case 0: out += "\\0"; continue;
            default: break;
        }
        if (!non_printing(cp)) {
            base::utf8_append(out, cp);
            continue;
        }
        std::string digits;
        for (std::uint32_t v = cp; v; v >>= 4) digits.insert(digits.begin(), hex[v & 15]);
        out += "\\u{" + digits + "}";
    }
    return out + "\"";
}

}  // namespace

std::optional<std::string> qrfile_arg(const std::vector<std::string>& args) {
    auto it = std::find(args.begin(), args.end(), "--qrfile");
    // Only the first "--qrfile" counts: when it stands last there is no path, even if a later
    // "--qrfile" has one.
    if (it == args.end() || it + 1 == args.end()) return std::nullopt;
    return *(it + 1);
}

bool qr_reader_selected(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--qrclip") != args.end() || qrfile_arg(args).has_value();
}

std::vector<std::string> qr_entry_lines(const std::vector<store::AddressEntry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const auto& e : entries) lines.push_back(e.label + "=" + e.addr);
    return lines;
}

std::string list_form(const std::vector<std::string>& items) {
    // An empty list gives "[]".
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += quoted(items[i]);
    }
    return out + "]";
}

QrReaderOutcome qr_reader_outcome(const qr::PictureResult& picture) {
    // A picture that could not be read carries its message, which is printed with status 2.
    if (const auto* error = std::get_if<std::string>(&picture)) return {*error + "\n", 2};
    const auto& image = std::get<qr::GrayImage>(picture);
    qr::CliScan scan;
    try {
        scan = qr::scan_for_cli(image);
    } catch (const std::bad_alloc&) {
        return {std::string(qr::OUT_OF_MEMORY_TEXT) + "\n", 2};
    }
    QrReaderOutcome out;
    out.output = "圖 " + std::to_string(image.width) + "x" + std::to_string(image.height) + "　地址 " +
                 list_form(qr_entry_lines(scan.entries)) + "　其他 " + list_form(scan.texts) + "\n";
    // Status 1 whenever no address was found, even when other texts were.
    out.status = scan.entries.empty() ? 1 : 0;
    return out;
}

QrReaderOutcome run_qr_reader(const std::vector<std::string>& args) {
    if (auto path = qrfile_arg(args)) return qr_reader_outcome(qr::load_image_file(*path));
    return qr_reader_outcome(qr::read_clipboard_image(nullptr));
}

}  // namespace cli
