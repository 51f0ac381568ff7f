/*
 * Gets a picture off the desktop clipboard by running xclip or wl-paste as child processes.
 * clipboard_offers lists the clipboard's targets first. read_clipboard_picture then reads the
 * first offered picture target in PICTURE_TARGETS order, or else the first file named by a
 * copied-files list, and read_clipboard_image decodes what it gets. Every failure becomes a
 * ready-to-show text, and only local file: URIs are accepted from file lists.
 */
#include "qr/pictures/clipboard.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <variant>
#include <string_view>

#include "base/ascii.h"
#include "qr/pictures/clipboard_linux.h"
#include "qr/pictures/picture_decode.h"
#include "qr/pictures/picture_file.h"
#include "sys/process.h"

namespace qr {
namespace {

constexpr const char* BUSY = "剪貼簿被別的程式佔用，請再按一次";
constexpr std::string_view BAD_PICTURE = UNREADABLE_CLIPBOARD_PICTURE;
constexpr const char* NOT_A_PICTURE_FILE = "剪貼簿裡複製的是檔案，但不是圖片";
std::string no_picture() { return "剪貼簿裡沒有圖片。先截圖（" + snip_advice() + "）或在圖片上按右鍵「複製」"; }

constexpr std::size_t MAX_TARGETS_BYTES = 1 << 20;
constexpr std::size_t MAX_FILE_LIST_BYTES = 1 << 20;

// Picture targets we can decode, best first: lossless and most common before the rest.
constexpr std::array<std::string_view, 8> PICTURE_TARGETS = {
    "image/png", "image/bmp", "image/x-bmp", "image/x-ms-bmp", "image/jpeg", "image/jpg", "image/gif", "image/webp"};
constexpr std::array<std::string_view, 2> FILE_TARGETS = {"text/uri-list", "x-special/gnome-copied-files"};

// Each line loses trailing CR, spaces and tabs and leading spaces and tabs, and empty lines are
// dropped. The <= bound lets a last line without LF be read: for "a\nb", the second pass takes "b"
// from position 2 to the end.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        std::size_t lead = line.find_first_not_of(" \t");
        line = lead == std::string::npos ? std::string() : line.substr(lead);
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}


// The local path of the first "file:" URI of a copied-files list; none when there is none
// or it is malformed.
std::optional<std::string> first_copied_file(const std::string& list) {
    for (const std::string& line : split_lines(list)) {
        // Lines are never empty here, so line[0] is in range; a gnome copied-files list begins
        // with a "copy" or "cut" line, and lines starting with # are comments in a URI list.
        if (line[0] == '#' || line == "copy" || line == "cut") continue;
        // The scheme is compared without regard to case, and the first line that is not a file URI
        // ends the search with none.
        if (base::ascii_lower(line.substr(0, 7)) != "file://") return std::nullopt;
        std::string_view rest = std::string_view(line).substr(7);
        // "file:///p" has an empty host; "file://localhost/p" names this machine.
        std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string host = base::ascii_lower(rest.substr(0, slash));
        if (!host.empty() && host != "localhost") return std::nullopt;
        std::string path;
        for (std::size_t i = slash; i < rest.size(); ++i) {
            if (rest[i] == '%' && i + 2 < rest.size() && base::hex_digit(rest[i + 1]) >= 0 && base::hex_digit(rest[i + 2]) >= 0) {
                path.push_back(static_cast<char>(base::hex_digit(rest[i + 1]) * 16 + base::hex_digit(rest[i + 2])));
                i += 2;
            } else {
                path.push_back(rest[i]);
            }
        }
        // A decoded %00 cannot be part of a file path the system accepts, so such a path is
        // refused.
        if (path.find('\0') != std::string::npos) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

std::string tool_trouble(ClipTool tool, const sys::ProcessRun& run) {
    const std::string name = clip_tool_name(tool);
    if (run.status == sys::ProcessRun::Status::NotFound) return "讀不到剪貼簿：找不到 " + name + " 程式，請先安裝 " + name;
    return "讀不到剪貼簿：" + name + " 無法啟動";
}

bool display_unreachable(const sys::ProcessRun& run) {
    // The check matches the wording the tools print on standard error when the display cannot be
    // reached.
    return run.err.find("Can't open display") != std::string::npos ||
           run.err.find("Failed to connect to a Wayland server") != std::string::npos;
}

// The targets the clipboard offers (lower case) and the tool that listed them, or the
// ready-to-show reason they could not be listed.
struct Offers {
    ClipTool tool = ClipTool::XClip;
    std::vector<std::string> targets;
    bool has(std::string_view target) const {
        for (const auto& t : targets)
            if (t == target) return true;
        return false;
    }
};

std::variant<Offers, std::string> clipboard_offers(const ClipboardOwner* owner) {
    // This is checked before any tool runs, because asking while our own window holds the
    // clipboard would block the thread that must answer. That window only ever holds text, so the
    // answer is no picture.
    if (owner && owner->owns_clipboard && owner->owns_clipboard()) return no_picture();

    auto tool = clip_tool_for_session();
    if (!tool) return std::string("讀不到剪貼簿：沒有桌面顯示（DISPLAY 和 WAYLAND_DISPLAY 都沒有設定）");

    sys::ProcessRun targets = sys::run_process(clip_targets_command(*tool), {CLIP_TIMEOUT, MAX_TARGETS_BYTES});
    // A Wayland session without wl-paste usually still carries an X11 clipboard bridge.
    if (targets.status == sys::ProcessRun::Status::NotFound && *tool == ClipTool::WlPaste && std::getenv("DISPLAY") &&
        *std::getenv("DISPLAY")) {
        tool = ClipTool::XClip;
        targets = sys::run_process(clip_targets_command(*tool), {CLIP_TIMEOUT, MAX_TARGETS_BYTES});
    }
    switch (targets.status) {
        case sys::ProcessRun::Status::Exited: break;
        case sys::ProcessRun::Status::TimedOut:
        // A tool that hangs or floods its output is treated as a clipboard held by another
        // program, so the user is asked to try again.
        case sys::ProcessRun::Status::TooMuch: return std::string(BUSY);
        default: return tool_trouble(*tool, targets);
    }
    if (targets.exit_code != 0) {
        if (display_unreachable(targets)) return std::string("讀不到剪貼簿：連不上桌面顯示");
        // An empty clipboard has no owner to list its targets.
        return no_picture();
    }
    Offers offers{*tool, {}};
    // There is one target per line, and each is lower-cased so that has() can compare exactly
    // against the lower-case constants.
    for (auto& t : split_lines(targets.out)) offers.targets.push_back(base::ascii_lower(t));
    return offers;
}

}  // namespace

bool clipboard_offers_picture(const ClipboardOwner* owner) {
    auto listed = clipboard_offers(owner);
    const auto* offers = std::get_if<Offers>(&listed);
    if (!offers) return false;
    for (std::string_view target : PICTURE_TARGETS)
        if (offers->has(target)) return true;
    for (std::string_view target : FILE_TARGETS)
        if (offers->has(target)) return true;
    return false;
}

EncodedPictureResult read_clipboard_picture(const ClipboardOwner* owner) {
    auto listed = clipboard_offers(owner);
    if (auto* error = std::get_if<std::string>(&listed)) return std::move(*error);
    const Offers& offers = std::get<Offers>(listed);
    const ClipTool tool = offers.tool;

    for (std::string_view target : PICTURE_TARGETS) {
        if (!offers.has(target)) continue;
        // Only the first offered picture target is read; if it fails, the later ones are not
        // tried.
        sys::ProcessRun data =
            sys::run_process(clip_read_command(tool, std::string(target)), {CLIP_TIMEOUT, MAX_ENCODED_PICTURE_BYTES});
        if (data.status == sys::ProcessRun::Status::TimedOut) return std::string(BUSY);
        if (data.status == sys::ProcessRun::Status::TooMuch) return std::string("剪貼簿裡的圖片太大");
        if (data.status != sys::ProcessRun::Status::Exited) return tool_trouble(tool, data);
        if (data.exit_code != 0 || data.out.empty()) return std::string(BAD_PICTURE);
        // The format comes from the bytes, not from the target name, so an image/png target
        // holding JPEG data is taken as JPEG.
        auto kind = sniff_picture_kind(data.out);
        if (!kind) return std::string(BAD_PICTURE);
        return EncodedPicture{std::move(data.out), *kind, true};
    }

    for (std::string_view target : FILE_TARGETS) {
        if (!offers.has(target)) continue;
        sys::ProcessRun data = sys::run_process(clip_read_command(tool, std::string(target)), {CLIP_TIMEOUT, MAX_FILE_LIST_BYTES});
        if (data.status == sys::ProcessRun::Status::TimedOut) return std::string(BUSY);
        // Unlike a picture target, a file-list target that fails to read moves on to the next one.
        if (data.status != sys::ProcessRun::Status::Exited || data.exit_code != 0) continue;
        auto path = first_copied_file(data.out);
        // A list without a local file URI, or with an empty path, reads as no picture at all.
        if (!path || path->empty()) return no_picture();
        if (!is_image_path(*path)) return std::string(NOT_A_PICTURE_FILE);
        return read_image_file(*path);
    }
    return no_picture();
}

PictureResult read_clipboard_image(const ClipboardOwner* owner) {
    EncodedPictureResult read = read_clipboard_picture(owner);
    if (auto* error = std::get_if<std::string>(&read)) return std::move(*error);
    return decode_encoded(std::get<EncodedPicture>(read));
}

}  // namespace qr
