#include "app/widgets/buttons.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
#include "app/widgets/item_log.h"

namespace app::ui {

namespace {

ImVec4 toward(ImVec4 c, float target, float amount) {
    auto mix = [&](float v) { return v + (target - v) * amount; };
    return ImVec4(mix(c.x), mix(c.y), mix(c.z), c.w);
}

// The widest a button or a list's entry may be: a window as wide as the screen, less its
// margins. A text wider than that (a long group name in a menu on the phone) goes on several
// lines.
float widest_entry() {
    const ImGuiStyle& s = ImGui::GetStyle();
    return ImGui::GetIO().DisplaySize.x - 2 * (s.DisplaySafeAreaPadding.x + s.WindowPadding.x);
}

// Whether the button's text goes on several lines, and the width it then wraps at.
std::optional<float> wrap_width(const std::string& shown) {
    const float pad = ImGui::GetStyle().FramePadding.x, room = widest_entry();
    if (room <= 2 * pad || ImGui::CalcTextSize(shown.c_str(), nullptr, true).x + 2 * pad <= room) return std::nullopt;
    return room - 2 * pad;
}

// Size of a button with this text (`shown` is it mapped), drawn in the current text style.
ImVec2 fitted_size(std::string_view text, const std::string& shown, const ButtonLook& look) {
    const ImGuiStyle& s = ImGui::GetStyle();
    ImVec2 label = ImGui::CalcTextSize(shown.c_str(), nullptr, true);
    if (std::optional<float> wrap = wrap_width(shown)) label = ImVec2(*wrap, wrapped_height(*wrap, text, look.text));
    float pad_y = look.small ? 0.0f : s.FramePadding.y;
    return ImVec2(std::max(label.x + 2 * s.FramePadding.x, look.min_size.x),
                  std::max(label.y + 2 * pad_y, look.min_size.y));
}

// The menu of the button drawn last goes below it; where the screen has no room for it there,
// above it; where there is no room either way, against the screen's bottom, scrolling when it is
// taller than the screen. Kept inside the screen's width too. The menu is placed by the size its
// content measured when it was last drawn (in its first, unseen frame when it has just opened),
// which is the size it takes in this frame; its size when it last showed may be another.
void place_menu_by_button(ImGuiID popup_id) {
    char name[32];
    ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", popup_id);
    ImGuiWindow* list = ImGui::FindWindowByName(name);
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const ImVec2 size = list ? ImMin(ImGui::CalcWindowNextAutoFitSize(list), screen) : ImVec2(0, 0);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImVec2 at(std::max(std::min(min.x, screen.x - size.x), 0.0f), max.y);
    ImVec2 pivot(0, 0);
    if (max.y + size.y > screen.y) {
        if (size.y <= min.y) {
            at.y = min.y;
            pivot.y = 1;
        } else {
            at.y = std::max(screen.y - size.y, 0.0f);
        }
    }
    ImGui::SetNextWindowPos(at, ImGuiCond_Always, pivot);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), screen);
}

// A menu goes with the button drawn last: when the button moves (the list under it scrolled, a
// row above it went or grew) or leaves the view, its menu closes rather than stand detached
// where the button was. `opened`: the menu opened in this frame.
void close_menu_when_button_moves(ImGuiID popup_id, bool opened) {
    ImGuiStorage* kept = ImGui::GetStateStorage();
    const ImGuiID x_key = ImHashStr("menu_x", 0, popup_id), y_key = ImHashStr("menu_y", 0, popup_id);
    const ImVec2 at = ImGui::GetItemRectMin();
    const bool open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
    if (open && !opened && (kept->GetFloat(x_key, at.x) != at.x || kept->GetFloat(y_key, at.y) != at.y ||
                            !ImGui::IsItemVisible())) {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
            if (g.OpenPopupStack[level].PopupId != popup_id) continue;
            ImGui::ClosePopupToLevel(level, false);
            break;
        }
    }
    kept->SetFloat(x_key, at.x);
    kept->SetFloat(y_key, at.y);
}

}  // namespace

