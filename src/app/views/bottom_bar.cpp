#include "app/views/bottom_bar.h"

#include <imgui.h>

#include <algorithm>

#include "app/widgets/widgets.h"
#include "zq_theme/apply.h"
#include "zq_theme/menus.h"

namespace app {

namespace {

// A small button of the bar that queues `action` when clicked.
ui::RowItem tool(const char* text, const char* hover, UiAction action, Actions& actions) {
    const ui::ButtonLook look{.small = true, .hover = hover};
    return {ui::button_size(text, look), [text, look, action, &actions] {
                if (ui::button(text, look)) actions.push_back(action);
            }};
}

// The bar's content; a theme chosen in its menu is applied at once to the toolkit (the current
// context) and to the window's title bar.
void tools_bar(Actions& actions, WindowHandle window);

}  // namespace

void bottom_bar(Actions& actions, WindowHandle window) { tools_bar(actions, window); }

namespace {

void tools_bar(Actions& actions, WindowHandle window) {
    constexpr const char* PRIVACY = "🔒 只拿「地址」去查公開的區塊鏈資料，用不到私鑰／助記詞";
    bool changed = false;
    const ui::RowItem right[] = {
        {ui::text_size(PUBLISHER_LABEL), [] { ui::label(PUBLISHER_LABEL, zq_theme::WEAK_TEXT); }},
        {ui::button_size("顏色"), [&] { zq_theme::theme_menu_button(changed); }},
    };
    // The left-hand items stand centred on the same line as the taller menu button.
    const float row_height = std::max(right[0].size.y, right[1].size.y);
    const ui::RowItem left[] = {
        {ui::text_size(PRIVACY), [&] { ui::label(PRIVACY, zq_theme::WEAK_TEXT); }},
        tool("匯出地址清單…", "", act::ExportAddressList{}, actions),
        tool("📱 用 QR 碼傳到手機", "顯示地址清單的 QR 碼，手機版掃一下就匯入（含備註）", act::ShareToPhone{}, actions),
        tool("📊 每月結算 CSV", "每個月月底各地址各幣的數量、台幣價值，以及當月轉入／轉出（Excel 可開）",
             act::MonthlyCsv{}, actions),
        {ImVec2(0, row_height), [] {}},
    };
    ui::centred_row(left, false);
    ui::right_to_left(right);
    if (changed) zq_theme::apply_theme(ImGui::GetCurrentContext(), static_cast<GLFWwindow*>(window));
}

}  // namespace

}  // namespace app
