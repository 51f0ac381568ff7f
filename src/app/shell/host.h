// Host services: browser links, the open and save dialogs, exports with a byte-order mark, and
// the writer of screenshot mode's PNG file.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/draw/desktop.h"
#include "app/shell/shell.h"
#include "app/import/import_host.h"
#include "app/state/user_actions.h"
#include "platform/file_dialog.h"

namespace app {

// The open dialog for one existing file: kind "img" for pictures, anything else for text lists.
// No path when cancelled or when no dialog is available, which `unavailable` tells apart for
// callers that show a notice about it.
PickResult pick_open_file_result(std::string_view kind);

// Save dialog, then the text written with a UTF-8 byte-order mark. None when cancelled;
// otherwise "已匯出：{path}", "匯出失敗：{error}" or the no-dialog text, with whether the file was
// written, which decides the message's colour (a path may hold any word).
std::optional<ExportMessage> save_text_with_dialog_result(std::string_view default_name, std::string_view text);

// The desktop behind the user actions and the import: dialogs, clipboard, snipping tool.
ActionHost real_action_host();
ImportHost real_import_host();

// Writes the byte-order mark and the text to `path`; none on success, else the error text.
std::optional<std::string> write_text_with_bom(const std::filesystem::path& path, std::string_view text);

// Screenshot mode's job: where to write, and the flags the application watches.
struct ScreenshotJob {
    std::string path;
    std::shared_ptr<std::atomic<bool>> done;
    std::shared_ptr<std::atomic<bool>> failed;
};

// Encodes the frame as PNG at the job's path. A failure prints "截圖存檔失敗：{}" on standard
// error and sets `failed`; `done` is set in every case.
void write_screenshot_png(const ScreenshotJob& job, const RgbaImage& frame);

}  // namespace app
