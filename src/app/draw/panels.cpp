#include "app/draw/panels.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
#include "zq_theme/apply.h"
#include "zq_theme/palette.h"

namespace app::panel {

namespace {

constexpr float MIN_EDGE_HEIGHT = 20.0f;
constexpr float GRIP_WIDTH = 6.0f;
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

enum class Line { None, Top, Bottom, Left, Right };

// One panel window: fill, margins and the separator on the given side. Returns its size.
ImVec2 draw_panel(const char* id, ImGuiWindowFlags extra, const Look& look, Line line, const Body& body) {
    ImGui::PushStyleColor(ImGuiCol_WindowBg, zq_theme::to_imvec4(zq_theme::slot_color(look.fill)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(look.margin_x, look.margin_y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    ImGui::Begin(id, nullptr, PANEL_FLAGS | extra);
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor();
    body();
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    if (look.separator && line != Line::None) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->PushClipRectFullScreen();
        const ImU32 col = ImGui::GetColorU32(ImGuiCol_Separator);
        const float x0 = pos.x, y0 = pos.y, x1 = pos.x + size.x, y1 = pos.y + size.y;
        switch (line) {
            case Line::Top: dl->AddLine(ImVec2(x0, y0 + 0.5f), ImVec2(x1, y0 + 0.5f), col); break;
            case Line::Bottom: dl->AddLine(ImVec2(x0, y1 - 0.5f), ImVec2(x1, y1 - 0.5f), col); break;
            case Line::Left: dl->AddLine(ImVec2(x0 + 0.5f, y0), ImVec2(x0 + 0.5f, y1), col); break;
            case Line::Right: dl->AddLine(ImVec2(x1 - 0.5f, y0), ImVec2(x1 - 0.5f, y1), col); break;
            case Line::None: break;
        }
        dl->PopClipRect();
    }
    ImGui::End();
    return size;
}

float snap(float v) { return std::round(v * 32.0f) / 32.0f; }

// Unseen drawings a window may take to measure its content when it opens.
constexpr int MEASURING_FRAMES = 3;
// Where a window keeps how many it has taken.
const ImGuiID MEASURED_KEY = ImHashStr("##measured");

// A window drawn unseen whose content came out other than the size it was drawn at stays unseen
// one more frame, a few at most: the next one is drawn at the size just measured.
void keep_measuring(ImGuiWindow* window) {
    if (!window->Hidden || window->HiddenFramesCannotSkipItems > 0) return;
    const ImGuiWindowTempData& dc = window->DC;
    const ImVec2 measured(std::ceil(std::max(dc.CursorMaxPos.x, dc.IdealMaxPos.x) - dc.CursorStartPos.x),
                          std::ceil(std::max(dc.CursorMaxPos.y, dc.IdealMaxPos.y) - dc.CursorStartPos.y));
    const bool same = std::abs(measured.x - window->ContentSizeIdeal.x) < 0.5f &&
                      std::abs(measured.y - window->ContentSizeIdeal.y) < 0.5f;
    int* count = window->StateStorage.GetIntRef(MEASURED_KEY, 0);
    if (same || ++*count >= MEASURING_FRAMES) return;
    window->HiddenFramesCannotSkipItems = 2;
}

}  // namespace

Area window_area() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    return {vp->WorkPos.x, vp->WorkPos.y, vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y};
}

void top(const char* id, Area& area, const Look& look, const Body& body) {
    const float w = std::max(area.x1 - area.x0, 1.0f);
    ImGui::SetNextWindowPos(ImVec2(area.x0, area.y0));
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, MIN_EDGE_HEIGHT), ImVec2(w, FLT_MAX));
    ImVec2 size = draw_panel(id, ImGuiWindowFlags_AlwaysAutoResize, look, Line::Bottom, body);
    area.y0 = std::min(area.y0 + size.y, area.y1);
}

