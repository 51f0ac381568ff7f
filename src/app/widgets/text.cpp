#include "app/widgets/text.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
#include "app/state/valuation.h"
#include "app/widgets/item_log.h"
#include "app/widgets/line_break.h"
#include "zq_theme/apply.h"

namespace app::ui {

namespace {

void wrapped_lines(float width, std::string_view text, TextStyle style, Paint ink, bool centred);

// The loaded font nearest to a style: strong and monospace exist at the body size only.
ImFont* font_for(TextStyle style) {
    Fonts* f = fonts();
    if (!f) return nullptr;
    const FontSet& set = f->set();
    switch (style.face) {
        case Face::Strong: return set.bold;
        case Face::Mono: return set.mono;
        case Face::Regular: break;
    }
    if (style.size < (SMALL_SIZE + BODY_SIZE) / 2) return set.small;
    if (style.size >= (BODY_SIZE + HEADING_SIZE) / 2) return set.heading;
    return set.body;
}

}  // namespace

ImVec4 Paint::color() const {
    switch (kind_) {
        case Kind::Slot: return zq_theme::to_imvec4(zq_theme::slot_color(slot_));
        case Kind::Fixed: return zq_theme::to_imvec4(fixed_);
        case Kind::Default: break;
    }
    return ImGui::GetStyleColorVec4(ImGuiCol_Text);
}

TextScope::TextScope(TextStyle style, Paint ink) {
    // Fonts and scale belong to a window: outside one (between frames) nothing is changed.
    ImGuiWindow* w = ImGui::GetCurrentContext() ? ImGui::GetCurrentContext()->CurrentWindow : nullptr;
    if (!w) return;
    if (ImFont* font = font_for(style)) {
        ImGui::PushFont(font);
        font_pushed_ = true;
    }
    previous_scale_ = w->FontWindowScale;
    ImGui::SetWindowFontScale(style.size / ImGui::GetFont()->FontSize);
    scaled_ = true;
    if (!ink.is_default()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ink.color());
        color_pushed_ = true;
    }
}

TextScope::~TextScope() {
    if (color_pushed_) ImGui::PopStyleColor();
    if (scaled_) ImGui::SetWindowFontScale(previous_scale_);
    if (font_pushed_) ImGui::PopFont();
}

ImVec2 text_size(std::string_view text, TextStyle style) {
    std::string shown = ui_text(text);
    TextScope scope(style);
    need_glyphs(text);
    return ImGui::CalcTextSize(shown.c_str(), nullptr, true);
}

void label(std::string_view text, TextStyle style, Paint ink) {
    std::string shown = ui_text(text);
    TextScope scope(style, ink);
    // Glyphs are noted for the font the text is drawn in, which the scope has just made current.
    need_glyphs(text);
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    record_item(ItemKind::Text, text);
}

void wrapped(std::string_view text, TextStyle style, Paint ink) {
    wrapped_at(ImGui::GetContentRegionAvail().x, text, style, ink);
}

void wrapped_at(float width, std::string_view text, TextStyle style, Paint ink) {
    wrapped_lines(width, text, style, ink, false);
}

void kept_line(std::string_view text, TextStyle style, Paint ink) {
    if (!text.empty()) {
        wrapped(text, style, ink);
        return;
    }
    if (ImGui::GetCurrentWindow()->SkipItems) return;
    float line = 0;
    {
        TextScope scope(style);
        line = ImGui::GetFontSize();
    }
    ImGui::ItemSize(ImVec2(0, line), 0.0f);
}

void centred_wrapped(std::string_view text, TextStyle style, Paint ink) {
    wrapped_lines(ImGui::GetContentRegionAvail().x, text, style, ink, true);
}

