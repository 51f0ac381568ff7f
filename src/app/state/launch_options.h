// What the command line hands to the application creator.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/layout.h"

namespace app {

struct LaunchOptions {
    std::optional<std::string> shot;                 // PNG path of screenshot mode
    std::optional<std::filesystem::path> data_dir;   // replaces the default data folder
    std::optional<std::string> dialog;               // "import" or "qr" opens that window at start
    std::size_t tab = 0;                             // first phone page (clamped to 2 later)
    bool no_query = false;                           // no query run at start
};

// Window sizes in points: the inner size the window opens with and the least it may shrink to.
struct WindowSize {
    float width = 0, height = 0;
};
inline constexpr WindowSize DESKTOP_WINDOW{1240, 860};
inline constexpr WindowSize DESKTOP_MIN_WINDOW{900, 560};
inline constexpr WindowSize PHONE_WINDOW{360, 740};
inline constexpr WindowSize PHONE_MIN_WINDOW{300, 400};

using Layout = base::Layout;

// Process-wide: the layout drawn, set before the window opens and never changed.
Layout active_layout();
void set_active_layout(Layout layout);

}  // namespace app
