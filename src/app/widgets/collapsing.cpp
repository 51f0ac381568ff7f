#include "app/widgets/collapsing.h"

#include <string>

#include "app/shell/fonts.h"
#include "app/shell/ui_text.h"
#include "app/widgets/item_log.h"

namespace app::ui {

bool collapsing_header(std::string_view title, TextStyle style, Paint ink, bool open_at_first) {
    const std::string shown = ui_text(title);
    bool open = false;
    {
        TextScope scope(style, ink);
        need_glyphs(title);
        open = ImGui::CollapsingHeader(shown.c_str(), open_at_first ? ImGuiTreeNodeFlags_DefaultOpen : 0);
    }
    record_item(ItemKind::Selectable, title, open);
    return open;
}

}  // namespace app::ui
