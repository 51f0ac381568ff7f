#include "app/widgets/fields.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
#include "app/state/typed_number.h"
#include "app/widgets/text_edit.h"
#include "app/widgets/item_log.h"

namespace app::ui {

namespace {

// printf format of a drag field: the prefix (its "%" doubled), then the number.
std::string number_format(const DragLook& look, bool integer) {
    std::string f;
    for (char c : ui_text(look.prefix)) {
        f += c;
        if (c == '%') f += '%';
    }
    f += integer ? "%lld" : "%." + std::to_string(std::max(look.decimals, 0)) + "f";
    return f;
}

// The drag field being typed into: one at a time, as typing takes the keyboard. UI thread only.
struct TypedDrag {
    ImGuiContext* context = nullptr;
    ImGuiID id = 0;
    std::string text;
    int started = 0, last_drawn = 0;  // frames
    bool taken = false;               // the field has had the keyboard
};
TypedDrag typed_drag;

bool typing_into(ImGuiID id) {
    const TypedDrag& t = typed_drag;
    // A field that was not drawn in the previous frame (gone, or another window's) is not typed into.
    return t.id == id && t.context == ImGui::GetCurrentContext() && t.last_drawn >= ImGui::GetFrameCount() - 1;
}

// The typed form of a whole-number drag field: a text field in its place, free of any filter, so
// that what is typed is read whole when the typing ends and refused unless it is a whole number
// within the range. The new value, if any.
std::optional<double> typed_number(std::string_view id, float width, double value, WholeRange range,
                                   std::string& refusal) {
    TypedDrag& t = typed_drag;
    t.last_drawn = ImGui::GetFrameCount();
    const std::string field = std::string(id) + "#typed";
    const TextFieldResult r = text_field(field, t.text, {.width = width, .focus_on_open = true});
    t.taken = t.taken || ImGui::IsItemActive();
    // Asked for the keyboard and never given it: back to the drag.
    if (!r.committed && !(t.taken || ImGui::GetFrameCount() - t.started <= 3)) t.id = 0;
    if (!r.committed) return std::nullopt;
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (auto why = !escape ? whole_number_refusal(t.text, range) : std::nullopt) {
        // The field stays with what was typed, as the editors do, and after Enter keeps the
        // keyboard: what is typed next mends it.
        refusal = std::move(*why);
        if (r.entered || enter_pressed()) focus_again(field);
        return std::nullopt;
    }
    t.id = 0;
    if (escape) return std::nullopt;
    const double typed = *whole_number(t.text);
    if (typed == value) return std::nullopt;
    return typed;
}

// A drag field on [min, max] (as doubles, exact for every value here). A whole-number field
// takes typed text through typed_number rather than the toolkit's own, which drops letters as
// they are typed and reads "12.5" as 12, or puts 3 up to 5, without a word.
DragResult drag_scalar(std::string_view id, ImGuiDataType type, void* value, double current, double min, double max,
                       float speed, const DragLook& look, std::optional<double>& typed) {
    need_glyphs(look.prefix);
    std::string label = ui_text(id);
    const bool whole = type == ImGuiDataType_S64 || look.decimals <= 0;
    const float width = look.width > 0 ? look.width : drag_size(max, look).x;
    const ImGuiID gid = ImGui::GetID(label.c_str());
    DragResult result;
    if (whole && typing_into(gid)) {
        typed = typed_number(id, width, current, {min, max}, result.refusal);
        result.changed = typed.has_value();
        return result;
    }
    std::string format = number_format(look, type == ImGuiDataType_S64);
    ImGui::SetNextItemWidth(width);
    ImGuiSliderFlags flags = ImGuiSliderFlags_AlwaysClamp;
    if (whole) flags |= ImGuiSliderFlags_NoInput;
    const std::int64_t lo64 = static_cast<std::int64_t>(min), hi64 = static_cast<std::int64_t>(max);
    const void* lo = type == ImGuiDataType_S64 ? static_cast<const void*>(&lo64) : &min;
    const void* hi = type == ImGuiDataType_S64 ? static_cast<const void*>(&hi64) : &max;
    result.changed = ImGui::DragScalar(label.c_str(), type, value, speed, lo, hi, format.c_str(), flags);
    record_item(ItemKind::Drag, id);
    const ImGuiIO& io = ImGui::GetIO();
    if (whole && ImGui::IsItemHovered() &&
        (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) || (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && io.KeyCtrl))) {
        const int frame = ImGui::GetFrameCount();
        typed_drag = TypedDrag{ImGui::GetCurrentContext(), gid, whole_number_text(current), frame, frame, false};
    }
    return result;
}

int grow_buffer(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* bytes = static_cast<std::vector<char>*>(data->UserData);
        bytes->resize(static_cast<std::size_t>(data->BufSize));
        data->Buf = bytes->data();
    }
    return 0;
}

