#include "app/widgets/qr_code.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/widgets/canvas.h"
#include "app/widgets/item_log.h"
#include "app/widgets/text.h"

namespace app::ui {

namespace {

constexpr float CORNER_RADIUS = 6.0f;
constexpr double QUIET_ZONE = 4.0;     // modules of white around the code
constexpr double EVEN_GRID_MIN = 3.0;  // pixels a module, at least, for whole-pixel modules
constexpr float FALLBACK_SIZE = 16.0f;
constexpr ImU32 BLACK = IM_COL32(0, 0, 0, 255);
constexpr ImU32 WHITE_FILL = IM_COL32(255, 255, 255, 255);

float snap(float v, float scale) { return std::round(v * scale) / scale; }

}  // namespace

float QrGrid::edge(std::size_t k) const {
    return static_cast<float>((margin_px + std::round(static_cast<double>(k) * module_px)) / pixels_per_point);
}

QrGrid qr_grid(std::size_t modules, float side, float pixels_per_point) {
    QrGrid g;
    g.pixels_per_point = pixels_per_point > 0 ? pixels_per_point : 1.0f;
    const double side_px = static_cast<double>(side) * g.pixels_per_point;
    const double n = static_cast<double>(modules);
    const double exact = side_px / (n + 2 * QUIET_ZONE);
    if (exact >= EVEN_GRID_MIN) {
        g.module_px = std::floor(exact);
        g.margin_px = std::floor((side_px - g.module_px * n) / 2);
        return g;
    }
    // Edges rounded to pixels move by up to half a pixel: two pixels kept in hand keep the
    // quiet zone at 4 modules on both sides.
    g.module_px = std::max(side_px - 2, 0.0) / (n + 2 * QUIET_ZONE);
    g.margin_px = std::ceil(QUIET_ZONE * g.module_px);
    return g;
}

void qr_code(const qr::QrMatrix* matrix, float side, std::string_view fallback) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    // The square's corner on a whole pixel, so the module edges computed from it are too.
    const ImVec2 at = window->DC.CursorPos;
    const ImVec2 corner(snap(at.x, scale), snap(at.y, scale));
    const ImRect bb(at, ImVec2(at.x + side, at.y + side));
    ImGui::ItemSize(bb.GetSize());
    if (!ImGui::ItemAdd(bb, 0)) return;
    // Tests find the square by this id.
    record_item(ItemKind::Card, "##qr_code");
    ImDrawList* dl = window->DrawList;
    dl->AddRectFilled(corner, ImVec2(corner.x + side, corner.y + side), WHITE_FILL, CORNER_RADIUS);

    if (!matrix || matrix->size == 0 || matrix->dark.size() != matrix->size * matrix->size) {
        text_at(ImVec2(corner.x + side / 2, corner.y + side / 2), ImVec2(0.5f, 0.5f), fallback, sized(FALLBACK_SIZE),
                Paint(zq_theme::Rgba{0, 0, 0, 255}));
        return;
    }

    const std::size_t n = matrix->size;
    const QrGrid grid = qr_grid(n, side, scale);
    // A run of dark modules in a row is one rectangle: the same pixels, far fewer vertices.
    for (std::size_t r = 0; r < n; ++r) {
        const float y0 = corner.y + grid.edge(r), y1 = corner.y + grid.edge(r + 1);
        for (std::size_t c = 0; c < n;) {
            if (!matrix->dark[r * n + c]) {
                ++c;
                continue;
            }
            std::size_t end = c;
            while (end < n && matrix->dark[r * n + end]) ++end;
            dl->AddRectFilled(ImVec2(corner.x + grid.edge(c), y0), ImVec2(corner.x + grid.edge(end), y1), BLACK);
            c = end;
        }
    }
}

}  // namespace app::ui
