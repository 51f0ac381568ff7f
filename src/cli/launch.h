// Reading the command line for the window: launch options, layout and sizes, title.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/launch_options.h"

namespace cli {

using Args = std::vector<std::string>;

// "--tab" value: unsigned decimal with an optional leading "+"; anything else gives 0.
std::size_t parse_tab(std::string_view value);

app::LaunchOptions launch_options(const Args& args);

struct WindowLayout {
    app::Layout layout = app::Layout::Desktop;
    float width = app::DESKTOP_WINDOW.width, height = app::DESKTOP_WINDOW.height;
    float min_width = app::DESKTOP_MIN_WINDOW.width, min_height = app::DESKTOP_MIN_WINDOW.height;
};

// Desktop 1240 × 860 (min 900 × 560); with "--mobile" 360 × 740 or the "--size" value (min
// 300 × 400).
WindowLayout window_layout(const Args& args);

inline constexpr const char* PRODUCT_TITLE = "青嵐-數位資產地址巡檢器";

// The product title, followed by "　更新:Y-M-D" (the executable's local modification date) when
// the executable's date can be read.
std::string window_title();
std::string window_title_for(const std::optional<std::filesystem::path>& exe);

}  // namespace cli