namespace {

// The lines of a text (already mapped) wrapped at `width` in the current font.
std::vector<LineRange> current_font_lines(const std::string& shown, float width) {
    ImFont* font = ImGui::GetFont();
    const float scale = ImGui::GetFontSize() / font->FontSize;
    return break_lines(shown, width, [&](char32_t c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale; });
}

void wrapped_lines(float width, std::string_view text, TextStyle style, Paint ink, bool centred) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    std::string shown = ui_text(text);
    TextScope scope(style, ink);
    // Glyphs are noted for the font the text is drawn in, which the scope has just made current.
    need_glyphs(text);
    const float line_height = ImGui::GetFontSize();
    std::vector<LineRange> lines = current_font_lines(shown, width);
    float widest = 0;
    for (const LineRange& l : lines) widest = std::max(widest, l.width);
    // A centred block takes the whole width; its lines stand in the middle of it.
    const float block = centred ? std::max(width, widest) : widest;
    const ImVec2 pos(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const ImVec2 size(std::ceil(block), line_height * static_cast<float>(lines.size()));
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::ItemSize(size, 0.0f);
    if (ImGui::ItemAdd(bb, 0)) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // Lines outside the clip rectangle are left out: a long text in a scroll area.
            float y = pos.y + line_height * static_cast<float>(k);
            if (y > window->ClipRect.Max.y || y + line_height < window->ClipRect.Min.y) continue;
            float x = centred ? std::floor(pos.x + (block - lines[k].width) / 2) : pos.x;
            ImGui::RenderText(ImVec2(x, y), shown.data() + lines[k].begin, shown.data() + lines[k].end, false);
        }
    }
    record_item(ItemKind::Text, text);
}

}  // namespace

float wrapped_height(float width, std::string_view text, TextStyle style) {
    const std::string shown = ui_text(text);
    TextScope scope(style);
    need_glyphs(text);
    return ImGui::GetFontSize() * static_cast<float>(current_font_lines(shown, width).size());
}

namespace {

// `drawn` is what shows, `text` what the log records and the button's id is made of.
bool clickable_text(std::string_view drawn, std::string_view text, TextStyle style, Paint ink) {
    std::string shown = ui_text(drawn);
    TextScope scope(style, ink);
    // Glyphs are noted for the font the text is drawn in, which the scope has just made current.
    need_glyphs(drawn);
    ImVec2 size = ImGui::CalcTextSize(shown.c_str(), nullptr, true);
    // The id is the whole text's, so that it stays the same however the text is cut.
    const std::string id = drawn.size() == text.size() ? shown : ui_text(text);
    bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::RenderText(ImGui::GetItemRectMin(), shown.c_str(), nullptr, true);
    record_item(ItemKind::Link, text);
    return clicked;
}

}  // namespace

bool clickable_label(std::string_view text, TextStyle style, Paint ink) {
    return clickable_text(text, text, style, ink);
}

std::string fitted_text(std::string_view text, float width, TextStyle style) {
    if (text_size(text, style).x <= width) return std::string(text);
    const float room = width - text_size("…", style).x;
    if (room < 0) return {};
    // Character boundaries: the candidate cut points, the empty start first.
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
    // The widest start that fits.
    std::size_t lo = 0, hi = cuts.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (text_size(text.substr(0, cuts[mid]), style).x <= room) lo = mid;
        else hi = mid - 1;
    }
    return std::string(text.substr(0, cuts[lo])) + "…";
}

bool fitted_label(std::string_view text, float width, TextStyle style, Paint ink, bool clickable) {
    const std::string shown = fitted_text(text, width, style);
    bool clicked = false;
    if (clickable) {
        clicked = clickable_text(shown, text, style, ink);
    } else {
        label(shown, style, ink);
        if (ItemLog* log = item_log(); log && !log->items.empty()) {
            log->items.back().label = std::string(text.substr(0, text.find("##")));
            log->items.back().id = std::string(text);
        }
    }
    if (shown.size() != text.size()) hover_text(text);
    return clicked;
}

void hover_text(std::string_view text) {
    if (!ImGui::IsItemHovered()) return;
    const ImGuiStyle& s = ImGui::GetStyle();
    float width = std::min(600.0f, ImGui::GetIO().DisplaySize.x - 2 * s.WindowPadding.x - 2 * s.DisplaySafeAreaPadding.x);
    ImGui::BeginTooltip();
    wrapped_at(width, text);
    ImGui::EndTooltip();
}

}  // namespace app::ui

namespace app {

bool change_24h_label(double change_percent, float text_size) {
    ChangeLabel label = change_24h_text(change_percent);
    ui::label(label.text, ui::sized(text_size), ui::Paint::slot(label.slot));
    return ImGui::IsItemHovered();
}

}  // namespace app