void bottom(const char* id, Area& area, const Look& look, const Body& body) {
    const float w = std::max(area.x1 - area.x0, 1.0f);
    ImGui::SetNextWindowPos(ImVec2(area.x0, area.y1), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, MIN_EDGE_HEIGHT), ImVec2(w, FLT_MAX));
    ImVec2 size = draw_panel(id, ImGuiWindowFlags_AlwaysAutoResize, look, Line::Top, body);
    area.y1 = std::max(area.y1 - size.y, area.y0);
}

void fixed(const char* id, Area& area, Edge edge, float size, const Look& look, const Body& body) {
    ImVec2 pos(area.x0, area.y0), extent(area.x1 - area.x0, area.y1 - area.y0);
    switch (edge) {
        case Edge::Top: extent.y = size; area.y0 += size; break;
        case Edge::Bottom: pos.y = area.y1 - size; extent.y = size; area.y1 -= size; break;
        case Edge::Left: extent.x = size; area.x0 += size; break;
        case Edge::Right: pos.x = area.x1 - size; extent.x = size; area.x1 -= size; break;
    }
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(extent);
    draw_panel(id, 0, look, Line::None, body);
}

void right(const char* id, Area& area, float& width, float min, float max, const Look& look, const Body& body) {
    // A width beyond the bounds (the window grew narrower) is kept until the user drags.
    const float shown = std::clamp(width, min, max);
    const float x = area.x1 - shown;
    ImGui::SetNextWindowPos(ImVec2(x, area.y0));
    ImGui::SetNextWindowSize(ImVec2(shown, std::max(area.y1 - area.y0, 1.0f)));
    float dragged = width;
    draw_panel(id, 0, look, Line::Left, [&] {
        // The inner edge is the grip: dragging it left widens the panel.
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        ImGui::PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), false);
        ImGui::SetCursorScreenPos(pos);
        ImGui::InvisibleButton("##resize", ImVec2(GRIP_WIDTH, size.y));
        if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        if (ImGui::IsItemActive()) dragged = std::clamp(shown - ImGui::GetIO().MouseDelta.x, min, max);
        ImGui::PopClipRect();
        ImGui::SetCursorScreenPos(cursor);
        body();
    });
    width = dragged;
    area.x1 = x;
}

void central(const char* id, const Area& area, const Look& look, const Body& body) {
    ImGui::SetNextWindowPos(ImVec2(area.x0, area.y0));
    ImGui::SetNextWindowSize(ImVec2(std::max(area.x1 - area.x0, 1.0f), std::max(area.y1 - area.y0, 1.0f)));
    draw_panel(id, 0, look, Line::None, body);
}

void shared_window(const char* title, bool& open, const Body& body) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    need_glyphs(title);
    const std::string shown = ui_text(title);
    // Wide enough for the title and the close button whatever the body holds.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float title_width = ImGui::CalcTextSize(shown.c_str()).x + ImGui::GetFontSize() +
                              style.FramePadding.x * 4.0f + style.ItemInnerSpacing.x;
    // The toolkit sizes the window from what its last drawing held: a window opened again would
    // show for a frame at its old size, centred by that size. Until its content measures the same
    // twice in a row it is drawn unseen (a frame or two).
    ImGuiWindow* before = ImGui::FindWindowByName(shown.c_str());
    if (before && !before->WasActive) {
        before->HiddenFramesCannotSkipItems = 2;  // the toolkit counts one down before it looks
        before->StateStorage.SetInt(MEASURED_KEY, 0);
    }
    ImGui::SetNextWindowPos(vp->GetWorkCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(title_width, vp->WorkSize.x), 0.0f), vp->WorkSize);
    const bool drawn = ImGui::Begin(shown.c_str(), &open,
                                    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    if (drawn) body();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::End();
    keep_measuring(window);
}

ScreenRect screen_rect() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    return {snap(vp->WorkPos.x), snap(vp->WorkPos.y), snap(vp->WorkSize.x), snap(vp->WorkSize.y)};
}

}  // namespace app::panel
