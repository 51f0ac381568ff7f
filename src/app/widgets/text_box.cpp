#include "app/widgets/text_box.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/draw/ui_text.h"
#include "app/widgets/fields.h"
#include "base/utf8.h"

namespace app::ui {

namespace {

// Frames in which the field keeps asking for the keyboard focus until it has it: the toolkit
// may hand a requested focus over only in a later frame.
constexpr int FOCUS_FRAMES = 3;

int line_count(std::string_view text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The field, drawn in the box's look.
bool box_field(std::string& value, const TextBoxLook& look) {
    const FrameLook& f = look.frame;
    int colors = 0;
    auto color = [&](ImGuiCol slot, const Paint& paint) {
        if (paint.is_default()) return;
        ImGui::PushStyleColor(slot, paint.color());
        ++colors;
    };
    color(ImGuiCol_FrameBg, f.fill);
    color(ImGuiCol_FrameBgHovered, f.fill);
    color(ImGuiCol_FrameBgActive, f.fill);
    color(ImGuiCol_Border, f.stroke);
    color(ImGuiCol_TextDisabled, look.empty_ink);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, f.stroke_width);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, f.radius);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(f.margin.left, f.margin.top));
    bool changed = false;
    {
        TextScope scope(look.text, look.ink);
        const float line = std::max(ImGui::GetTextLineHeight(), 1.0f);
        const int least = std::max(1, static_cast<int>(std::ceil(look.min_height / line)));
        const int most = std::max(least, static_cast<int>(std::floor(look.max_field_height / line)));
        changed = text_area("##field", value, std::clamp(line_count(value), least, most), look.empty);
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(colors);
    return changed;
}

// The wrapped text in the frame; true when the frame was pressed.
bool box_block(const std::string& value, const TextBoxLook& look) {
    const bool blank = base::trim_unicode(value).empty();
    const bool clicked = clickable_card("##block", look.frame, [&] {
        // The content area is at least `min_height` high: an empty item of that height beside the text.
        const ImVec2 top = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(0, look.min_height));
        ImGui::SetCursorScreenPos(top);
        if (blank) wrapped(look.empty, look.text, look.empty_ink);
        else wrapped(value, look.text, look.ink);
    });
    // On the press, not the release: the field has the keyboard by the time the finger lifts.
    return clicked || ImGui::IsItemActivated();
}

}  // namespace

bool text_box(std::string_view id, std::string& value, const TextBoxLook& look, bool focus) {
    if (ImGui::GetCurrentWindowRead()->SkipItems) return false;
    const std::string scope = ui_text(id);
    ImGui::PushID(scope.c_str());
    const ImGuiID field_id = ImGui::GetID("##field");
    int* pending = ImGui::GetStateStorage()->GetIntRef(ImGui::GetID("##focus"), 0);
    if (focus) *pending = FOCUS_FRAMES;
    bool changed = false;
    if (*pending > 0 || ImGui::GetActiveID() == field_id) {
        if (*pending > 0 && ImGui::GetActiveID() != field_id) ImGui::SetKeyboardFocusHere();
        changed = box_field(value, look);
        if (ImGui::IsItemActive()) *pending = 0;
        else if (*pending > 0) --*pending;
    } else if (box_block(value, look)) {
        *pending = FOCUS_FRAMES;
    }
    ImGui::PopID();
    return changed;
}

}  // namespace app::ui
