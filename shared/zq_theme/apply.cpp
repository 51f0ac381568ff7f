/*
 * Turns the current palette row into toolkit colours and pushes it onto the title bar. apply_theme
 * switches to the given context, builds a full colour table over a fresh stock dark or light
 * style, and copies only the colours and the frame border width into the live style. It then
 * restores the previous context and hands on to apply_title_bar_colors. That function remembers
 * the last non-null window, so later calls with null repaint the same one. Both the window and the
 * painter sit in atomics written and read with relaxed order.
 */
#include "zq_theme/apply.h"

#include <imgui.h>

#include "zq_theme/palette.h"

namespace zq_theme {

std::atomic<GLFWwindow*> title_bar_window{nullptr};

namespace {
std::atomic<TitleBarPainter> title_bar_painter{nullptr};

// The colour of c with its alpha replaced by a, a fraction from 0 to 1.
ImVec4 with_alpha(Rgba c, float a) {
    ImVec4 v = to_imvec4(c);
    v.w = a;
    return v;
}
}  // namespace

// Each byte is divided by 255, so 255 becomes 1.0 and 128 about 0.502.
ImVec4 to_imvec4(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

void set_title_bar_painter(TitleBarPainter painter) { title_bar_painter.store(painter, std::memory_order_relaxed); }

void apply_theme(ImGuiContext* ctx, GLFWwindow* window) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // A null ctx leaves whatever context is current. If none was current before, ctx stays current
    // afterwards because the restore below is skipped.
    if (ctx) ImGui::SetCurrentContext(ctx);
    if (ImGui::GetCurrentContext()) {
        const Theme& t = current_row();
        auto s = [&](int i) { return to_imvec4(t.colors[static_cast<std::size_t>(i)]); };

        // Starting from a fresh stock style means any colour not set below takes the stock dark or
        // light value, never a value left over from the previous theme.
        ImGuiStyle stock;
        if (t.dark) ImGui::StyleColorsDark(&stock); else ImGui::StyleColorsLight(&stock);
        ImVec4* c = stock.Colors;
        c[ImGuiCol_Text] = s(TEXT);
        c[ImGuiCol_TextDisabled] = s(WEAK_TEXT);
        c[ImGuiCol_WindowBg] = s(PAGE_BG);
        // Transparent, so child regions show the parent window's page background.
        c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
        c[ImGuiCol_PopupBg] = s(RAISED_BG);
        c[ImGuiCol_Border] = s(BORDER);
        c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
        // Text fields, check boxes and sliders share one fill in this toolkit: the sunken one.
        c[ImGuiCol_FrameBg] = s(SUNKEN_BG);
        c[ImGuiCol_FrameBgHovered] = s(HOVER_BG);
        c[ImGuiCol_FrameBgActive] = s(SELECT_BG);
        c[ImGuiCol_TitleBg] = s(RAISED_BG);
        c[ImGuiCol_TitleBgActive] = s(RAISED_BG);
        c[ImGuiCol_TitleBgCollapsed] = s(RAISED_BG);
        c[ImGuiCol_MenuBarBg] = s(RAISED_BG);
        // Fully transparent, so only the scrollbar grab is drawn.
        c[ImGuiCol_ScrollbarBg] = with_alpha(t.colors[PAGE_BG], 0.0f);
        c[ImGuiCol_CheckMark] = s(TEXT);
        c[ImGuiCol_SliderGrab] = s(ACCENT);
        c[ImGuiCol_SliderGrabActive] = s(SELECT_LINE);
        c[ImGuiCol_Button] = s(WIDGET_BG);
        c[ImGuiCol_ButtonHovered] = s(HOVER_BG);
        c[ImGuiCol_ButtonActive] = s(SELECT_BG);
        c[ImGuiCol_Header] = s(SELECT_BG);
        c[ImGuiCol_HeaderHovered] = s(HOVER_BG);
        c[ImGuiCol_HeaderActive] = s(SELECT_BG);
        c[ImGuiCol_Separator] = s(BORDER);
        c[ImGuiCol_SeparatorHovered] = s(ACCENT);
        c[ImGuiCol_SeparatorActive] = s(SELECT_LINE);
        c[ImGuiCol_Tab] = s(WIDGET_BG);
        c[ImGuiCol_TabHovered] = s(HOVER_BG);
        c[ImGuiCol_TabActive] = s(SELECT_BG);
        c[ImGuiCol_TabUnfocused] = s(WIDGET_BG);
        c[ImGuiCol_TabUnfocusedActive] = s(SELECT_BG);
        c[ImGuiCol_PlotLines] = s(ACCENT);
        c[ImGuiCol_PlotHistogram] = s(ACCENT);
        c[ImGuiCol_TableHeaderBg] = s(RAISED_BG);
        c[ImGuiCol_TableBorderStrong] = s(BORDER);
        c[ImGuiCol_TableBorderLight] = s(BORDER);
        c[ImGuiCol_TableRowBgAlt] = s(RAISED_BG);
        c[ImGuiCol_TextSelectedBg] = s(SELECT_BG);
        c[ImGuiCol_NavHighlight] = s(ACCENT);
        c[ImGuiCol_DragDropTarget] = s(ACCENT);

        ImGuiStyle& style = ImGui::GetStyle();
        // Only the colours are copied; the live style's sizes and spacing stay as they were.
        for (int i = 0; i < ImGuiCol_COUNT; ++i) style.Colors[i] = c[i];
        // Idle widgets carry a one-pixel outline in the border colour.
        style.FrameBorderSize = 1.0f;
    }
    if (previous) ImGui::SetCurrentContext(previous);
    apply_title_bar_colors(window);
}

void apply_title_bar_colors(GLFWwindow* window) {
    if (window) {
        // A non-null window becomes the remembered one for later calls made with null.
        title_bar_window.store(window, std::memory_order_relaxed);
    } else {
        window = title_bar_window.load(std::memory_order_relaxed);
        if (!window) return;
    }
    // With no painter installed, only the toolkit is coloured and the title bar is left alone.
    if (TitleBarPainter paint = title_bar_painter.load(std::memory_order_relaxed)) {
        const Theme& t = current_row();
        paint(window, t.dark, t.colors[RAISED_BG], t.colors[TEXT]);
    }
}

}  // namespace zq_theme
