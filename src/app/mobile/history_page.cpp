/*
 * Draws the phone history tab from top to bottom: a quotes section that opens and closes, the
 * total-value chart at CHART_HEIGHT, then the change log.
 */
#include "app/mobile/history_page.h"

#include "app/views/change_log.h"
#include "app/views/quotes_panel.h"
#include "app/views/value_chart.h"
#include "app/widgets/widgets.h"

namespace mobile {

namespace ui = app::ui;

namespace {

constexpr float CHART_HEIGHT = 120.0f;

// The content of the quotes section: the quotes panel in its phone form.
void quotes_section(app::App& app) { app::quotes_panel(app); }

}  // namespace

void history_page(app::App& app, app::Actions& actions) {
    if (ui::collapsing_header("行情（對 USDT、台幣、ETH／BTC）", ui::strong(), zq_theme::ACCENT)) quotes_section(app);
    ui::space(4);
    app::total_trend_chart(app, CHART_HEIGHT);
    ui::space(6);
    ui::label("變動紀錄", ui::strong(ui::size::EMPHASIS), zq_theme::ACCENT);
    ui::wrapped("跟上次查到的餘額比；紅色＝可疑。點一筆看明細", ui::sized(ui::size::NOTE), zq_theme::WEAK_TEXT);
    ui::space(4);
    // A change-log row tapped this frame comes back as its index and is queued as
    // OpenChangeDetails, not opened here.
    if (auto index = app::change_log_list(app)) actions.push_back(app::act::OpenChangeDetails{*index});
}

}  // namespace mobile
