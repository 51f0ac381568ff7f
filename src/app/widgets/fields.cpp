#include "app/widgets/fields.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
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

bool drag_scalar(std::string_view id, ImGuiDataType type, void* value, const void* min, const void* max, float speed,
                 const DragLook& look, double widest) {
    need_glyphs(look.prefix);
    std::string label = ui_text(id);
    std::string format = number_format(look, type == ImGuiDataType_S64);
    ImGui::SetNextItemWidth(look.width > 0 ? look.width : drag_size(widest, look).x);
    bool changed = ImGui::DragScalar(label.c_str(), type, value, speed, min, max, format.c_str(),
                                     ImGuiSliderFlags_AlwaysClamp);
    record_item(ItemKind::Drag, id);
    return changed;
}

int grow_buffer(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* bytes = static_cast<std::vector<char>*>(data->UserData);
        bytes->resize(static_cast<std::size_t>(data->BufSize));
        data->Buf = bytes->data();
    }
    return 0;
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
    bool changed = ImGui::InputTextEx(label.c_str(), hint.empty() ? nullptr : shown_hint.c_str(), bytes.data(),
                                      static_cast<int>(bytes.size()), ImVec2(0, 0),
                                      ImGuiInputTextFlags_CallbackResize, grow_buffer, &bytes);
    if (changed) {
        value = from_ui_text(bytes.data());
        need_glyphs(value);
    }
    return changed;
}

}  // namespace

bool drag_number(std::string_view id, std::uint32_t& value, std::uint32_t min, std::uint32_t max, float speed,
                 const DragLook& look) {
    // Edited as a signed number, so that a typed "-5" is clamped to the minimum instead of
    // wrapping round to a huge unsigned value.
    std::int64_t v = value, lo = min, hi = max;
    DragLook whole = look;
    whole.decimals = 0;
    bool changed = drag_scalar(id, ImGuiDataType_S64, &v, &lo, &hi, speed, whole, static_cast<double>(max));
    if (changed) value = static_cast<std::uint32_t>(std::clamp(v, lo, hi));
    return changed;
}

bool drag_number(std::string_view id, double& value, double min, double max, float speed, const DragLook& look) {
    bool changed = drag_scalar(id, ImGuiDataType_Double, &value, &min, &max, speed, look, max);
    // A whole-number field shows and keeps whole numbers.
    if (changed) value = std::clamp(look.decimals <= 0 ? std::round(value) : value, min, max);
    return changed;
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

void focus_when_opened(std::string_view id) {
    // The toolkit's memory says whether the field was drawn in the previous frame.
    std::string key = ui_text(id) + "#shown";
    int* last = ImGui::GetStateStorage()->GetIntRef(ImGui::GetID(key.c_str()), -2);
    if (*last != ImGui::GetFrameCount() - 1) ImGui::SetKeyboardFocusHere();
    *last = ImGui::GetFrameCount();
}

void focus_again(std::string_view id) {
    const std::string key = ui_text(id) + "#again";
    ImGui::GetStateStorage()->SetBool(ImGui::GetID(key.c_str()), true);
}

TextFieldResult text_field(std::string_view id, std::string& value, const TextFieldLook& look) {
    if (look.focus_on_open) focus_when_opened(id);
    const std::string again = ui_text(id) + "#again";
    if (bool* wanted = ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID(again.c_str()), false); *wanted) {
        *wanted = false;
        ImGui::SetKeyboardFocusHere();
    }
    if (look.width > 0) ImGui::SetNextItemWidth(look.width);
    TextFieldResult result;
    result.edited = edit_text(id, look.hint, value);
    result.committed = ImGui::IsItemDeactivated();
    result.entered = result.committed && enter_pressed();
    record_item(ItemKind::TextField, id, false, look.hint);
    return result;
}

}  // namespace app::ui
