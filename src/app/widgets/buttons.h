// Buttons and the other clickable controls of the views: ordinary, small (row tools, usually a
// one-symbol text with a hover text), filled with a palette slot, full width; the two-step
// destructive action; checkbox and selectable label. Each reports a click in the frame it
// happens; each has a measuring twin for rows that need sizes before drawing.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "app/widgets/text.h"

namespace app::ui {

struct ButtonLook {
    TextStyle text{};       // size and face of the text
    Paint ink{};            // text colour
    Paint fill{};           // button colour (hovered and pressed shades follow it)
    ImVec2 min_size{0, 0};  // at least this size
    bool small = false;     // the toolkit's compact button: no vertical padding
    bool enabled = true;
    std::string_view hover{};  // hover text
};

bool button(std::string_view text, const ButtonLook& look = {});
ImVec2 button_size(std::string_view text, const ButtonLook& look = {});
// The size of a button wide enough for the widest of the texts: a button whose text changes
// (a run's progress) keeps one width with it as its min_size.
ImVec2 widest_button_size(std::span<const std::string> texts, const ButtonLook& look = {});

// Whether the click a control reports in this frame came with the second (or a later) press of
// a double-click.
bool second_press();

// A row tool: a small button with a hover text.
inline bool small_button(std::string_view text, std::string_view hover = {}) {
    return button(text, {.small = true, .hover = hover});
}

// A button filled with the accent colour, its text in the text-on-accent colour: the main
// action of a screen ("＋ 匯入／新增地址", "加入清單") and the current phone tab.
inline bool accent_button(std::string_view text, TextStyle style = strong(), ImVec2 min_size = {0, 0}) {
    return button(text, {.text = style, .ink = zq_theme::ON_ACCENT, .fill = zq_theme::ACCENT, .min_size = min_size});
}

// A button as wide as the available width and `height` high, its text at `text_size`.
bool wide_button(std::string_view text, float height, float text_size = size::SECTION, bool enabled = true);

// The confirm button of a destructive action: an ordinary button, its text in the error colour.
inline bool danger_button(std::string_view text) { return button(text, {.ink = zq_theme::ERROR}); }

// First step of a destructive action: a small button that stores its target in the pending
// field (replacing any earlier target).
template <class T>
bool arm_button(std::string_view text, std::string_view hover, std::optional<T>& pending, const T& target) {
    if (!small_button(text, hover)) return false;
    pending = target;
    return true;
}

// Second step, shown while the pending field holds this row's target: the confirm button and
// "取消" to its right, left to right. "取消" clears the field; true when the confirm button was
// clicked (the caller pushes the action). Draw it inside the row's own id scope.
bool confirm_or_cancel(std::string_view confirm_text, bool& cancelled);
template <class T>
bool confirm_pair(std::optional<T>& pending, std::string_view confirm_text) {
    bool cancelled = false;
    bool confirmed = confirm_or_cancel(confirm_text, cancelled);
    if (cancelled) pending.reset();
    return confirmed;
}
ImVec2 confirm_pair_size(std::string_view confirm_text);

// A checkbox; true when the click changed the value.
bool checkbox(std::string_view text, bool& value, std::string_view hover = {});
ImVec2 checkbox_size(std::string_view text);

// A button that opens a popup menu below it, drawing `items` while the menu is open; inside a
// menu it is a submenu entry whose menu opens beside it. An item closes the menu with
// ImGui::CloseCurrentPopup().
void menu_button(std::string_view text, const std::function<void()>& items);
// A button of such a menu. Its text, when wider than a menu can be on the screen, ends in "…"
// and shows whole on hover. True when clicked.
bool menu_entry(std::string_view text);

// A combo box showing `preview`, drawing `entries` (selectables) while its list is open. A
// preview wider than the box ends in "…" and shows whole on hover.
void combo(std::string_view id, std::string_view preview, const std::function<void()>& entries);

// A selectable label as wide as its text, on several lines when the text is wider than any list
// can be on the screen; true when clicked.
bool selectable(std::string_view text, bool selected, TextStyle style = {});
ImVec2 selectable_size(std::string_view text, TextStyle style = {});

}  // namespace app::ui
