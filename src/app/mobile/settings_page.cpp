/*
 * Draws the phone settings tab top to bottom as headed sections, each a heading from
 * section_heading followed by controls and weak-coloured notes. Checkboxes are bound straight to
 * fields of the stored settings and push SaveSettings when toggled, except auto-query, which goes
 * through a copy and SetAutoQuery. The three value rows only open the editor: they set
 * `phone_prompt` from the current settings, and prompt_window draws and commits it. The remaining
 * buttons push export or share actions onto the frame's action list. The text helpers are pure,
 * and the row helpers are declared above settings_page but defined after it.
 */
#include "app/mobile/settings_page.h"

#include <imgui.h>

#include <cmath>

#include "app/state/phone_prompt.h"
#include "app/views/bottom_bar.h"
#include "app/widgets/widgets.h"
#include "zq_theme/apply.h"
#include "zq_theme/menus.h"

namespace mobile {

namespace {

namespace ui = app::ui;
namespace size = ui::size;
using zq_theme::ACCENT;
using zq_theme::WEAK_TEXT;
using Field = app::PhonePrompt::Field;

// Height of the wide buttons in the monthly-report and address-list sections.
constexpr float WIDE_BUTTON_HEIGHT = 42.0f;

void note(std::string_view text) { ui::wrapped(text, ui::sized(size::NOTE), WEAK_TEXT); }

// A checkbox on a setting: each toggle is saved.
void setting_checkbox(std::string_view text, bool& value, app::Actions& actions) {
    if (ui::checkbox(text, value)) actions.push_back(app::act::SaveSettings{});
}

// Lays out the three items as one centred row; the click is recorded inside the button's draw
// callback, so it is only known after centred_row has run.
bool value_row(std::string_view before, const std::string& value, std::string_view after) {
    bool clicked = false;
    // Both intervals may show the same text.
    const std::string scope(before);
    // The leading label ("每" or "👁 觀察組每") scopes the IDs, so two "5 分鐘" buttons stay distinct.
    ImGui::PushID(scope.c_str());
    const ui::RowItem items[] = {
        {ui::text_size(before), [&] { ui::label(before); }},
        {ui::button_size(value), [&] { clicked = ui::button(value); }},
        {ui::text_size(after), [&] { ui::label(after); }},
    };
    ui::centred_row(items);
    // The ID scope must be popped before returning, or later widgets on the page would get shifted
    // IDs.
    ImGui::PopID();
    return clicked;
}

// 8 points of space and a heading in the accent colour.
void section_heading(std::string_view text);

// One row each: a label, a button showing the value, a label. True when the value button was
// clicked (the page then opens the value's editor).
bool query_interval_row(std::uint32_t minutes);
bool watch_interval_row(std::uint32_t watch_minutes);
bool dust_threshold_row(double dust_twd);

// The theme picker; a new theme is applied to the toolkit and the window at once.
void theme_row(app::WindowHandle window);

}  // namespace

// For example, 15 gives "15 分鐘".
std::string minutes_text(std::uint32_t minutes) { return std::to_string(minutes) + " 分鐘"; }

// For example, 2.4 gives "NT$ 2" and 2.5 gives "NT$ 3".
std::string dust_text(double dust_twd) {
    // std::llround rounds halves away from zero.
    return "NT$ " + std::to_string(std::llround(dust_twd));
}

std::string address_count_text(std::size_t count) {
    return "目前 " + std::to_string(count) + " 個地址。電腦版「青嵐-數位資產地址巡檢器」可以匯入：";
}

void settings_page(app::App& app, app::Actions& actions) {
    store::Settings& s = app.records.settings;
    // Each call replaces any prompt already open with a new one built from the current settings
    // for that field.
    auto open_editor = [&](Field field) { app.view.phone_prompt = app::settings_prompt(s, field); };

    section_heading("自動查詢");
    // The checkbox edits a copy, so `auto_query` changes only through the SetAutoQuery action and
    // is never toggled in place.
    if (bool on = s.auto_query; ui::checkbox("自動查詢餘額", on)) actions.push_back(app::act::SetAutoQuery{on});
    if (query_interval_row(s.minutes)) open_editor(Field::QueryMinutes);
    if (watch_interval_row(s.watch_minutes)) open_editor(Field::WatchMinutes);
    note("觀察組＝別人的地址（鯨魚、遠古地址），不用查那麼勤；按「查詢」時一律一起查。");

    section_heading("粉塵警示");
    if (dust_threshold_row(s.dust_twd)) open_editor(Field::DustTwd);
    note("小額轉入常是「地址投毒」：轉帳時地址一律從自己的錢包收款頁複製，別從交易紀錄複製。");
    setting_checkbox("檢查可疑交易（仿冒地址、零元轉帳、假代幣）", s.scan, actions);
    note("每次查詢時順便讀最近的交易，會多花一點時間與流量。");
    note("地址卡片上按「🧊 設為冷錢包」：那個地址只要有錢轉出就最高等級警報。");

    section_heading("通知");
    setting_checkbox("餘額有變動時跳系統通知", s.notify, actions);
    note("關掉的話，變動照樣記在「紀錄」頁。");

    section_heading("顯示");
    setting_checkbox("顯示 0 餘額的幣", s.show_zero, actions);
    theme_row(app.window.window_handle);

    section_heading("每月結算");
    if (ui::wide_button("📊 分享每月結算 CSV", WIDE_BUTTON_HEIGHT)) actions.push_back(app::act::MonthlyCsv{});
    note("每個月月底各地址各幣的數量、台幣價值，以及當月轉入／轉出（Excel、Google 試算表可開）。");

    section_heading("地址清單給電腦版");
    // With no addresses, `any` is false and is passed to both sharing buttons.
    const bool any = !app.records.addresses.empty();
    ui::wrapped(address_count_text(app.records.addresses.size()), WEAK_TEXT);
    if (ui::wide_button("📤 分享地址清單檔", WIDE_BUTTON_HEIGHT, size::SECTION, any))
        actions.push_back(app::act::ExportAddressList{});
    note("用 LINE、Email 或雲端硬碟傳到電腦，電腦版按「從文字檔讀入」或把檔案拖進視窗。");
    if (ui::wide_button("🔳 顯示 QR 碼", WIDE_BUTTON_HEIGHT, size::SECTION, any)) actions.push_back(app::act::ShareToPhone{});
    note("電腦版匯入視窗按「✂ 截圖辨識」框住手機畫面上的 QR 碼（或拍照後「從圖片檔讀」），備註一起帶過去。");
    ui::space(14);
    note("🔒 這支 App 只拿「地址」去查公開的區塊鏈資料，用不到也不會要你的私鑰／助記詞。台幣價值依 BitoPro 公開報價。");
    ui::wrapped(app::PUBLISHER_LABEL, ui::sized(size::SMALL), WEAK_TEXT);
}

namespace {

void section_heading(std::string_view text) {
    ui::space(8);
    ui::label(text, ui::strong(size::TITLE), ACCENT);
}

bool query_interval_row(std::uint32_t minutes) { return value_row("每", minutes_text(minutes), "查一次"); }

bool watch_interval_row(std::uint32_t watch_minutes) {
    return value_row("👁 觀察組每", minutes_text(watch_minutes), "查一次");
}

bool dust_threshold_row(double dust_twd) { return value_row("收到少於", dust_text(dust_twd), "跳紅色警示"); }

void theme_row(app::WindowHandle window) {
    bool changed = false;
    zq_theme::theme_picker(changed);
    // theme_picker reports a change through its flag, and the new theme is then applied to the
    // current ImGui context and to the window, whose handle is cast to a GLFW window.
    if (changed) zq_theme::apply_theme(ImGui::GetCurrentContext(), static_cast<GLFWwindow*>(window));
}

}  // namespace

}  // namespace mobile
