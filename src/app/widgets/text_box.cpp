#include "app/widgets/text_box.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "app/draw/fonts.h"
#include "app/draw/settling.h"
#include "app/draw/ui_text.h"
#include "app/widgets/item_log.h"
#include "app/widgets/text_edit.h"
#include "base/utf8.h"

namespace app::ui {

namespace {

// The toolkit's caret blink: shown for 0.8 s of every 1.2 s, steadily for 0.3 s after a change.
constexpr float BLINK_PERIOD = 1.2f, BLINK_SHOWN = 0.8f, BLINK_STEADY = -0.3f;

// A drag held past the box's top or bottom edge scrolls the text this many lines a second: more
// the farther the pointer is past the edge, up to a pace the eye can still follow.
constexpr float EDGE_SCROLL_LINES = 4.0f, EDGE_SCROLL_PER_LINE_PAST = 4.0f, EDGE_SCROLL_MAX_LINES = 40.0f;
// A frame's step at most, in seconds: a late frame does not jump. The steps come this often.
constexpr float EDGE_SCROLL_LONGEST_STEP = 0.1f;
constexpr double EDGE_SCROLL_FRAME = 1.0 / 60;

struct BoxState {
    TextEdit edit;
    std::uint64_t followed = ~std::uint64_t{0};  // the edit's version the view last followed
    bool dragging = false;                       // a press in the box, not yet released
    bool was_active = false;
    bool scrolling = false;  // the box's scroll bar took the pointer while the box was typed in
    bool scroll = false;     // the text is taller than the box: it has a scroll bar
};

// The boxes' states by toolkit context; a context's go with it.
std::unordered_map<ImGuiContext*, std::unordered_map<ImGuiID, BoxState>>& all_states() {
    static std::unordered_map<ImGuiContext*, std::unordered_map<ImGuiID, BoxState>> states;
    return states;
}

BoxState& state_of(ImGuiID id) {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    auto& states = all_states();
    auto it = states.find(ctx);
    if (it == states.end()) {
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_Shutdown;
        hook.Callback = [](ImGuiContext* c, ImGuiContextHook*) { all_states().erase(c); };
        ImGui::AddContextHook(ctx, &hook);
        it = states.emplace(ctx, std::unordered_map<ImGuiID, BoxState>{}).first;
    }
    return it->second[id];
}

bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

// What the box takes of a typed or pasted text: line feeds and tabs, no other control character.
std::string typeable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t')
            if (c != 0x7F) out += c;
    return out;
}

// The keys of an active box, applied to its edit. True when the box is to be left (Escape).
bool handle_keys(TextEdit& edit, const TextBoxLook& look, std::size_t page_lines, TextBoxResult& result) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool shift = io.KeyShift, ctrl = io.KeyCtrl;
    const bool shortcut = io.KeyMods == ImGuiKeyModFlags_Ctrl;
    const bool shortcut_shift = io.KeyMods == (ImGuiKeyModFlags_Ctrl | ImGuiKeyModFlags_Shift);
    const bool shift_only = io.KeyMods == ImGuiKeyModFlags_Shift;
    auto insert = [&](std::string_view s, bool typing) {
        need_glyphs(s);
        if (edit.insert(s, typing)) result.edited = true;
    };
    auto copy = [&] { ImGui::SetClipboardText(ui_text(edit.selected_text()).c_str()); };

