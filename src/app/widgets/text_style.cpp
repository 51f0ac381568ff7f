/*
 * Draws text at an asked size by pushing the nearest loaded font and scaling the window's font to
 * match, undone when the TextSize goes out of scope. With no fonts, no window or no such font, it
 * changes nothing.
 */
#include "app/widgets/text_style.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "app/shell/fonts.h"
#include "app/state/valuation.h"
#include "app/shell/ui_text.h"
#include "zq_theme/apply.h"
#include "zq_theme/palette.h"

namespace app {

TextSize::TextSize(float size, bool bold) {
    Fonts* f = fonts();
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    if (!f || !w) return;
    const FontSet& set = f->set();
    // 13.25 and 17.25 lie halfway between the loaded sizes, so the nearest font is chosen: 16 gets
    // body, scaled by 16 / its FontSize.
    ImFont* font = bold ? set.bold : size < 13.25f ? set.small : size >= 17.25f ? set.heading : set.body;
    if (!font) return;
    ImGui::PushFont(font);
    pushed_ = true;
    previous_scale_ = w->FontWindowScale;
    ImGui::SetWindowFontScale(size / font->FontSize);
}

// Restores only what the constructor pushed.
TextSize::~TextSize() {
    if (!pushed_) return;
    ImGui::SetWindowFontScale(previous_scale_);
    ImGui::PopFont();
}

void colored_label(std::string_view text, int slot) {
    zq_theme::Rgba c = zq_theme::slot_color(slot);
    std::string shown = ui_text(text);
    need_glyphs(text);
    ImGui::PushStyleColor(ImGuiCol_Text, zq_theme::to_imvec4(c));
    ImGui::TextUnformatted(shown.c_str());
    ImGui::PopStyleColor();
}

bool change_24h_label(double change_percent, float text_size) {
    ChangeLabel label = change_24h_text(change_percent);
    TextSize size(text_size);
    colored_label(label.text, label.slot);
    return ImGui::IsItemHovered();
}

}  // namespace app
