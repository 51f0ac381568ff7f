// The phone import screen, shown in the central panel while `import_open` is set. Like the
// desktop import window it draws and sets the click flags of its buttons; the UI pass carries
// them out right after drawing, through the same import code as the desktop's.
#pragma once

#include "app/state/app_state.h"
#include "app/import/import_clicks.h"

namespace mobile {

// There is no camera here: "📷 掃 QR 碼" sets `clipboard_image` (a screenshot, a copied image),
// "🖼 相簿圖片" `image_file`, "📄 地址清單檔" `text_file`, "📋 貼上" `paste`, "加入清單" `add` and
// "返回" `close`.
void import_screen(app::App& app, app::ImportClicks& clicks);

}  // namespace mobile