// The toolkit's field steps over one code point at a time, where the user sees one character in
// a flag, a keycap or joined emoji (one Backspace would leave half a flag). Before it takes this
// frame's Backspace, Delete, Left or Right, its selection (or caret) is set so that its one step
// covers the whole character, as the multi-line box's steps do (character_end).
void whole_character_keys(ImGuiID id) {
    ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    const ImGuiIO& io = ImGui::GetIO();
    if (!state || ImGui::GetActiveID() != id || io.KeyCtrl || io.KeyAlt || io.KeySuper) return;
    auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); };
    const bool back = pressed(ImGuiKey_Backspace), forward = pressed(ImGuiKey_Delete);
    const bool left = pressed(ImGuiKey_LeftArrow), right = pressed(ImGuiKey_RightArrow);
    if (!(back || forward || left || right) || int(back) + int(forward) + int(left) + int(right) > 1) return;
    ImStb::STB_TexteditState& stb = state->Stb;
    const bool selection = stb.select_start != stb.select_end;
    if ((back || forward) && selection) return;
    // The field's code points as the program's, and where each starts in their UTF-8.
    const std::vector<char32_t> emoji = mapped_emoji();
    std::string text;
    std::vector<std::size_t> at;  // byte offset of each code point, and of the end
    for (int i = 0; i < state->CurLenW; ++i) {
        char32_t cp = state->TextW[i];
        if (cp >= EMOJI_PUA_BASE && cp - EMOJI_PUA_BASE < emoji.size()) cp = emoji[cp - EMOJI_PUA_BASE];
        at.push_back(text.size());
        utf8_append(text, cp);
    }
    at.push_back(text.size());
    auto index_of = [&](std::size_t byte) {
        return static_cast<int>(std::lower_bound(at.begin(), at.end(), byte) - at.begin());
    };
    // The characters around the caret: the one ending at it and the one starting at it.
    const int caret = std::clamp(stb.cursor, 0, state->CurLenW);
    int before = 0, after = state->CurLenW;
    for (std::size_t pos = 0; pos < text.size();) {
        const int start = index_of(pos);
        pos = character_end(text, pos);
        const int end = index_of(pos);
        if (end <= caret) before = start;
        if (start >= caret) {
            after = end;
            break;
        }
        if (end > caret) {  // the caret stands inside a character: leave the toolkit alone
            return;
        }
    }
    if ((back || left) && caret - before > 1) {
        if (back) {
            stb.select_start = before;
            stb.select_end = caret;
        } else if (io.KeyShift) {
            if (!selection) stb.select_start = caret;
            stb.select_end = stb.cursor = before + 1;
        } else if (!selection) {
            stb.cursor = before + 1;
        }
    } else if ((forward || right) && after - caret > 1) {
        if (forward) {
            stb.select_start = caret;
            stb.select_end = after;
        } else if (io.KeyShift) {
            if (!selection) stb.select_start = caret;
            stb.select_end = stb.cursor = after - 1;
        } else if (!selection) {
            stb.cursor = after - 1;
        }
    }
}

// The toolkit drops the line breaks and tabs it pastes into a one-line field and runs the words
// together ("line oneline two", "ColdWallet"), and keeps a DEL, which is then saved and drawn as
// a mark. While a one-line field is drawn, what it pastes has each line break (LF, CRLF or CR)
// and each tab as one space instead, as one-line fields do elsewhere, and no DEL.
std::string one_line_paste(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\x7f') continue;
        out += text[i] == '\r' || text[i] == '\n' || text[i] == '\t' ? ' ' : text[i];
    }
    return out;
}

const char* (*toolkit_clipboard)(void*) = nullptr;

const char* one_line_clipboard(void* user) {
    static std::string pasted;
    const char* raw = toolkit_clipboard ? toolkit_clipboard(user) : nullptr;
    if (!raw) return nullptr;
    pasted = one_line_paste(raw);
    return pasted.c_str();
}

// Edits `value` in the toolkit's text field; true when the text changed.
bool edit_text(std::string_view id, std::string_view hint, std::string& value) {
    // The text the field opens with is drawn too: its characters need glyphs before the first
    // frame, not only once they are typed.
    need_glyphs(hint);
    need_glyphs(value);
    std::string label = ui_text(id), shown_hint = ui_text(hint);
    std::string shown = ui_text(value);
    std::vector<char> bytes(shown.begin(), shown.end());
    bytes.push_back('\0');
    whole_character_keys(ImGui::GetID(label.c_str()));
    ImGuiIO& io = ImGui::GetIO();
    toolkit_clipboard = io.GetClipboardTextFn;
    io.GetClipboardTextFn = one_line_clipboard;
    bool changed = ImGui::InputTextEx(label.c_str(), hint.empty() ? nullptr : shown_hint.c_str(), bytes.data(),
                                      static_cast<int>(bytes.size()), ImVec2(0, 0),
                                      ImGuiInputTextFlags_CallbackResize, grow_buffer, &bytes);
    io.GetClipboardTextFn = toolkit_clipboard;
    if (changed) {
        value = from_ui_text(bytes.data());
        need_glyphs(value);
    }
    return changed;
}

}  // namespace