bool second_press() { return ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] >= 2; }

bool button(std::string_view text, const ButtonLook& look) {
    std::string shown = ui_text(text);
    if (!look.enabled) ImGui::BeginDisabled();
    int colors = 0;
    if (!look.fill.is_default()) {
        ImVec4 c = look.fill.color();
        ImGui::PushStyleColor(ImGuiCol_Button, c);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, toward(c, 1.0f, 0.12f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, toward(c, 0.0f, 0.12f));
        colors = 3;
    }
    bool clicked = false;
    {
        TextScope scope(look.text, look.ink);
        need_glyphs(text);
        ImVec2 size = fitted_size(text, shown, look);
        const std::optional<float> wrap = wrap_width(shown);
        const ImVec2 pad(ImGui::GetStyle().FramePadding.x, look.small ? 0.0f : ImGui::GetStyle().FramePadding.y);
        if (look.small) ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pad.x, 0));
        // A text on several lines is drawn over a button without a text of its own.
        clicked = ImGui::ButtonEx((wrap ? "##" + shown : shown).c_str(), size,
                                  look.small ? ImGuiButtonFlags_AlignTextBaseLine : 0);
        if (look.small) ImGui::PopStyleVar();
        record_item(ItemKind::Button, text);
        if (wrap) {
            // The button stays the last item, for its hover text and its caller.
            ImGuiContext& g = *ImGui::GetCurrentContext();
            const ImGuiLastItemData button = g.LastItemData;
            const ImVec2 after = ImGui::GetCursorScreenPos();
            ImGui::SetCursorScreenPos(ImVec2(button.Rect.Min.x + pad.x, button.Rect.Min.y + pad.y));
            wrapped_at(*wrap, text, look.text, look.ink);
            ImGui::SetCursorScreenPos(after);
            g.LastItemData = button;
        }
    }
    ImGui::PopStyleColor(colors);
    if (!look.hover.empty()) hover_text(look.hover);
    if (!look.enabled) ImGui::EndDisabled();
    return clicked;
}

ImVec2 button_size(std::string_view text, const ButtonLook& look) {
    std::string shown = ui_text(text);
    TextScope scope(look.text);
    return fitted_size(text, shown, look);
}

ImVec2 widest_button_size(std::span<const std::string> texts, const ButtonLook& look) {
    ImVec2 widest = look.min_size;
    for (const std::string& text : texts) {
        // Texts measured but not drawn need their glyphs too, or they measure short.
        {
            TextScope scope(look.text);
            need_glyphs(text);
        }
        widest = ImMax(widest, button_size(text, look));
    }
    return widest;
}

bool wide_button(std::string_view text, float height, float text_size, bool enabled) {
    return button(text, {.text = sized(text_size),
                         .min_size = ImVec2(ImGui::GetContentRegionAvail().x, height),
                         .enabled = enabled});
}

bool confirm_or_cancel(std::string_view confirm_text, bool& cancelled) {
    bool confirmed = danger_button(confirm_text);
    ImGui::SameLine();
    cancelled = button("取消");
    return confirmed;
}

ImVec2 confirm_pair_size(std::string_view confirm_text) {
    ImVec2 a = button_size(confirm_text), b = button_size("取消");
    return ImVec2(a.x + ImGui::GetStyle().ItemSpacing.x + b.x, std::max(a.y, b.y));
}

bool checkbox(std::string_view text, bool& value, std::string_view hover) {
    std::string shown = ui_text(text);
    need_glyphs(text);
    bool changed = ImGui::Checkbox(shown.c_str(), &value);
    record_item(ItemKind::Checkbox, text, value);
    if (!hover.empty()) hover_text(hover);
    return changed;
}

ImVec2 checkbox_size(std::string_view text) {
    const ImGuiStyle& s = ImGui::GetStyle();
    ImVec2 label = text_size(text);
    float square = ImGui::GetFrameHeight();
    return ImVec2(square + (label.x > 0 ? s.ItemInnerSpacing.x + label.x : 0), label.y + 2 * s.FramePadding.y);
}

