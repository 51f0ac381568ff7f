#include "app/widgets/number_field.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/draw/ui_text.h"
#include "app/widgets/fields.h"
#include "app/widgets/item_log.h"

namespace app::ui {

NumberFieldResult number_field(std::string_view id, double& value, double min, double max,
                               const NumberFieldLook& look) {
    if (look.focus_on_open) focus_when_opened(id);
    const std::string label = ui_text(id);
    const std::string format = "%." + std::to_string(std::max(look.decimals, 0)) + "f";
    ImGui::SetNextItemWidth(look.width > 0 ? look.width : -FLT_MIN);
    NumberFieldResult result;
    double typed = value;
    if (ImGui::InputDouble(label.c_str(), &typed, 0.0, 0.0, format.c_str(), ImGuiInputTextFlags_CharsScientific)) {
        // The text being typed stays as typed (a minutes field must take "1" on the way to
        // "15"); the value behind it is always within range.
        if (std::isnan(typed)) typed = min;
        if (look.decimals <= 0) typed = std::round(typed);
        value = std::clamp(typed, min, max);
        result.edited = true;
    }
    result.committed = ImGui::IsItemDeactivated();
    result.entered = result.committed && enter_pressed();
    record_item(ItemKind::TextField, id);
    return result;
}

}  // namespace app::ui
