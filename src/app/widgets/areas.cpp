#include "app/widgets/areas.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/draw/click_aim.h"
#include "app/draw/settling.h"
#include "app/widgets/rows.h"
#include "base/release.h"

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

// What a list keeps between frames. Rows are kept in the order described; `last_first` draws
// them the other way round.
struct LazyList::Memory {
    std::uint64_t layout = 0;
    bool described = false;
    bool last_first = false;
    std::vector<unsigned> keys, kinds;
    std::vector<float> gaps;  // room below each row
    std::vector<std::uint64_t> payloads;
    std::unordered_map<std::uint64_t, std::size_t> row_of_payload;
    // The numbers of a list named by window(): its rows are those from `first` up to `end`.
    std::uint64_t first = 0, end = 0;
    // Heights of the rows (their own room below them not counted) by key, and of each kind.
    std::unordered_map<unsigned, float> key_heights, kind_heights;
    // What each row's own height was measured with (the content and the width, see stamp, and
    // the measure's number), and the row from which rows measured with an older stamp are still
    // to be looked for.
    struct Measure {
        std::uint64_t stamp = 0;
        std::uint64_t number = 0;
    };
    std::unordered_map<unsigned, Measure> key_stamps;
    std::uint64_t stamp = 0;
    std::size_t sweep = 0;
    // Rows whose own content changed, by key, still to be measured again; and each key's row.
    std::vector<unsigned> outdated_keys;
    std::unordered_map<unsigned, std::size_t> row_of_key;
    // When rows leave the front, every row's place moves: row_of_payload and row_of_key are made
    // again on their next use (a log shows its newest rows and seldom looks a row up).
    bool look_ups_behind = false;
    // Measures are numbered as they are taken; those numbered below `outdated_below` were taken
    // before outdate_all, and the rows from `all_sweep` on are still to be looked at for them.
    std::uint64_t measures = 0, outdated_below = 0;
    std::size_t all_sweep = 0;
    bool all_sweeping = false;
    // sums[i]: the room the rows before row i take, each with the room below it (rows in the
    // order described); sums[n] is the list's height. Kept up to date as rows come, go or change
    // height; only a height of a kind never measured before places every row again.
    std::vector<double> sums;
    bool sums_stale = true;

    std::size_t unknown = 0;  // rows with neither a height of their own nor one of their kind

    // Measures of rows the list no longer holds are kept, for a row that comes back (a group
    // shown again); once they outnumber the rows held and this many, a row newly measured makes
    // them go, so that a log whose rows come and go for months holds only about as many
    // measures as rows.
    static constexpr std::size_t GONE_KEPT = 256;
    void forget_rows_gone() {
        if (key_stamps.size() <= 2 * keys.size() + GONE_KEPT) return;
        const std::unordered_set<unsigned> held(keys.begin(), keys.end());
        std::erase_if(key_stamps, [&](const auto& entry) { return !held.contains(entry.first); });
        std::erase_if(key_heights, [&](const auto& entry) { return !held.contains(entry.first); });
    }