DragResult drag_number(std::string_view id, std::uint32_t& value, std::uint32_t min, std::uint32_t max, float speed,
                       const DragLook& look) {
    // Dragged as a signed number, so that nothing wraps round below zero.
    std::int64_t v = value;
    DragLook whole = look;
    whole.decimals = 0;
    std::optional<double> typed;
    DragResult r = drag_scalar(id, ImGuiDataType_S64, &v, value, min, max, speed, whole, typed);
    if (typed) v = static_cast<std::int64_t>(*typed);
    if (r.changed) value = static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, min, max));
    return r;
}

DragResult drag_number(std::string_view id, double& value, double min, double max, float speed, const DragLook& look) {
    double v = value;
    std::optional<double> typed;
    DragResult r = drag_scalar(id, ImGuiDataType_Double, &v, value, min, max, speed, look, typed);
    if (typed) v = *typed;
    // A whole-number field shows and keeps whole numbers.
    if (r.changed) value = std::clamp(look.decimals <= 0 ? std::round(v) : v, min, max);
    return r;
}

ImVec2 drag_size(double max, const DragLook& look) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.*f", std::max(look.decimals, 0), max);
    std::string shown = ui_text(look.prefix) + digits;
    float pad = ImGui::GetStyle().FramePadding.x;
    return ImVec2(ImGui::CalcTextSize(shown.c_str()).x + 2 * pad, ImGui::GetFrameHeight());
}

bool enter_pressed() {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

bool shown_anew(std::string_view id) {
    // The toolkit's memory says whether it was drawn in the previous frame.
    std::string key = ui_text(id) + "#shown";
    int* last = ImGui::GetStateStorage()->GetIntRef(ImGui::GetID(key.c_str()), -2);
    const bool anew = *last != ImGui::GetFrameCount() - 1;
    *last = ImGui::GetFrameCount();
    return anew;
}

void focus_when_opened(std::string_view id) {
    if (shown_anew(id)) {
        // The toolkit keeps the caret and selection of the field last edited under this id and
        // would open on them (the caret where an earlier editor of the same kind was left, what
        // is typed landing in the middle). Forgotten, the field opens as every editor does: its
        // whole text selected, so typing replaces it.
        const std::string label = ui_text(id);
        const ImGuiID field = ImGui::GetID(label.c_str());
        if (ImGuiInputTextState* kept = ImGui::GetInputTextState(field); kept && ImGui::GetActiveID() != field)
            kept->ID = 0;
        ImGui::SetKeyboardFocusHere();
    }
}

namespace {

// The frame in which a field last asked for the keyboard back without having it yet. UI thread only.
struct KeyboardAsked {
    ImGuiContext* context = nullptr;
    int frame = -1;
} keyboard_asked;

void ask_keyboard_back() { keyboard_asked = {ImGui::GetCurrentContext(), ImGui::GetFrameCount()}; }

}  // namespace

void focus_again(std::string_view id) {
    const std::string key = ui_text(id) + "#again";
    ImGui::GetStateStorage()->SetBool(ImGui::GetID(key.c_str()), true);
    ask_keyboard_back();
}

bool keyboard_on_its_way() {
    return keyboard_asked.context == ImGui::GetCurrentContext() && keyboard_asked.frame == ImGui::GetFrameCount();
}

TextFieldResult text_field(std::string_view id, std::string& value, const TextFieldLook& look) {
    if (look.focus_on_open) focus_when_opened(id);
    const std::string again = ui_text(id) + "#again";
    const ImGuiID again_id = ImGui::GetID(again.c_str());
    const bool wanted = ImGui::GetStateStorage()->GetBool(again_id, false);
    if (wanted) ImGui::SetKeyboardFocusHere();
    if (look.width > 0) ImGui::SetNextItemWidth(look.width);
    TextFieldResult result;
    result.edited = edit_text(id, look.hint, value);
    // Asked again until the field has the keyboard: a held Enter that the toolkit repeats in the
    // frame the field takes it back leaves it at once, and unheard.
    if (wanted && ImGui::IsItemActive()) ImGui::GetStateStorage()->SetBool(again_id, false);
    else if (wanted) ask_keyboard_back();
    result.committed = ImGui::IsItemDeactivated();
    // A held Enter that the toolkit repeats ends the editing as its first press does, in any
    // later frame too: the commit that follows must hear it, or a refused text would stay in an
    // editor that no longer has the keyboard, and what is typed next would go nowhere.
    const auto enter = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); };
    result.entered = result.committed && (enter(ImGuiKey_Enter) || enter(ImGuiKey_KeyPadEnter));
    record_item(ItemKind::TextField, id, false, look.hint);
    return result;
}

}  // namespace app::ui
