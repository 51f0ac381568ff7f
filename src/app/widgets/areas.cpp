#include "app/widgets/areas.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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

unsigned number_key(std::uint64_t number, unsigned seed) { return ImHashData(&number, sizeof number, seed); }

unsigned index_key(int index) { return ImGui::GetCurrentWindow()->GetIDNoKeepAlive(index); }

// What a list keeps between frames.
struct LazyList::Memory {
    std::uint64_t layout = 0;
    bool described = false;
    std::vector<unsigned> keys, kinds;
    std::vector<float> gaps;  // room below each row
    std::vector<std::uint64_t> payloads;
    std::unordered_map<std::uint64_t, std::size_t> row_of_payload;
    // Heights of the rows (their own room below them not counted) by key, and of each kind.
    std::unordered_map<unsigned, float> key_heights, kind_heights;
    // What each row's own height was measured with (the content and the width, see stamp), and
    // the row from which rows measured with an older one are still to be looked for.
    std::unordered_map<unsigned, std::uint64_t> key_stamps;
    std::uint64_t stamp = 0;
    std::size_t sweep = 0;
    // Rows whose own content changed, by key, still to be measured again; and each key's row.
    std::vector<unsigned> outdated_keys;
    std::unordered_map<unsigned, std::size_t> row_of_key;
    // tops[i]: where row i starts below the list's top; tops[n] is the list's height.
    std::vector<double> tops;
    bool tops_stale = true;

    std::size_t unknown = 0;  // rows with neither a height of their own nor one of their kind

    bool known(std::size_t i) const { return key_heights.contains(keys[i]) || kind_heights.contains(kinds[i]); }
    bool outdated(std::size_t i) const {
        auto it = key_stamps.find(keys[i]);
        return it != key_stamps.end() && it->second != stamp;
    }
    float height(std::size_t i) const {
        if (auto it = key_heights.find(keys[i]); it != key_heights.end()) return it->second;
        if (auto it = kind_heights.find(kinds[i]); it != kind_heights.end()) return it->second;
        return 0;
    }
    void place_rows() {
        const std::size_t n = keys.size();
        tops.assign(n + 1, 0.0);
        unknown = 0;
        // One look-up a row where one will do: a list of thousands is placed again whenever a
        // row's height changes.
        for (std::size_t i = 0; i < n; ++i) {
            float h = 0;
            if (auto it = key_heights.find(keys[i]); it != key_heights.end()) h = it->second;
            else if (auto kind = kind_heights.find(kinds[i]); kind != kind_heights.end()) h = kind->second;
            else ++unknown;
            tops[i + 1] = tops[i] + h + gaps[i];
        }
        tops_stale = false;
    }
};

namespace {

// The lists of each toolkit context, by their identity; a context's go with it.
using ContextLists = std::unordered_map<ImGuiID, LazyList::Memory>;
std::unordered_map<ImGuiContext*, ContextLists>& all_lists() {
    static std::unordered_map<ImGuiContext*, ContextLists> lists;
    return lists;
}

LazyList::Memory& list_memory(ImGuiID id) {
    ImGuiContext* context = ImGui::GetCurrentContext();
    auto [lists, first] = all_lists().try_emplace(context);
    if (first) {
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_Shutdown;
        hook.Callback = [](ImGuiContext* ctx, ImGuiContextHook*) { all_lists().erase(ctx); };
        ImGui::AddContextHook(context, &hook);
    }
    return lists->second[id];
}

}  // namespace

LazyList::LazyList(std::string_view id, std::uint64_t layout, std::uint64_t content) {
    const std::string name(id);
    memory_ = &list_memory(ImGui::GetID(name.c_str()));
    // A height holds for the content and the width it was measured with.
    const float width = ImGui::GetContentRegionAvail().x;
    const std::uint64_t stamp = ImHashData(&width, sizeof width, static_cast<ImGuiID>(content ^ content >> 32));
    if (stamp != memory_->stamp) {
        memory_->stamp = stamp;
        memory_->sweep = 0;
    }
    describing_ = !memory_->described || memory_->layout != layout;
    if (!describing_) return;
    memory_->sweep = 0;
    memory_->layout = layout;
    memory_->described = true;
    memory_->keys.clear();
    memory_->kinds.clear();
    memory_->gaps.clear();
    memory_->payloads.clear();
    memory_->row_of_payload.clear();
    memory_->row_of_key.clear();
    memory_->tops_stale = true;
}

void LazyList::row(unsigned key, unsigned kind, std::uint64_t payload) {
    memory_->keys.push_back(key);
    memory_->kinds.push_back(kind);
    memory_->gaps.push_back(0);
    memory_->payloads.push_back(payload);
    memory_->row_of_payload.emplace(payload, memory_->keys.size() - 1);
    memory_->row_of_key.emplace(key, memory_->keys.size() - 1);
}

void LazyList::outdate(unsigned key) {
    // A row never measured has nothing to measure again.
    auto it = memory_->key_stamps.find(key);
    if (it == memory_->key_stamps.end() || it->second != memory_->stamp) return;
    it->second = ~memory_->stamp;
    memory_->outdated_keys.push_back(key);
}

void LazyList::space(float height) {
    if (!memory_->gaps.empty()) memory_->gaps.back() += height;
}

