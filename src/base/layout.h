// Which of the window's two arrangements the program draws: the wide desktop one or the narrow
// phone one. The chain table keeps a shorter welcome text for the phone, so the notion lives
// below both.
#pragma once

namespace base {

enum class Layout { Desktop, Phone };

}  // namespace base
