// The body of the window "地址清單 QR 碼": the address list's pages as QR codes with a pager
// that changes `page` (the UI pass stores it back).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/draw/screen_rect.h"
#include "app/state/launch_options.h"

namespace app {

// ---- What the window decides (pure) ----

// Side of the code's square in points: 420 on the desktop; on the phone the smaller of the
// drawing area's height less 260 and its width less 60, but at least 200.
float qr_square_side(Layout layout, const ScreenRect& screen);
// "地址比較多，分成 {} 張；每張都要掃（第 {} 張）" for two pages or more, else empty.
std::string qr_page_count_text(std::size_t pages, std::size_t page);

// ---- Drawing ----

void qr_share_window(Layout layout, const ScreenRect& screen, const std::vector<std::string>& pages,
                     std::size_t& page);

}  // namespace app