void LazyList::draw(const std::function<void(std::uint64_t)>& draw_row, std::span<const std::uint64_t> always) {
    Memory& m = *memory_;
    if (m.tops_stale) m.place_rows();
    const std::size_t n = m.keys.size();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const double top = window->DC.CursorPos.y;
    const double view_top = window->ClipRect.Min.y - top, view_bottom = window->ClipRect.Max.y - top;
    if (reveal_) {
        auto a = m.row_of_payload.find(reveal_->first), b = m.row_of_payload.find(reveal_->second);
        revealed_ = true;
        if (a != m.row_of_payload.end() && b != m.row_of_payload.end() && a->second <= b->second) {
            const double y0 = m.tops[a->second], y1 = m.tops[b->second + 1];
            const bool fits = y1 - y0 <= view_bottom - view_top;
            const double move = !fits || y0 < view_top ? y0 - view_top : std::max(y1 - view_bottom, 0.0);
            const float target = std::clamp(window->Scroll.y + static_cast<float>(move), 0.0f, window->ScrollMax.y);
            if (std::abs(target - window->Scroll.y) >= 0.5f) {
                revealed_ = false;
                ImGui::SetScrollY(window, target);
                app::settling::ask_another_frame();
            }
        }
    }

    std::vector<std::size_t> needed;
    for (std::uint64_t payload : always)
        if (auto it = m.row_of_payload.find(payload); it != m.row_of_payload.end()) needed.push_back(it->second);
    // Rows measured before the content or the width changed are measured again wherever they
    // lie, a share each frame, so that rows out of view keep their true place; the frames that
    // follow measure the rest. Rows in view are built anyway and take no share.
    auto out_of_view = [&](std::size_t i) { return m.tops[i + 1] < view_top || m.tops[i] > view_bottom; };
    std::size_t batch = 0;
    for (; m.sweep < n && batch < REMEASURED_PER_FRAME; ++m.sweep) {
        const std::size_t i = m.sweep;
        if (m.outdated(i) && out_of_view(i)) {
            needed.push_back(i);
            ++batch;
        }
    }
    // Rows outdated one by one have a share of their own, and take from the same.
    std::size_t taken = 0, one_by_one = 0;
    for (; taken < m.outdated_keys.size() && batch < REMEASURED_PER_FRAME && one_by_one < OUTDATED_PER_FRAME; ++taken) {
        auto it = m.row_of_key.find(m.outdated_keys[taken]);
        if (it == m.row_of_key.end() || !m.outdated(it->second) || !out_of_view(it->second)) continue;
        needed.push_back(it->second);
        ++batch;
        ++one_by_one;
    }
    m.outdated_keys.erase(m.outdated_keys.begin(), m.outdated_keys.begin() + static_cast<std::ptrdiff_t>(taken));
    if (m.sweep < n || !m.outdated_keys.empty()) app::settling::ask_another_frame();
    std::sort(needed.begin(), needed.end());
    needed.erase(std::unique(needed.begin(), needed.end()), needed.end());

    double at = 0;     // where the cursor stands, below the list's top
    double shift = 0;  // how much the rows built so far grew (or shrank) from what was kept
    auto build = [&](std::size_t i) {
        const double place = m.tops[i] + shift;
        if (place > at) ui::space(static_cast<float>(place - at));
        const float start = ImGui::GetCursorScreenPos().y;
        draw_row(m.payloads[i]);
        const float drawn = ImGui::GetCursorScreenPos().y - start;
        const float kept = m.height(i);
        m.key_stamps[m.keys[i]] = m.stamp;
        if (!m.known(i) || drawn != kept) {
            m.key_heights[m.keys[i]] = drawn;
            shift += static_cast<double>(drawn - kept);
            m.tops_stale = true;
        }
        m.kind_heights.emplace(m.kinds[i], drawn);
        if (m.gaps[i] > 0) ui::space(m.gaps[i]);
        at = ImGui::GetCursorScreenPos().y - top;
    };
    auto in_view = [&](std::size_t i) {
        return m.tops[i + 1] + shift >= view_top && m.tops[i] + shift <= view_bottom;
    };
    auto next_needed = needed.begin();
    if (m.unknown > 0) {
        // Rows of a kind never drawn are built wherever they stand, one of each kind at least,
        // so that every row has a height; this walk over all rows ends once every kind has one.
        for (std::size_t i = 0; i < n; ++i) {
            const bool need = next_needed != needed.end() && *next_needed == i;
            while (next_needed != needed.end() && *next_needed <= i) ++next_needed;
            if (need || !m.known(i) || in_view(i)) build(i);
        }
    } else {
        // The rows to build, in order: those a field needs, and the run from the first row that
        // reaches into the view (found by halving) for as long as the view goes on.
        const std::size_t first = static_cast<std::size_t>(
            std::lower_bound(m.tops.begin() + 1, m.tops.end(), view_top) - (m.tops.begin() + 1));
        for (std::size_t i = first; i < n && m.tops[i] + shift <= view_bottom; ++i) {
            for (; next_needed != needed.end() && *next_needed < i; ++next_needed) build(*next_needed);
            if (next_needed != needed.end() && *next_needed == i) ++next_needed;
            build(i);
        }
        for (; next_needed != needed.end(); ++next_needed) build(*next_needed);
    }
    const double end = m.tops[n] + shift;
    if (end > at) ui::space(static_cast<float>(end - at));
}

}  // namespace app::ui