    if (pressed(ImGuiKey_LeftArrow)) edit.move(ctrl ? CaretMove::WordLeft : CaretMove::Left, shift);
    else if (pressed(ImGuiKey_RightArrow)) edit.move(ctrl ? CaretMove::WordRight : CaretMove::Right, shift);
    else if (pressed(ImGuiKey_UpArrow)) edit.move(CaretMove::Up, shift);
    else if (pressed(ImGuiKey_DownArrow)) edit.move(CaretMove::Down, shift);
    else if (pressed(ImGuiKey_PageUp)) edit.move(CaretMove::Up, shift, page_lines);
    else if (pressed(ImGuiKey_PageDown)) edit.move(CaretMove::Down, shift, page_lines);
    else if (pressed(ImGuiKey_Home)) edit.move(ctrl ? CaretMove::TextStart : CaretMove::LineStart, shift);
    else if (pressed(ImGuiKey_End)) edit.move(ctrl ? CaretMove::TextEnd : CaretMove::LineEnd, shift);
    else if (shift_only && pressed(ImGuiKey_Delete)) {
        if (edit.has_selection()) {
            copy();
            result.edited |= edit.insert({});
        }
    } else if (pressed(ImGuiKey_Delete)) result.edited |= edit.erase_forward(ctrl);
    else if (pressed(ImGuiKey_Backspace)) result.edited |= edit.erase_back(ctrl);
    else if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter)) insert("\n", false);
    else if (pressed(ImGuiKey_Escape)) return true;
    else if (shortcut && pressed(ImGuiKey_Z)) result.edited |= edit.undo();
    else if ((shortcut && pressed(ImGuiKey_Y)) || (shortcut_shift && pressed(ImGuiKey_Z))) result.edited |= edit.redo();
    else if (shortcut && pressed(ImGuiKey_A)) edit.select_all();
    else if (shortcut && (pressed(ImGuiKey_C) || pressed(ImGuiKey_Insert))) {
        if (edit.has_selection()) copy();
    } else if (shortcut && pressed(ImGuiKey_X)) {
        if (edit.has_selection()) {
            copy();
            result.edited |= edit.insert({});
        }
    } else if ((shortcut && pressed(ImGuiKey_V)) || (shift_only && pressed(ImGuiKey_Insert))) {
        if (const char* clip = ImGui::GetClipboardText()) {
            // The clipboard is anyone's: a text over the bound is refused, not cut.
            const std::string text = typeable(from_ui_text(clip));
            if (look.max_paste > 0 && text.size() > look.max_paste) result.paste_refused = true;
            else if (!text.empty()) insert(text, false);
        }
    }

    // Typed characters (Ctrl shortcuts type none; AltGr, which is Ctrl+Alt, does).
    ImGuiIO& input = ImGui::GetIO();
    std::string typed;
    if (!(ctrl && !io.KeyAlt)) {
        for (ImWchar c : input.InputQueueCharacters) {
            if (c == '\t' && shift) continue;
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) continue;
            base::utf8_append(typed, c);
        }
        // A tab may come as a key only.
        if (pressed(ImGuiKey_Tab) && !shift && !input.InputQueueCharacters.contains('\t')) typed += '\t';
    }
    input.InputQueueCharacters.resize(0);
    if (!typed.empty()) insert(typed, true);
    return false;
}

// Lays claim to the keys a text field uses, so that they neither move the toolkit's focus nor
// scroll the window.
void claim_keys() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right) | (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
    g.ActiveIdUsingNavInputMask |= (1 << ImGuiNavInput_Cancel);
    g.ActiveIdUsingKeyInputMask |= (ImU64{1} << ImGuiKey_Home) | (ImU64{1} << ImGuiKey_End) |
                                   (ImU64{1} << ImGuiKey_PageUp) | (ImU64{1} << ImGuiKey_PageDown) |
                                   (ImU64{1} << ImGuiKey_Tab);
    g.ActiveIdAllowOverlap = !g.IO.MouseDown[0];
    g.WantTextInputNextFrame = 1;
}

// The caret at a point of a line's top, on a pixel's centre: one crisp column, not two faint ones.
void draw_caret(ImDrawList* draw, float x, float y, float line_height) {
    x = std::floor(x) + 0.5f;
    draw->AddLine(ImVec2(x, y + 1.5f), ImVec2(x, y + line_height - 0.5f), ImGui::GetColorU32(ImGuiCol_Text));
}

// The box's lines in sight, its selection and its caret.
void draw_text(const TextEdit& edit, ImVec2 origin, float line_height, float width, bool caret_shown,
               const ImRect& clip) {
    const TextLayout& layout = edit.layout();
    const auto& lines = layout.lines();
    const std::string& text = edit.text();
    const auto top = static_cast<std::ptrdiff_t>(std::floor((clip.Min.y - origin.y) / line_height));
    const auto bottom = static_cast<std::ptrdiff_t>(std::ceil((clip.Max.y - origin.y) / line_height));
    const std::size_t first = static_cast<std::size_t>(std::max<std::ptrdiff_t>(top, 0));
    const std::size_t last = std::min(lines.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(bottom, 0)) + 1);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const auto [sel_first, sel_last] = edit.selection();
    const float newline_mark = ImGui::GetFont()->GetCharAdvance(' ') * ImGui::GetFontSize() / ImGui::GetFont()->FontSize * 0.5f;
    for (std::size_t k = first; k < last; ++k) {
        const VisualLine& line = lines[k];
        const float y = origin.y + line_height * static_cast<float>(k);
        const float x = origin.x + edit.line_indent(k);
        const std::size_t stop = layout.line_stop(k, text.size());
        if (sel_first < sel_last && sel_first <= stop && sel_last > line.begin) {
            const std::size_t a = std::max(sel_first, line.begin), b = std::min(sel_last, stop);
            float x0 = edit.x_of(k, a), x1 = edit.x_of(k, b);
            if (sel_last > stop || (b == stop && k + 1 < lines.size() && !lines[k + 1].continued && sel_last > b - 1))
                x1 += newline_mark;  // the line's end is selected too
            x1 = std::min(x1, width - edit.line_indent(k));
            if (x1 > x0)
                draw->AddRectFilled(ImVec2(x + x0, y), ImVec2(x + x1, y + line_height),
                                    ImGui::GetColorU32(ImGuiCol_TextSelectedBg));
        }
        const std::string_view shown_part(text.data() + line.begin, line.end - line.begin);
        need_glyphs(shown_part);
        const std::string shown = ui_text(shown_part);
        ImGui::RenderText(ImVec2(x, y), shown.data(), shown.data() + shown.size(), false);
    }
    if (caret_shown) {
        const std::size_t k = edit.caret_line();
        draw_caret(draw, origin.x + std::min(edit.line_indent(k) + edit.x_of(k, edit.caret()), width - 1.0f),
                   origin.y + line_height * static_cast<float>(k), line_height);
    }
}


