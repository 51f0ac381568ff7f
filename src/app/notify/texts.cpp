/*
 * Prepares the texts the desktop shows outside the window: the tooltip, and the notification title
 * and body. Each is cut to its UTF-16 field size, and the body is escaped after the cut.
 */
#include "app/notify/texts.h"

#include "base/utf8.h"

namespace notify {

std::string fit_field(std::string_view text, std::size_t capacity) {
    std::string out;
    // A capacity below 2 leaves no room for anything but the terminating zero.
    if (capacity < 2) return out;
    const std::size_t limit = capacity - 1;
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = base::utf8_next(text, i);
        // NUL characters are skipped, because a zero would end the field early.
        if (cp == 0) continue;
        // For example, with a capacity of 4 (limit 3), "a😀b" keeps "a" (1 unit) and "😀" (3 units);
        // "b" would reach 4, so the loop stops at "a😀".
        const std::size_t width = cp > 0xFFFF ? 2 : 1;
        if (units + width > limit) break;
        units += width;
        base::utf8_append(out, cp);
    }
    return out;
}

std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string tray_tooltip(std::string_view title) { return fit_field(std::string(title) + "（點一下打開）", TIP_CAPACITY); }

// Title and body use different capacities; for the body, fitting runs before escaping.
NotificationText notification_text(const engine::NotificationSummary& summary) {
    // Cut first, so the field holds what the user reads; the entities only stand for it.
    return NotificationText{fit_field(summary.title, TITLE_CAPACITY),
                            escape_markup(fit_field(summary.body, BODY_CAPACITY))};
}

}  // namespace notify
