#include "app/mobile/top_bar.h"

#include <imgui.h>

#include <vector>

#include "app/state/top_bar_model.h"
#include "app/widgets/widgets.h"

namespace mobile {

namespace ui = app::ui;

namespace {

// The first line: caption and total on the left, "＋" and the query button at the right end.
void totals_row(const app::TotalsTexts& t, app::App& app, app::Actions& actions) {
    // Caption, total and last-query line are the desktop's.
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    ui::label(t.caption, ui::sized(ui::size::SMALL), zq_theme::WEAK_TEXT);
    ui::label(t.total, ui::strong(ui::size::LARGE), zq_theme::ACCENT);
    ImGui::PopStyleVar();
    ImGui::EndGroup();

    std::vector<ui::RowItem> right;
    if (!app.import_box.import_open) {
        const ui::ButtonLook plus{.text = ui::sized(ui::size::HEADER), .ink = zq_theme::ON_ACCENT,
                                  .fill = zq_theme::ACCENT, .hover = "匯入／新增地址"};
        right.push_back({ui::button_size("＋", plus), [&actions, plus] {
                             if (ui::button("＋", plus)) actions.push_back(app::act::OpenImport{});
                         }});
    }
    const app::QueryButton query = app::query_button(app, app::Layout::Phone);
    const ui::ButtonLook query_look{.min_size = ui::widest_button_size(query.width_texts), .enabled = query.enabled};
    right.push_back({ui::button_size(query.text, query_look), [&actions, query, query_look] {
                         if (ui::button(query.text, query_look)) actions.push_back(app::act::QueryNow{});
                     }});
    ui::right_to_left(right);
}

}  // namespace

void top_bar(app::App& app, app::Actions& actions) {
    const app::TotalsTexts t = app::totals_texts(app);
    totals_row(t, app, actions);
    if (!t.query_line.empty()) ui::wrapped(t.query_line, ui::sized(ui::size::SMALL), zq_theme::WEAK_TEXT);
    if (!t.price_error.empty()) ui::wrapped(t.price_error, ui::sized(ui::size::SMALL), zq_theme::WARNING);
    // The status line keeps its room while it is away: the list below stays where the finger is.
    if (app.view.status) ui::kept_line(app.view.status->text, ui::sized(ui::size::HINT), ui::Paint::slot(app.view.status->slot));
    else ui::kept_line({}, ui::sized(ui::size::HINT));
}

}  // namespace mobile
