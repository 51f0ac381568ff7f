#include "app/widgets/collapsing.h"

#include <string>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
#include "app/widgets/item_log.h"

namespace app::ui {

bool collapsing_header(std::string_view title, TextStyle style, Paint ink, bool open_at_first) {
    const std::string shown = ui_text(title);
    bool open = false;
    {
        // The sunken fill in every state: the titles are in the accent colour, which reads on it
        // at 4.5 : 1 or better in every palette (the toolkit's selection fill gives 2.2 : 1 in
        // the dark one).
        const ImVec4 fill = Paint(zq_theme::SUNKEN_BG).color();
        for (ImGuiCol slot : {ImGuiCol_Header, ImGuiCol_HeaderHovered, ImGuiCol_HeaderActive})
            ImGui::PushStyleColor(slot, fill);
        TextScope scope(style, ink);
        need_glyphs(title);
        open = ImGui::CollapsingHeader(shown.c_str(), open_at_first ? ImGuiTreeNodeFlags_DefaultOpen : 0);
    }
    ImGui::PopStyleColor(3);
    record_item(ItemKind::Selectable, title, open);
    return open;
}

}  // namespace app::ui
