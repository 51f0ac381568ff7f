#include "app/views/right_panel.h"

#include <imgui.h>

#include "app/views/change_log.h"
#include "app/views/quotes_panel.h"
#include "app/views/value_chart.h"
#include "app/widgets/widgets.h"

namespace app {

namespace {

void right_panel_body(App& app, Actions& actions) {
    ui::space(8);
    quotes_panel(app);
    ui::space(6);
    total_trend_chart(app, 130);
    ui::space(6);
    ui::label("變動紀錄", ui::strong(ui::size::EMPHASIS), zq_theme::ACCENT);
    ui::wrapped("跟上次查到的餘額比；紅色＝可疑。點一筆看明細", ui::sized(ui::size::NOTE), zq_theme::WEAK_TEXT);
    ui::space(4);
    if (auto index = change_log_list(app)) actions.push_back(act::OpenChangeDetails{*index});
}

}  // namespace

void right_panel(App& app, Actions& actions) {
    // The panel scrolls as a whole when the quotes and the chart leave the change log too little.
    if (ImGui::BeginChild("##right_panel_body")) right_panel_body(app, actions);
    ImGui::EndChild();
}

}  // namespace app