// The box's text laid out at the box's width in the look's font.
struct Measure {
    float line_height = 0;
    float box_width = 0;  // the frame's, margins included
    float width = 0;      // the lines'
    float content = 0;    // the height of all the lines
    float inner = 0;      // the height of the part in sight
};

Measure measure(BoxState& st, std::string& value, const TextBoxLook& look) {
    // Measured in the look's font here; drawn in it inside the box, whose text scale is its own
    // (a child window's scale multiplies its parent's, so this scope ends before the box begins).
    TextScope measuring(look.text, look.ink);
    TextEdit& edit = st.edit;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImFont* font = ImGui::GetFont();
    Measure out;
    out.line_height = ImGui::GetFontSize();
    const float line_height = out.line_height;
    const float scale = line_height / font->FontSize;
    const Margin& m = look.frame.margin;
    out.box_width = std::max(ImGui::GetContentRegionAvail().x, m.left + m.right + 1.0f);
    // Continuations start one character's width in.
    const float indent = std::round(line_height);

    // The lines as wide as the box, less the scroll bar when the text is taller than the box.
    const auto advance = [font, scale](char32_t c) {
        return c == U'\r' ? 0.0f : font->GetCharAdvance(static_cast<ImWchar>(ui_char(c))) * scale;
    };
    const auto lay_out = [&](float width) {
        WrapRule rule{std::max(width, 1.0f), indent, advance};
        std::uint64_t key = ImHashData(&font, sizeof font);
        const float parts[] = {line_height, rule.width, indent, static_cast<float>(font->Glyphs.Size)};
        key = ImHashData(parts, sizeof parts, static_cast<ImU32>(key)) | (key << 32);
        edit.set_rule(rule, key);
        out.width = rule.width;
    };
    // The scroll bar stays as it was until the text's lines no longer agree with it: laid out
    // without it, a text that outgrows the box is laid out again with it, once.
    const float full = out.box_width - m.left - m.right;
    lay_out(st.scroll ? full - style.ScrollbarSize : full);
    if (edit.sync(value)) {
        need_glyphs(value);
        value.reserve(value.size() + value.size() / 8 + 256);
    }
    const bool taller = static_cast<float>(edit.layout().lines().size()) * line_height > look.max_height;
    if (taller != st.scroll) {
        st.scroll = taller;
        lay_out(st.scroll ? full - style.ScrollbarSize : full);
    }
    out.content = static_cast<float>(edit.layout().lines().size()) * line_height;
    out.inner = std::clamp(out.content, look.min_height, std::max(look.max_height, look.min_height));
    return out;
}

// The box's frame: a child window as tall as the lines in sight, scrolling when there are more.
bool begin_frame(const TextBoxLook& look, const Measure& ms, bool scroll) {
    const Margin& m = look.frame.margin;
    int colors = 0;
    auto color = [&](ImGuiCol slot, const Paint& paint) {
        if (paint.is_default()) return;
        ImGui::PushStyleColor(slot, paint.color());
        ++colors;
    };
    color(ImGuiCol_ChildBg, look.frame.fill);
    color(ImGuiCol_Border, look.frame.stroke);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, look.frame.radius);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, look.frame.stroke_width);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(m.left, m.top));
    ImGui::SetNextWindowContentSize(ImVec2(0, ms.content));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysUseWindowPadding |
                                   (scroll ? 0 : ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const bool open = ImGui::BeginChild("##box", ImVec2(ms.box_width, ms.inner + m.top + m.bottom),
                                        look.frame.stroke_width > 0, flags);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(colors);
    return open;
}