void menu_button(std::string_view text, const std::function<void()>& items) {
    std::string shown = ui_text(text);
    need_glyphs(text);
    if (ImGui::GetCurrentWindowRead()->Flags & ImGuiWindowFlags_Popup) {
        bool open = ImGui::BeginMenu(shown.c_str());
        record_item(ItemKind::Button, text);
        if (open) {
            items();
            ImGui::EndMenu();
        }
        return;
    }
    std::string popup = shown + "##menu";
    const bool opened = button(text);
    if (opened) ImGui::OpenPopup(popup.c_str());
    close_menu_when_button_moves(ImGui::GetID(popup.c_str()), opened);
    place_menu_by_button(ImGui::GetID(popup.c_str()));
    if (ImGui::BeginPopup(popup.c_str())) {
        items();
        ImGui::EndPopup();
    }
}

bool menu_entry(std::string_view text) {
    // As wide as a menu kept inside the screen lets a button be.
    const ImGuiStyle& s = ImGui::GetStyle();
    const float room = ImGui::GetIO().DisplaySize.x - 2 * (s.DisplaySafeAreaPadding.x + s.WindowPadding.x + s.FramePadding.x);
    const std::string fitted = fitted_text(text, room);
    if (fitted.size() == text.size()) return button(text);
    // The whole text stays the button's identity, so it is found and clicked by it.
    ImGui::PushID(ui_text(text).c_str());
    const bool clicked = button(fitted + "##entry");
    ImGui::PopID();
    if (ItemLog* log = item_log(); log && !log->items.empty()) log->items.back().label = std::string(text);
    hover_text(text);
    return clicked;
}

void combo(std::string_view id, std::string_view preview, const std::function<void()>& entries) {
    // The preview stands between the box's padding and its arrow: a longer one is cut at a
    // character with "…" rather than mid-glyph at the arrow.
    const ImGuiStyle& s = ImGui::GetStyle();
    const float room = ImGui::CalcItemWidth() - ImGui::GetFrameHeight() - 2 * s.FramePadding.x;
    const std::string fitted = fitted_text(preview, room);
    need_glyphs(fitted);
    std::string label = ui_text(id), shown = ui_text(fitted);
    // The list is never wider than the screen (its entries wrap instead), and as tall as the
    // toolkit makes it: eight entries, then it scrolls.
    const float eight = 8 * (ImGui::GetFontSize() + s.ItemSpacing.y) - s.ItemSpacing.y + 2 * s.WindowPadding.y;
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                        ImVec2(ImGui::GetIO().DisplaySize.x - 2 * s.DisplaySafeAreaPadding.x, eight));
    bool open = ImGui::BeginCombo(label.c_str(), shown.c_str());
    record_item(ItemKind::Button, id, false, preview);
    if (fitted.size() != preview.size() && !open) hover_text(preview);
    if (open) {
        entries();
        ImGui::EndCombo();
    }
}

bool selectable(std::string_view text, bool selected, TextStyle style) {
    std::string shown = ui_text(text);
    bool clicked = false;
    TextScope scope(style);
    need_glyphs(text);
    const ImVec2 size = ImGui::CalcTextSize(shown.c_str(), nullptr, true);
    const float room = widest_entry();
    if (size.x <= room || room <= 0) {
        clicked = ImGui::Selectable(shown.c_str(), selected, 0, size);
        record_item(ItemKind::Selectable, text, selected);
        return clicked;
    }
    // Wider than that: on several lines, every character shown.
    clicked = ImGui::Selectable(("##" + shown).c_str(), selected, 0, ImVec2(room, wrapped_height(room, text, style)));
    record_item(ItemKind::Selectable, text, selected);
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImGui::GetItemRectMin());
    wrapped_at(room, text, style);
    ImGui::SetCursorScreenPos(after);
    return clicked;
}

ImVec2 selectable_size(std::string_view text, TextStyle style) { return text_size(text, style); }

}  // namespace app::ui
