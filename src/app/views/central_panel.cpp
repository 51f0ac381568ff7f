/*
 * Draws the desktop central panel: the welcome text only when there are neither addresses nor
 * groups, otherwise the group list inside a child region, given the latest events worked out
 * before the list draws.
 */
#include "app/views/central_panel.h"

#include <imgui.h>

#include "app/state/group_rows.h"
#include "app/state/launch_options.h"
#include "app/views/group_list.h"
#include "app/widgets/widgets.h"
#include "chains/chain.h"

namespace app {

namespace {

void welcome_screen() {
    ui::space(40);
    ui::centred_wrapped("還沒有地址", ui::sized(ui::size::LARGE), zq_theme::WEAK_TEXT);
    ui::space(6);
    ui::centred_wrapped("按左上角「＋ 匯入／新增地址」，貼上你的收款地址（BitoPro 冷錢包 App 的收款頁可以複製）",
                        {}, zq_theme::WEAK_TEXT);
    ui::centred_wrapped(chains::supported_coins_text(Layout::Desktop), {}, zq_theme::WEAK_TEXT);
}

}  // namespace

void central_panel(App& app, Actions& actions) {
    // Groups alone, even empty ones, are enough to show the list instead of the welcome text.
    if (app.records.addresses.empty() && app.records.groups.empty()) {
        welcome_screen();
        return;
    }
    const LatestEvents& latest = latest_events(app);
    ImGui::BeginChild("##group_list");
    group_list(app, actions, latest);
    ImGui::EndChild();
}

}  // namespace app