// A drag that selects: its end follows the pointer, kept within the lines in sight. Held past the
// box's top or bottom edge, the text scrolls at a steady pace, moving or not, and stops once the
// pointer is back inside: a scroll for each motion of the pointer ran on at the rate the mouse
// reports motions (a hand never holds it quite still) and stopped when it did.
void drag_selection(BoxState& st, const ImRect& area, const Measure& ms, ImVec2 at) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGuiWindow* box = ImGui::GetCurrentWindow();
    const float past = io.MousePos.y > area.Max.y ? io.MousePos.y - area.Max.y
                       : io.MousePos.y < area.Min.y ? io.MousePos.y - area.Min.y
                                                    : 0.0f;
    const bool moved = io.MouseDelta.x != 0 || io.MouseDelta.y != 0;
    if (past == 0 && !moved) return;
    if (past != 0) {
        const float lines = std::min(EDGE_SCROLL_LINES + EDGE_SCROLL_PER_LINE_PAST * std::abs(past) / ms.line_height,
                                     EDGE_SCROLL_MAX_LINES);
        const float step = lines * ms.line_height * std::min(io.DeltaTime, EDGE_SCROLL_LONGEST_STEP);
        const float end = std::max(ms.content - ms.inner, 0.0f);
        box->Scroll.y = std::clamp(box->Scroll.y + std::copysign(step, past), 0.0f, end);
        // The next step comes with a later frame, until the text's end (or start) is in sight.
        if (past > 0 ? box->Scroll.y < end : box->Scroll.y > 0) settling::ask_frame_after(EDGE_SCROLL_FRAME);
    }
    // Within the lines wholly in sight: the caret on a line cut by the edge would scroll the text
    // on top of the steady pace.
    const float lh = ms.line_height;
    const float first = std::ceil(box->Scroll.y / lh) * lh + lh / 2;
    const float last = std::floor((box->Scroll.y + ms.inner) / lh) * lh - lh / 2;
    st.edit.tap(at.x, std::clamp(at.y, first, std::max(first, last)), lh, true);
}

// This frame's pointer and keys, applied to the box. True when the box has the keyboard after them.
bool take_input(BoxState& st, ImGuiID box_id, const Measure& ms, const TextBoxLook& look, bool focus,
                TextBoxResult& result) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiIO& io = g.IO;
    ImGuiWindow* box = ImGui::GetCurrentWindow();
    TextEdit& edit = st.edit;
    const ImRect area = box->InnerRect;
    ImGui::ItemSize(ImVec2(ms.width, ms.content));
    ImGui::ItemAdd(area, box_id);
    // The whole box takes taps, its margins too (the toolkit's own test would leave them out).
    ImGui::PushClipRect(area.Min, area.Max, false);
    const bool hovered = ImGui::ItemHoverable(area, box_id);
    ImGui::PopClipRect();
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);

    // Taking the keyboard: a press on the box (not its release: the box has the keyboard by the
    // time the finger lifts), the caller's request, or the end of a drag of the scroll bar that
    // began while typing.
    const ImGuiID scrollbar = ImGui::GetWindowScrollbarID(box, ImGuiAxis_Y);
    if (st.was_active && g.ActiveId == scrollbar) st.scrolling = true;
    else if (g.ActiveId != 0 && g.ActiveId != box_id) st.scrolling = false;
    const bool resume = st.scrolling && g.ActiveId == 0;
    const bool pressed_here = hovered && io.MouseClicked[0];
    const bool activate = g.ActiveId != box_id && (pressed_here || focus || resume);
    if (activate) {
        ImGui::SetActiveID(box_id, box);
        ImGui::SetFocusID(box_id, box);
        ImGui::FocusWindow(box);
        st.scrolling = false;
        if (focus && !pressed_here) edit.move(CaretMove::TextEnd, false);
    }
    // A press anywhere else leaves the box.
    if (g.ActiveId == box_id && io.MouseClicked[0] && !hovered) ImGui::ClearActiveID();

    bool active = g.ActiveId == box_id;
    if (active) {
        claim_keys();
        const ImVec2 origin = box->DC.CursorStartPos;
        const ImVec2 at(io.MousePos.x - origin.x, io.MousePos.y - origin.y);
        if (pressed_here) {
            if (io.MouseDoubleClicked[0]) edit.select_word(at.x, at.y, ms.line_height);
            else edit.tap(at.x, at.y, ms.line_height, io.KeyShift && !activate);
            st.dragging = true;
        } else if (st.dragging && io.MouseDown[0]) {
            drag_selection(st, area, ms, at);
        }
        if (!io.MouseDown[0]) st.dragging = false;
        const std::size_t page = std::max<std::size_t>(1, static_cast<std::size_t>(ms.inner / ms.line_height) - 1);
        // Keys that came with the press that gave the box the keyboard came before it, for
        // whatever had it then; the caller's request takes them at once (typed as a window opens).
        if ((!activate || !pressed_here) && handle_keys(edit, look, page, result)) {
            ImGui::ClearActiveID();
            active = false;
        }
    }
    // Leaving the box takes its selection with it: a later tap and typing never replace text
    // selected before.
    if (!active) {
        edit.collapse();
        st.dragging = false;
    }
    st.was_active = active;
    return active;
}

