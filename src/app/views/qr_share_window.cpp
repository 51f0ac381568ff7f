#include "app/views/qr_share_window.h"

namespace app {

void qr_share_window(bool phone, const ScreenRect& screen, const std::vector<std::string>& pages, std::size_t& page) {}

}  // namespace app
