/*
 * Supplies the platform facilities behind the action and import hosts: file dialogs for opening
 * and saving, export files written as UTF-8 with a byte order mark, clipboard reads, the snipping
 * tool, background threads, and the PNG writer for screenshot mode. real_action_host and
 * real_import_host fill the hosts' function slots with these, and the callers keep the results in
 * static copies.
 */
#include "app/shell/host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include <imgui.h>

#include "app/draw/ui_text.h"
#include "base/ascii.h"

#include "platform/clipboard_watch.h"
#include "platform/file_dialog.h"
#include "platform/snipping_tool.h"
#include "qr/picture_reader.h"
#include "qr/pictures/clipboard.h"
#include "qr/pictures/picture_file.h"
#include "qr/pictures/png_write.h"

namespace app {

namespace {

// Compares the last four characters case-insensitively: "list.CSV" matches, while "csv" is too
// short to.
bool ends_with_csv(std::string_view name) {
    return name.size() >= 4 && base::equal_ascii_ci(name.substr(name.size() - 4), ".csv");
}

}  // namespace

// "img" asks for a picture; any other kind asks for an address list. When the dialog is cancelled,
// the path stays empty and both flags stay false.
PickResult pick_open_file_result(std::string_view kind) {
    platform::FileDialogRequest req;
    if (kind == "img") {
        req.title = "選擇 QR 碼圖片";
        req.filters = {{"圖片", {"png", "jpg", "jpeg", "bmp", "gif", "webp"}}};
    } else {
        req.title = "選擇地址清單";
        req.filters = {{"文字檔", {"txt", "csv"}}, {"全部檔案", {"*"}}};
    }
    platform::DialogResult r = host_facilities().file_dialog(req);
    PickResult out;
    if (r.outcome == platform::DialogOutcome::Chosen) out.path = r.path;
    out.unavailable = r.outcome == platform::DialogOutcome::Unavailable;
    out.not_started = r.outcome == platform::DialogOutcome::NotStarted;
    return out;
}

std::optional<std::string> write_text_with_bom(const std::filesystem::path& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string(std::strerror(errno));
    static const unsigned char bom[] = {0xEF, 0xBB, 0xBF};
    // errno is read right after the writes, before fclose can change it. A close failure is
    // reported only when the writes themselves succeeded.
    bool ok = std::fwrite(bom, 1, 3, f) == 3 && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return std::string(std::strerror(err));
    return std::nullopt;
}

// The title and the single filter follow the default name's suffix. Returns nullopt when the user
// cancels, so no message is shown.
std::optional<ExportMessage> save_text_with_dialog_result(std::string_view default_name, std::string_view text) {
    bool csv = ends_with_csv(default_name);
    platform::FileDialogRequest req;
    req.save = true;
    req.title = csv ? "匯出每月結算" : "匯出地址清單";
    req.default_name = std::string(default_name);
    req.filters = {csv ? platform::FileFilter{"CSV（Excel 可開）", {"csv"}} : platform::FileFilter{"文字檔", {"txt"}}};
    platform::DialogResult r = host_facilities().file_dialog(req);
    if (r.outcome == platform::DialogOutcome::Unavailable) return ExportMessage{no_file_dialog_text(), false};
    if (r.outcome == platform::DialogOutcome::NotStarted) return ExportMessage{dialog_not_started_text(), false};
    if (r.outcome != platform::DialogOutcome::Chosen) return std::nullopt;
    if (auto err = write_text_with_bom(r.path, text)) return ExportMessage{"匯出失敗：" + *err, false};
    return ExportMessage{"已匯出：" + r.path.string(), true};
}

ActionHost real_action_host() {
    ActionHost host = core_action_host();
    host.save_text = save_text_with_dialog_result;
    return host;
}

ImportHost real_import_host() {
    // Static, so the pointer that the returned lambdas capture stays valid after this function
    // returns.
    static const qr::ClipboardOwner owner{platform::own_window_owns_clipboard};
    ImportHost host;
    host.pick_open_file = pick_open_file_result;
    host.load_image_file = qr::read_image_file;
    host.read_clipboard_image = [] { return qr::read_clipboard_picture(&owner); };
    // The toolkit's clipboard, as a text field's paste reads it (our own copies included).
    host.read_clipboard_text = []() -> std::optional<std::string> {
        // GetClipboardText needs a toolkit context; without one the answer is nullopt.
        const char* text = ImGui::GetCurrentContext() ? ImGui::GetClipboardText() : nullptr;
        if (!text) return std::nullopt;
        return from_ui_text(text);
    };
    host.clipboard_sequence = platform::clipboard_sequence;
    host.clipboard_offers_picture = [] { return qr::clipboard_offers_picture(&owner); };
    host.start_snipping_tool = platform::start_screen_snip;
    host.now = [] { return Clock::now(); };
    host.clipboard_image_reader = [] {
        // Asked here, on the UI thread: the window's display connection is not for workers.
        const bool owned = platform::own_window_owns_clipboard();
        // The ownership answer is captured when the job is made, so the worker never asks the
        // display connection itself.
        return std::function<qr::EncodedPictureResult()>([owned] {
            const qr::ClipboardOwner fixed{[owned] { return owned; }};
            return qr::read_clipboard_picture(&fixed);
        });
    };
    host.read_picture_codes = qr::read_with_own_program;
    // The thread is detached and runs on its own. std::thread throws system_error when a thread
    // cannot start.
    host.run_in_background = [](std::function<void()> job) {
        try {
            std::thread(std::move(job)).detach();
            return true;
        } catch (const std::system_error&) {
            return false;  // never on the UI thread: the picture's reading says it could not start
        }
    };
    return host;
}

void write_screenshot_png(const ScreenshotJob& job, const RgbaImage& frame) {
    std::string error;
    // The pixel count must match exactly: 800×600, for example, needs 1,920,000 bytes.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height * 4) {
        error = "畫面是空的";
    } else if (auto failed = qr::write_png_file(job.path, frame.pixels.data(), static_cast<std::size_t>(frame.width),
                                                static_cast<std::size_t>(frame.height))) {
        error = *failed;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "截圖存檔失敗：%s\n", error.c_str());
        std::fflush(stderr);
        // failed is stored before done, so a reader that sees done also sees the failure. done is
        // set in every case, success or not.
        if (job.failed) job.failed->store(true);
    }
    if (job.done) job.done->store(true);
}

}  // namespace app
