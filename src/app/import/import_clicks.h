// The import's buttons, in either layout: the desktop window or the phone screen sets a flag per
// click, and the UI pass carries the flags out right after drawing, before any queued action.
#pragma once

#include "app/state/app_state.h"
#include "app/import/import_host.h"

namespace app {

// The click flags of one frame, all false when the pass begins. The phone has no camera: its
// "📷 掃 QR 碼" reads the clipboard's picture.
struct ImportClicks {
    bool image_file = false;       // "🖼 從圖片檔讀…", the phone's "🖼 相簿圖片"
    bool clipboard_image = false;  // "📋 讀剪貼簿的圖", the phone's "📷 掃 QR 碼"
    bool screen_snip = false;      // the snip button, in either of its texts
    bool add = false;              // "加入清單"
    bool add_again = false;        // ... by the second (or a later) press of a double-click
    bool text_file = false;        // "從文字檔讀入…", the phone's "📄 地址清單檔"
    bool close = false;            // "關閉", the phone's "返回"
    bool paste = false;            // the phone's "📋 貼上": the clipboard's text into the box
    bool operator==(const ImportClicks&) const = default;
};

// In this order: text file, add, image file, clipboard image, paste, snip, close. `window_open` is
// false when the title bar's close button was used. The second press of a double-click on
// "加入清單" adds nothing when the first left the box as it is: its notices stay, rather than
// "沒有內容" over "已加入 3 個地址".
void handle_import_clicks(App& app, const ImportClicks& clicks, bool window_open, const ImportHost& host);

// Closes the import window or screen; the box keeps its text, the notices go.
void close_import(App& app);

}  // namespace app
