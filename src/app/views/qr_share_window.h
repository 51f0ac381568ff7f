// The body of the window "地址清單 QR 碼": the address list's pages as QR codes with a pager
// that changes `page` (the UI pass stores it back).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/views/screen_rect.h"

namespace app {

void qr_share_window(bool phone, const ScreenRect& screen, const std::vector<std::string>& pages, std::size_t& page);

}  // namespace app