    bool known(std::size_t i) const { return key_heights.contains(keys[i]) || kind_heights.contains(kinds[i]); }
    bool outdated(std::size_t i) const {
        auto it = key_stamps.find(keys[i]);
        return it != key_stamps.end() && (it->second.stamp != stamp || it->second.number < outdated_below);
    }
    float height(std::size_t i) const {
        if (auto it = key_heights.find(keys[i]); it != key_heights.end()) return it->second;
        if (auto it = kind_heights.find(kinds[i]); it != kind_heights.end()) return it->second;
        return 0;
    }
    void place_rows() {
        const std::size_t n = keys.size();
        sums.assign(n + 1, 0.0);
        unknown = 0;
        // One look-up a row where one will do: a list of thousands is placed again whenever a
        // kind is first measured.
        for (std::size_t i = 0; i < n; ++i) {
            float h = 0;
            if (auto it = key_heights.find(keys[i]); it != key_heights.end()) h = it->second;
            else if (auto kind = kind_heights.find(kinds[i]); kind != kind_heights.end()) h = kind->second;
            else ++unknown;
            sums[i + 1] = sums[i] + h + gaps[i];
        }
        sums_stale = false;
    }
    void clear_rows() {
        keys.clear();
        kinds.clear();
        gaps.clear();
        payloads.clear();
        row_of_payload.clear();
        row_of_key.clear();
        look_ups_behind = false;
        sweep = 0;
        all_sweep = 0;
        sums_stale = true;
    }
    // Rows taken away at once from which their look-ups are freed on another thread.
    static constexpr std::size_t MANY_DROPPED = 2000;
    // Takes the first `count` rows away; the others keep their measure.
    void drop_front(std::size_t count) {
        if (count == 0) return;
        const auto erase = [count](auto& v) { v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(count)); };
        erase(keys);
        erase(kinds);
        erase(gaps);
        erase(payloads);
        if (!sums_stale) {
            erase(sums);
            const double gone = sums.front();
            for (double& s : sums) s -= gone;
        }
        if (!look_ups_behind) {
            if (count > MANY_DROPPED) {
                // A run's end takes thousands of rows off a log: their look-ups are freed elsewhere.
                base::release_elsewhere(std::exchange(row_of_payload, {}));
                base::release_elsewhere(std::exchange(row_of_key, {}));
            } else {
                row_of_payload.clear();
                row_of_key.clear();
            }
            look_ups_behind = true;
        }
        sweep = sweep > count ? sweep - count : 0;
        all_sweep = all_sweep > count ? all_sweep - count : 0;
        // Rows of a kind never measured may have gone.
        if (unknown > 0) sums_stale = true;
    }
    // Keeps the rows `kept` keeps (see Removal) with their measures, in one pass without a
    // look-up.
    void follow(const std::function<std::optional<KeptRow>(std::uint64_t)>& kept) {
        const std::size_t n = keys.size();
        const bool placed = !sums_stale;
        std::size_t j = 0, new_sweep = 0, new_all_sweep = 0;
        double old_top = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == sweep) new_sweep = j;
            if (i == all_sweep) new_all_sweep = j;
            const std::optional<KeptRow> row = kept(payloads[i]);
            // The row's own height, as placed: the sums are rewritten as they are read.
            const double old_bottom = placed ? sums[i + 1] : 0;
            const double own = old_bottom - old_top - gaps[i];
            old_top = old_bottom;
            if (!row) continue;
            keys[j] = keys[i];
            kinds[j] = kinds[i];
            payloads[j] = row->payload;
            gaps[j] = row->gap;
            if (placed) sums[j + 1] = sums[j] + own + row->gap;
            ++j;
        }
        if (sweep >= n) new_sweep = j;
        if (all_sweep >= n) new_all_sweep = j;
        sweep = new_sweep;
        all_sweep = new_all_sweep;
        keys.resize(j);
        kinds.resize(j);
        payloads.resize(j);
        gaps.resize(j);
        if (placed) sums.resize(j + 1);
        // Rows of a kind never measured may have gone.
        if (unknown > 0) sums_stale = true;
        // The look-ups are made again on their next use, and left as they are until then:
        // freeing those of thousands of rows would cost this frame, or, on another thread, the
        // frames after it.
        look_ups_behind = true;
    }
    void catch_up_look_ups() {
        if (!look_ups_behind) return;
        look_ups_behind = false;
        // What a removal left behind (nothing after rows left the front).
        row_of_payload.clear();
        row_of_key.clear();
        row_of_payload.reserve(keys.size());
        row_of_key.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            row_of_payload.emplace(payloads[i], i);
            row_of_key.emplace(keys[i], i);
        }
    }
    // Where the `r`th row drawn stands among the rows described (and back).
    std::size_t stored(std::size_t r) const { return last_first ? keys.size() - 1 - r : r; }
    double top(std::size_t r) const {
        return last_first ? sums.back() - sums[keys.size() - r] : sums[r];
    }
    double bottom(std::size_t r) const {
        return last_first ? sums.back() - sums[keys.size() - 1 - r] : sums[r + 1];
    }
    // The first row drawn that reaches `y` or below it (found by halving); the number of rows
    // when none does.
    std::size_t first_reaching(double y) const {
        const std::size_t n = keys.size();
        if (!last_first)
            return static_cast<std::size_t>(std::lower_bound(sums.begin() + 1, sums.end(), y) - (sums.begin() + 1));
        // Row r reaches y when the rows described before it take at most the height less y.
        const auto after = std::upper_bound(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(n), sums.back() - y);
        if (after == sums.begin()) return n;
        return n - static_cast<std::size_t>(after - sums.begin());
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

LazyList::LazyList(std::string_view id, std::uint64_t layout, std::uint64_t content, Order order,
                   const Removal* removal) {
    const std::string name(id);
    memory_ = &list_memory(ImGui::GetID(name.c_str()));
    // A height holds for the content and the width it was measured with.
    const float width = ImGui::GetContentRegionAvail().x;
    const std::uint64_t stamp = ImHashData(&width, sizeof width, static_cast<ImGuiID>(content ^ content >> 32));
    if (stamp != memory_->stamp) {
        memory_->stamp = stamp;
        memory_->sweep = 0;
    }
    const bool last_first = order == Order::LastFirst;
    describing_ = !memory_->described || memory_->layout != layout || memory_->last_first != last_first;
    if (!describing_) return;
    const bool follows = removal && memory_->described && memory_->last_first == last_first &&
                         std::find(removal->from.begin(), removal->from.end(), memory_->layout) != removal->from.end();
    memory_->layout = layout;
    if (follows) {
        memory_->follow(removal->kept);
        describing_ = false;
        return;
    }
    memory_->described = true;
    memory_->last_first = last_first;
    memory_->clear_rows();
}

std::uint64_t LazyList::window(std::uint64_t first, std::uint64_t end) {
    Memory& m = *memory_;
    // The rows kept are those numbered from `first` up to the last frame's end.
    const bool kept = !describing_ && first >= m.first && first <= m.end && end >= m.end;
    const std::uint64_t from = kept ? m.end : first;
    if (kept) {
        m.drop_front(static_cast<std::size_t>(first - m.first));
    } else {
        describing_ = true;
        m.clear_rows();
    }
    m.first = first;
    m.end = end;
    return from;
}

void LazyList::row(unsigned key, unsigned kind, std::uint64_t payload) {
    Memory& m = *memory_;
    m.keys.push_back(key);
    m.kinds.push_back(kind);
    m.gaps.push_back(0);
    m.payloads.push_back(payload);
    if (!m.look_ups_behind) {
        m.row_of_payload.emplace(payload, m.keys.size() - 1);
        m.row_of_key.emplace(key, m.keys.size() - 1);
    }
    // A row added to rows kept is placed on its own; a list described afresh is placed whole.
    if (m.sums_stale) return;
    if (!m.known(m.keys.size() - 1)) ++m.unknown;
    m.sums.push_back(m.sums.back() + m.height(m.keys.size() - 1));
}

void LazyList::outdate(unsigned key) {
    // A row never measured has nothing to measure again.
    auto it = memory_->key_stamps.find(key);
    if (it == memory_->key_stamps.end() || it->second.stamp != memory_->stamp) return;
    it->second.stamp = ~memory_->stamp;
    memory_->outdated_keys.push_back(key);
}

void LazyList::outdate_all() {
    Memory& m = *memory_;
    m.outdated_below = m.measures + 1;
    m.all_sweep = 0;
    m.all_sweeping = true;
}

void LazyList::space(float height) {
    Memory& m = *memory_;
    if (m.gaps.empty()) return;
    m.gaps.back() += height;
    if (!m.sums_stale) m.sums.back() += height;
}

void LazyList::draw(const std::function<void(std::uint64_t)>& draw_row, std::span<const std::uint64_t> always) {
    Memory& m = *memory_;
    if (m.sums_stale) m.place_rows();
    const std::size_t n = m.keys.size();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const double top = window->DC.CursorPos.y;
    const double view_top = window->ClipRect.Min.y - top, view_bottom = window->ClipRect.Max.y - top;
    if (reveal_ || !always.empty() || !m.outdated_keys.empty()) m.catch_up_look_ups();
    if (reveal_) {
        auto a = m.row_of_payload.find(reveal_->first), b = m.row_of_payload.find(reveal_->second);
        revealed_ = true;
        if (a != m.row_of_payload.end() && b != m.row_of_payload.end() && a->second <= b->second) {
            const std::size_t ra = m.stored(a->second), rb = m.stored(b->second);
            const double y0 = std::min(m.top(ra), m.top(rb)), y1 = std::max(m.bottom(ra), m.bottom(rb));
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

    // Rows by the order they are drawn in: r is drawn r-th, and described stored(r)-th.
    std::vector<std::size_t> needed;
    for (std::uint64_t payload : always)
        if (auto it = m.row_of_payload.find(payload); it != m.row_of_payload.end()) needed.push_back(m.stored(it->second));
    // Rows measured before the content or the width changed are measured again wherever they
    // lie, a share each frame, so that rows out of view keep their true place; the frames that
    // follow measure the rest. Rows in view are built anyway and take no share.
    auto out_of_view = [&](std::size_t r) { return m.bottom(r) < view_top || m.top(r) > view_bottom; };
    std::size_t batch = 0;
    for (; m.sweep < n && batch < REMEASURED_PER_FRAME; ++m.sweep) {
        const std::size_t r = m.stored(m.sweep);
        if (m.outdated(m.sweep) && out_of_view(r)) {
            needed.push_back(r);
            ++batch;
        }
    }
    // Rows outdated one by one have a share of their own, and take from the same.
    std::size_t taken = 0, one_by_one = 0;
    for (; taken < m.outdated_keys.size() && batch < REMEASURED_PER_FRAME && one_by_one < OUTDATED_PER_FRAME; ++taken) {
        auto it = m.row_of_key.find(m.outdated_keys[taken]);
        if (it == m.row_of_key.end() || !m.outdated(it->second) || !out_of_view(m.stored(it->second))) continue;
        needed.push_back(m.stored(it->second));
        ++batch;
        ++one_by_one;
    }
    m.outdated_keys.erase(m.outdated_keys.begin(), m.outdated_keys.begin() + static_cast<std::ptrdiff_t>(taken));
    // Rows outdated all at once are looked for in order, a bounded number a frame, and share
    // the one-by-one rows' measures.
    for (std::size_t looked = 0; m.all_sweeping && m.all_sweep < n && looked < LOOKED_AT_PER_FRAME &&
                                 batch < REMEASURED_PER_FRAME && one_by_one < OUTDATED_PER_FRAME;
         ++m.all_sweep, ++looked) {
        const std::size_t r = m.stored(m.all_sweep);
        if (!m.outdated(m.all_sweep) || !out_of_view(r)) continue;
        needed.push_back(r);
        ++batch;
        ++one_by_one;
    }
    if (m.all_sweep >= n) m.all_sweeping = false;
    if (m.sweep < n || !m.outdated_keys.empty() || m.all_sweeping) app::settling::ask_another_frame();
    std::sort(needed.begin(), needed.end());
    needed.erase(std::unique(needed.begin(), needed.end()), needed.end());

    double at = 0;     // where the cursor stands, below the list's top
    double shift = 0;  // how much the rows built so far grew (or shrank) from what was kept
    // Rows whose height changed (by the order described) and by how much.
    std::vector<std::pair<std::size_t, double>> grown;
    bool new_key = false;  // a row measured for the first time
    auto build = [&](std::size_t r) {
        const std::size_t i = m.stored(r);
        const double place = m.top(r) + shift;
        if (place > at) ui::space(static_cast<float>(place - at));
        const float start = ImGui::GetCursorScreenPos().y;
        {
            // Rows that take each other's place (one removed above them) are told apart by their
            // keys, so a press meant for one lands on no other (app/draw/click_aim.h).
            const RowIds ids(i, m.keys[i]);
            draw_row(m.payloads[i]);
        }
        const float drawn = ImGui::GetCursorScreenPos().y - start;
        const bool was_known = m.known(i);
        const float kept = m.height(i);
        auto [measure, first_measure] = m.key_stamps.try_emplace(m.keys[i]);
        measure->second = {m.stamp, ++m.measures};
        new_key = new_key || first_measure;
        if (!was_known || drawn != kept) {
            m.key_heights[m.keys[i]] = drawn;
            shift += static_cast<double>(drawn - kept);
            grown.emplace_back(i, static_cast<double>(drawn - kept));
        }
        // A kind measured for the first time gives the rows of that kind not yet measured a
        // height: every row is placed again.
        if (m.kind_heights.emplace(m.kinds[i], drawn).second && m.unknown > 0) m.sums_stale = true;
        if (!was_known) m.sums_stale = true;
        if (m.gaps[i] > 0) ui::space(m.gaps[i]);
        at = ImGui::GetCursorScreenPos().y - top;
    };
    auto in_view = [&](std::size_t r) { return m.bottom(r) + shift >= view_top && m.top(r) + shift <= view_bottom; };
    auto next_needed = needed.begin();
    if (m.unknown > 0) {
        // Rows of a kind never drawn are built wherever they stand, one of each kind at least,
        // so that every row has a height; this walk over all rows ends once every kind has one.
        // A kind's first height places the rows after it again at once: placed as if they had
        // no height, every one of them would stand in view and be built (a first frame of tens
        // of thousands of cards).
        for (std::size_t r = 0; r < n; ++r) {
            const bool need = next_needed != needed.end() && *next_needed == r;
            while (next_needed != needed.end() && *next_needed <= r) ++next_needed;
            if (!need && m.known(m.stored(r)) && !in_view(r)) continue;
            build(r);
            if (m.sums_stale) {
                m.place_rows();
                shift = 0;
                grown.clear();
            }
        }
    } else {
        // The rows to build, in order: those a field needs, and the run from the first row that
        // reaches into the view for as long as the view goes on.
        for (std::size_t r = m.first_reaching(view_top); r < n && m.top(r) + shift <= view_bottom; ++r) {
            for (; next_needed != needed.end() && *next_needed < r; ++next_needed) build(*next_needed);
            if (next_needed != needed.end() && *next_needed == r) ++next_needed;
            build(r);
        }
        for (; next_needed != needed.end(); ++next_needed) build(*next_needed);
    }
    const double end = m.sums[n] + shift;
    if (end > at) ui::space(static_cast<float>(end - at));
    // The rows after a row that changed height move by as much: from the first of them on, each
    // sum takes the changes before it.
    if (!m.sums_stale && !grown.empty()) {
        std::sort(grown.begin(), grown.end());
        double moved = 0;
        auto change = grown.begin();
        for (std::size_t i = change->first; i < n; ++i) {
            for (; change != grown.end() && change->first == i; ++change) moved += change->second;
            m.sums[i + 1] += moved;
        }
    }
    if (new_key) m.forget_rows_gone();
}

std::size_t LazyList::kept_measures() const {
    return std::max(memory_->key_stamps.size(), memory_->key_heights.size());
}

}  // namespace app::ui