// The caret stays in sight, its blink starting over after each change. The shell times its
// repaints for the blink by the toolkit's own text field state. True when the caret is drawn.
bool follow_caret(BoxState& st, ImGuiID box_id, const Measure& ms, bool active) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiIO& io = g.IO;
    ImGuiWindow* box = ImGui::GetCurrentWindow();
    const TextEdit& edit = st.edit;
    ImGuiInputTextState& clock = g.InputTextState;
    if (!active) {
        st.followed = edit.version();
        return false;
    }
    if (st.followed != edit.version()) {
        st.followed = edit.version();
        clock.CursorAnim = BLINK_STEADY;
        const float y = ms.line_height * static_cast<float>(edit.caret_line());
        float target = box->Scroll.y;
        if (y < target) target = y;
        else if (y + ms.line_height > target + ms.inner) target = y + ms.line_height - ms.inner;
        box->Scroll.y = std::clamp(target, 0.0f, std::max(ms.content - ms.inner, 0.0f));
    } else if (clock.ID == box_id) {
        clock.CursorAnim += io.DeltaTime;
    }
    clock.ID = box_id;
    return !io.ConfigInputTextCursorBlink || clock.CursorAnim <= 0 ||
           std::fmod(clock.CursorAnim, BLINK_PERIOD) <= BLINK_SHOWN;
}

// The box's lines, or the look's words for an empty box, at `origin` (the scroll taken off).
void draw_contents(const TextEdit& edit, std::string_view value, const TextBoxLook& look, const Measure& ms,
                   ImVec2 origin, bool active, bool caret_shown) {
    ImGuiWindow* box = ImGui::GetCurrentWindow();
    const bool blank = value.empty() || (!active && base::trim_unicode(value).empty());
    if (!blank) {
        draw_text(edit, origin, ms.line_height, ms.width, caret_shown, box->ClipRect);
        return;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, look.empty_ink.is_default() ? ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]
                                                                     : look.empty_ink.color());
    need_glyphs(look.empty);
    const std::string shown = ui_text(look.empty);
    ImGui::RenderText(origin, shown.data(), shown.data() + shown.size(), false);
    ImGui::PopStyleColor();
    if (caret_shown) draw_caret(box->DrawList, origin.x, origin.y, ms.line_height);
}

}  // namespace

TextBoxResult text_box(std::string_view id, std::string& value, const TextBoxLook& look, bool focus) {
    TextBoxResult result;
    if (ImGui::GetCurrentWindow()->SkipItems) return result;
    const std::string scope = ui_text(id);
    ImGui::PushID(scope.c_str());
    const ImGuiID box_id = ImGui::GetID("##editor");
    BoxState& st = state_of(box_id);
    // Kept while typed in even when the page scrolls the box out of sight.
    if (ImGui::GetActiveID() == box_id) ImGui::KeepAliveID(box_id);

    const Measure ms = measure(st, value, look);
    if (begin_frame(look, ms, st.scroll)) {
        TextScope box_scope(look.text, look.ink);
        ImGuiWindow* box = ImGui::GetCurrentWindow();
        const float old_scroll = box->Scroll.y;
        const ImVec2 origin = box->DC.CursorStartPos;
        const bool active = take_input(st, box_id, ms, look, focus, result);
        // The caller's text takes the same edits: a copy of the whole would cost a text of
        // megabytes its size at every keystroke.
        for (const TextEdit::Splice& sp : st.edit.take_splices()) value.replace(sp.at, sp.removed, sp.inserted);
        const bool caret_shown = follow_caret(st, box_id, ms, active);
        draw_contents(st.edit, value, look, ms, ImVec2(origin.x, origin.y + old_scroll - box->Scroll.y), active,
                      caret_shown);
    }
    ImGui::EndChild();
    const bool blank = base::trim_unicode(value).empty();
    record_item(ItemKind::TextField, scope, false, blank ? look.empty : std::string_view(value));
    ImGui::PopID();
    return result;
}

}  // namespace app::ui
