#include "app/views/top_bar.h"

#include <imgui.h>

#include <cmath>
#include <vector>

#include "app/state/top_bar_model.h"
#include "app/views/alarm_cards.h"
#include "app/widgets/widgets.h"
#include "store/settings.h"

namespace app {

namespace {

using store::DUST_TWD_MAX;
using store::DUST_TWD_MIN;
using store::MINUTES_MAX;
using store::MINUTES_MIN;
constexpr float DRAG_SPEED = 1.0f;
// The share of the window's height the top area takes at most, alarm cards included.
constexpr float TOP_AREA_SHARE = 0.5f;

// Builds a row item by item: each measured, then drawn by the row.
class Row {
public:
    void add(ImVec2 size, std::function<void()> draw) { items_.push_back({size, std::move(draw)}); }
    void separator() { items_.push_back(ui::row_separator_item(ImGui::GetFrameHeight())); }
    void gap(float points) { items_.push_back(ui::row_gap(points)); }
    void label(std::string text, ui::TextStyle style = {}, ui::Paint ink = {}, std::string hover = {}) {
        ImVec2 size = ui::text_size(text, style);
        add(size, [text = std::move(text), style, ink, hover = std::move(hover)] {
            ui::label(text, style, ink);
            if (!hover.empty()) ui::hover_text(hover);
        });
    }
    // A setting's checkbox: a change is saved.
    void setting(const char* text, bool& value, Actions& actions, const char* hover = "") {
        add(ui::checkbox_size(text), [text, &value, &actions, hover] {
            if (ui::checkbox(text, value, hover)) actions.push_back(act::SaveSettings{});
        });
    }
    void auto_query(const char* text, bool on, Actions& actions) {
        add(ui::checkbox_size(text), [text, on, &actions] {
            bool value = on;
            if (ui::checkbox(text, value)) actions.push_back(act::SetAutoQuery{value});
        });
    }
    // A setting's number field: a change is saved (and answers an earlier refusal); a typed value
    // refused is said on the status line.
    template <class T>
    void number(const char* id, T& value, T min, T max, App& app, Actions& actions) {
        add(ui::drag_size(max), [id, &value, min, max, &app, &actions] {
            const ui::DragResult r = ui::drag_number(id, value, min, max, DRAG_SPEED);
            if (r) {
                actions.push_back(act::SaveSettings{});
                drop_refusal(app.view.status);
            }
            if (!r.refusal.empty()) app.view.status = make_refusal(r.refusal);
        });
    }
    void draw(bool wrap) { ui::centred_row(items_, wrap); }

private:
    std::vector<ui::RowItem> items_;
};

// The controls row, wrapping onto further lines when the window is narrow.
void toolbar_controls(Actions& actions, App& app) {
    store::Settings& s = app.records.settings;
    Row row;
    constexpr const char* IMPORT = "＋ 匯入／新增地址";
    row.add(ui::button_size(IMPORT, {.text = ui::strong()}), [&] {
        if (ui::accent_button(IMPORT)) actions.push_back(act::OpenImport{});
    });
    constexpr const char* NEW_GROUP = "＋ 新群組";
    row.add(ui::button_size(NEW_GROUP), [&] {
        if (ui::button(NEW_GROUP, {.hover = "例如：BitoPro 卡 A、卡 B、冷錢包 X；或建一個「觀察組」看鯨魚、遠古地址"}))
            actions.push_back(act::NewGroup{});
    });
    const QueryButton query = query_button(app, Layout::Desktop);
    const ui::ButtonLook query_look{.min_size = ui::widest_button_size(query.width_texts), .enabled = query.enabled};
    row.add(ui::button_size(query.text, query_look), [&] {
        if (ui::button(query.text, query_look)) actions.push_back(act::QueryNow{});
    });
    row.separator();
    row.auto_query("自動每", s.auto_query, actions);
    row.number("##minutes", s.minutes, MINUTES_MIN, MINUTES_MAX, app, actions);
    row.label("分鐘查一次");
    row.separator();
    row.label("粉塵門檻 NT$", {}, {}, "收到的錢換算台幣比這個少，就當成可疑粉塵（地址投毒）跳紅色警示");
    row.number("##dust", s.dust_twd, DUST_TWD_MIN, DUST_TWD_MAX, app, actions);
    row.separator();
    row.setting("顯示 0 餘額", s.show_zero, actions);
    row.separator();
    row.setting("右下角通知", s.notify, actions, "餘額有變動時在右下角跳通知、叮一聲；關掉的話變動照樣記在右邊的紀錄裡");
    row.setting("檢查可疑交易", s.scan, actions,
                "每次查詢時順便讀最近的交易，找仿冒地址、零元轉帳、假代幣（會多花一點時間）");
    row.setting("按 X 縮到系統列", s.tray, actions,
                "按右上角 X 不結束，收到右下角系統列繼續自動查詢。\n點系統列圖示打開；右鍵圖示選「結束」才真的關掉");
    if (has_watch_group(app)) {
        row.separator();
        row.label("👁 觀察組每", {}, {}, "觀察組（別人的地址）自動查詢的間隔；按「立即查詢」時一律一起查");
        row.number("##watch_minutes", s.watch_minutes, MINUTES_MIN, MINUTES_MAX, app, actions);
        row.label("分鐘");
    }
    row.draw(true);
}

// The total, the time of the last query and the note on prices.
void totals_row(const App& app) {
    const TotalsTexts t = totals_texts(app);
    Row row;
    row.label(t.caption, {}, zq_theme::WEAK_TEXT);
    row.label(t.total, ui::strong(ui::size::TOTAL), zq_theme::ACCENT);
    row.gap(10);
    row.label(t.query_line, {}, zq_theme::WEAK_TEXT);
    row.label(t.price_note, {}, t.note_slot);
    row.draw(true);
}

// The alarm cards take what the top area has left of about half the window: beyond that their
// lines scroll inside them (their titles and buttons always in view), so that the list, the
// right panel and the bottom bar keep their room. What each card takes was measured in the
// frame before.
void alarm_cards(App& app, Actions& actions) {
    const bool cold = app.records.settings.cold_alert, dust = app.records.settings.dust_alert;
    if (!cold && !dust) return;
    const float limit = std::floor(ImGui::GetMainViewport()->WorkSize.y * TOP_AREA_SHARE);
    const float left = limit - (ImGui::GetCursorScreenPos().y - ImGui::GetWindowPos().y);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID keys[2][2] = {{ImGui::GetID("##cold fixed"), ImGui::GetID("##cold lines")},
                                {ImGui::GetID("##suspicious fixed"), ImGui::GetID("##suspicious lines")}};
    std::vector<std::size_t> shown;
    if (cold) shown.push_back(0);
    if (dust) shown.push_back(1);
    float room = left;
    std::vector<float> wants;
    for (std::size_t card : shown) {
        room -= storage->GetFloat(keys[card][0], 0.0f);
        wants.push_back(storage->GetFloat(keys[card][1], left));
    }
    const std::vector<float> heights = ui::shared_heights(room, wants, ImGui::GetTextLineHeightWithSpacing());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::size_t card = shown[i];
        const CardHeights took = card == 0 ? cold_outflow_card(app, actions, heights[i])
                                           : suspicious_tx_card(app, actions, Layout::Desktop, heights[i]);
        storage->SetFloat(keys[card][0], took.fixed);
        storage->SetFloat(keys[card][1], took.lines);
    }
}

}  // namespace

void top_bar(App& app, Actions& actions) {
    ui::space(8);
    toolbar_controls(actions, app);
    ui::space(4);
    totals_row(app);
    // The status line keeps its room while it is away: the list below stays where the pointer is.
    if (app.view.status) ui::kept_line(app.view.status->text, {}, ui::Paint::slot(app.view.status->slot));
    else ui::kept_line({});
    ui::space(6);
    alarm_cards(app, actions);
}

}  // namespace app
