/*
 * Draws the phone top bar. The first row has the caption and total on the left, with the "＋" and
 * query buttons at the right. Below it come the last-query line, the price error and the status
 * line. Buttons only push actions; OpenImport and QueryNow are carried out elsewhere.
 */
#include "mobile/top_bar.h"

#include <imgui.h>

#include <vector>

#include "app/state/app_query.h"
#include "app/widgets/widgets.h"

namespace mobile {

namespace ui = app::ui;

// While a run is in flight, the button shows progress such as "3/10" and is disabled. Otherwise it
// reads "🔄 查詢" and is enabled only when there are addresses.
app::QueryButton query_button(const app::App& app) {
    if (app::run_in_flight(app))
        return {std::to_string(app.progress_done) + "/" + std::to_string(app.progress_total), false};
    return {"🔄 查詢", !app.addresses.empty()};
}

std::optional<std::string> price_error_line(const app::App& app) {
    // No line while bitopro_error is empty.
    if (!app.bitopro_error) return std::nullopt;
    return "報價讀不到：" + *app.bitopro_error;
}

void totals_row(app::App& app, app::Actions& actions) {
    // Caption, total and last-query line are the desktop's.
    const app::TotalsTexts t = app::totals_texts(app);
    ImGui::BeginGroup();
    // Zero vertical spacing keeps the caption and the total tightly stacked. It is popped before
    // the group ends.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    ui::label(t.caption, ui::sized(ui::size::SMALL), zq_theme::WEAK_TEXT);
    ui::label(t.total, ui::strong(ui::size::LARGE), zq_theme::ACCENT);
    ImGui::PopStyleVar();
    ImGui::EndGroup();

    std::vector<ui::RowItem> right;
    // The "＋" is hidden while the import screen is already open.
    if (!app.import_open) {
        const ui::ButtonLook plus{.text = ui::sized(ui::size::HEADER), .ink = zq_theme::ON_ACCENT,
                                  .fill = zq_theme::ACCENT, .hover = "匯入／新增地址"};
        right.push_back({ui::button_size("＋", plus), [&actions, plus] {
                             if (ui::button("＋", plus)) actions.push_back(app::act::OpenImport{});
                         }});
    }
    const app::QueryButton query = mobile::query_button(app);
    // The button's text and enabled state are captured by value for the deferred callback.
    right.push_back({ui::button_size(query.text), [&actions, query] {
                         if (ui::button(query.text, {.enabled = query.enabled}))
                             actions.push_back(app::act::QueryNow{});
                     }});
    ui::right_to_left(right);
}

void top_bar(app::App& app, app::Actions& actions) {
    totals_row(app, actions);
    const app::TotalsTexts t = app::totals_texts(app);
    if (!t.query_line.empty()) ui::wrapped(t.query_line, ui::sized(ui::size::SMALL), zq_theme::WEAK_TEXT);
    if (auto error = price_error_line(app)) ui::wrapped(*error, ui::sized(ui::size::SMALL), zq_theme::WARNING);
    if (app.status) ui::wrapped(app.status->text, ui::sized(ui::size::HINT), ui::Paint::slot(app.status->slot));
}

}  // namespace mobile
