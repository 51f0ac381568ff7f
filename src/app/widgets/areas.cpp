#include "app/widgets/areas.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/draw/settling.h"
#include "app/widgets/rows.h"

namespace app::ui {

void content_width(float width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x + width);
}

namespace {

ImGuiID content_height_key(const std::string& name) { return ImGui::GetID((name + "/content height").c_str()); }

}  // namespace

float fitted_scroll_area(std::string_view id, float max_height, const std::function<void()>& body) {
    const std::string name(id);
    // The content's height is known only once it is drawn: the area takes last frame's.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = content_height_key(name);
    const float height = std::clamp(storage->GetFloat(key, max_height), 1.0f, std::max(max_height, 1.0f));
    if (ImGui::BeginChild(name.c_str(), ImVec2(0, height))) {
        body();
        const ImGuiWindow* area = ImGui::GetCurrentWindow();
        storage->SetFloat(key, area->DC.CursorMaxPos.y - area->DC.CursorStartPos.y);
    }
    ImGui::EndChild();
    return ImGui::GetItemRectSize().y;
}

std::optional<float> fitted_content_height(std::string_view id) {
    const float height = ImGui::GetStateStorage()->GetFloat(content_height_key(std::string(id)), -1.0f);
    if (height < 0) return std::nullopt;
    return height;
}

std::vector<float> shared_heights(float room, std::span<const float> wants, float least) {
    std::vector<float> out(wants.begin(), wants.end());
    float total = 0;
    for (float w : wants) total += w;
    if (total > room) {
        // The smallest wants first: each takes what it wants or an equal share of what is left.
        std::vector<std::size_t> order(wants.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wants[a] < wants[b]; });
        float left = room;
        for (std::size_t k = 0; k < order.size(); ++k) {
            // Whole points: a scroll area's height is, and a fraction would come back changed.
            const float share = std::floor(left / static_cast<float>(order.size() - k));
            out[order[k]] = std::min(wants[order[k]], share);
            left -= out[order[k]];
        }
    }
    for (float& h : out) h = std::max(h, std::floor(least));
    return out;
}

unsigned text_key(std::string_view text, unsigned seed) { return ImHashStr(text.data(), text.size(), seed); }

namespace {

// Where a row's stamp is kept, beside its height.
ImGuiID stamp_key(ImGuiID key) { return ImHashData(&key, sizeof key, 0x5ca1ab1e); }

}  // namespace

LazyColumn::LazyColumn(std::uint64_t content_stamp) {
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    clip_top_ = window->ClipRect.Min.y;
    clip_bottom_ = window->ClipRect.Max.y;
    const float width = ImGui::GetContentRegionAvail().x;
    const ImGuiID seed = ImHashData(&content_stamp, sizeof content_stamp, 0);
    stamp_ = static_cast<int>(ImHashData(&width, sizeof width, seed));
}

bool LazyColumn::row(unsigned key, unsigned kind, const std::function<void()>& draw, bool always) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    float height = storage->GetFloat(key, 0.0f);
    const bool stale = height > 0 && storage->GetInt(stamp_key(key), 0) != stamp_;
    if (height <= 0 && kind != 0) height = storage->GetFloat(kind, 0.0f);
    const float top = ImGui::GetCursorScreenPos().y + static_cast<float>(passed_);
    if (!always && height > 0 && (top + height < clip_top_ || top > clip_bottom_)) {
        // Out of view: a height measured with other content or at another width is measured
        // again while this frame's share lasts, and by the next frames after that.
        const bool remeasure = stale && remeasure_left_ > 0;
        if (stale && !remeasure) app::settling::ask_another_frame();
        if (!remeasure) {
            passed_ += static_cast<double>(height);
            return false;
        }
        --remeasure_left_;
    }
    end();
    draw();
    const float drawn = ImGui::GetCursorScreenPos().y - top;
    storage->SetFloat(key, drawn);
    storage->SetInt(stamp_key(key), stamp_);
    if (kind != 0) storage->SetFloat(kind, drawn);
    return true;
}

void LazyColumn::end() {
    if (passed_ > 0) ui::space(static_cast<float>(passed_));
    passed_ = 0;
}

}  // namespace app::ui
