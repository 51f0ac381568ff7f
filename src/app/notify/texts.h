// The texts the desktop shows for the program outside its window: the tray icon's tooltip and
// the notifications. The desktop takes UTF-8, but its fields were sized in UTF-16 units; texts
// are cut to those sizes without ever splitting a character, and notification bodies are read
// as markup by many desktops, so their text is escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/change_detect.h"

namespace notify {

// Field sizes in UTF-16 units, the terminating zero included.
inline constexpr std::size_t TIP_CAPACITY = 128;
inline constexpr std::size_t TITLE_CAPACITY = 64;
inline constexpr std::size_t BODY_CAPACITY = 256;

// The text as valid UTF-8 of at most `capacity` − 1 UTF-16 units: cut between characters (a
// character above U+FFFF counts two units and is kept whole or left out), bytes that are not
// UTF-8 replaced by U+FFFD and NUL characters dropped. A capacity of 0 or 1 gives "".
std::string fit_field(std::string_view text, std::size_t capacity);

// "&", "<" and ">" as the markup entities "&amp;", "&lt;" and "&gt;".
std::string escape_markup(std::string_view text);

// The tooltip: the program's title with the hint to click, "{title}（點一下打開）".
std::string tray_tooltip(std::string_view title);

// A finished run's notification as sent: title and body cut to their fields, the body escaped.
struct NotificationText {
    std::string title;
    std::string body;
};
NotificationText notification_text(const engine::NotificationSummary& summary);

}  // namespace notify
