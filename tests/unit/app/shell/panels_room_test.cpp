// The panels of a whole frame with a full data folder (34 addresses, seven groups, the longest
// group name and notes, both alarms, prices for 15 held coins) at the smallest and default size
// of each layout and at every right-panel width: nothing is drawn over anything else or past its
// frame, the change log always has room for rows, and no price in the quotes table is cut.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/fonts.h"
#include "app/shell/frame.h"
#include "app/state/card_model.h"
#include "app/state/group_rows.h"
#include "app/state/launch_options.h"
#include "app/state/user_actions.h"
#include "app/views/change_log.h"
#include "base/utf8.h"
#include "chains/chain.h"
#include "store/addresses.h"
#include "store/data_dir.h"
#include "store/events.h"
#include "store/settings.h"
#include "store/snapshot.h"
#include "support/draw_picture.h"
#include "support/view_harness.h"
#include "zq_theme/apply.h"
#include "zq_theme/menus.h"
#include "zq_theme/palette.h"

namespace fs = std::filesystem;
using app::ui::DrawnItem;
using app::ui::ItemKind;

namespace {

const fs::path BUSY_DATA = fs::path(AMBERVANE_SOURCE_DIR) / "tests/window/busy_data";

// The records of the full data folder, with the prices a query would have brought.
std::unique_ptr<app::App> busy_app() {
    // The folder is only read. The data folder is set once a process: when another test of the
    // process has set its own, the records are copied there.
    store::set_data_dir(BUSY_DATA);
    if (store::data_dir() != BUSY_DATA) {
        fs::create_directories(store::data_dir());
        for (const fs::directory_entry& f : fs::directory_iterator(BUSY_DATA))
            fs::copy_file(f.path(), store::data_dir() / f.path().filename(), fs::copy_options::overwrite_existing);
    }
    auto a = std::make_unique<app::App>();
    a->records.addresses = store::load_addresses();
    a->records.groups = store::load_groups();
    a->records.events = store::load_events();
    a->records.settings = store::load_settings();
    a->records.snapshot = store::load_snapshot();
    a->market.bitopro_prices = {{"usdt_twd", 32.1}, {"btc_twd", 3100000}, {"eth_twd", 110000}, {"usdc_twd", 32.05},
                         {"bnb_twd", 20000}, {"pol_twd", 7.5}, {"trx_twd", 8.1}, {"ltc_twd", 3000},
                         {"doge_twd", 5.2}, {"xrp_twd", 70}, {"ape_twd", 20}, {"bito_twd", 5.5},
                         {"shib_twd", 0.00075}, {"ton_twd", 100}, {"xaut_twd", 85000}};
    return a;
}

struct Layout {
    explicit Layout(bool phone) { app::set_active_layout(phone ? app::Layout::Phone : app::Layout::Desktop); }
    ~Layout() { app::set_active_layout(app::Layout::Desktop); }
};

// The window whose name holds `part` (child windows are named after their parents).
ImGuiWindow* window_named(const viewtest::ViewHarness& h, std::string_view part) {
    for (ImGuiWindow* w : h.context()->Windows)
        if (w->Active && std::string_view(w->Name).find(part) != std::string_view::npos) return w;
    return nullptr;
}

bool overlap(const DrawnItem& a, const DrawnItem& b) {
    const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return w > 1 && h > 1;
}

// The visible items inside a scroll area: none past `right` or over another. A failure names both.
void expect_room(const viewtest::ViewHarness& h, const ImGuiWindow& area, float right, const std::string& where) {
    std::vector<const DrawnItem*> inside;
    for (const DrawnItem& item : h.items()) {
        if (!item.visible || item.kind == ItemKind::Card) continue;
        if (item.x0 < area.Pos.x || item.x0 >= area.InnerRect.Max.x) continue;
        if (item.y1 <= area.InnerRect.Min.y || item.y0 >= area.InnerRect.Max.y) continue;
        inside.push_back(&item);
    }
    ASSERT_GT(inside.size(), 5u) << where;
    for (const DrawnItem* item : inside)
        EXPECT_LE(item->x1, right + 0.5f) << where << ": \"" << item->label << "\" crosses the frame";
    for (std::size_t i = 0; i < inside.size(); ++i)
        for (std::size_t j = i + 1; j < inside.size(); ++j)
            EXPECT_FALSE(overlap(*inside[i], *inside[j]))
                << where << ": \"" << inside[i]->label << "\" and \"" << inside[j]->label << "\" overlap";
}

void draw_panels(viewtest::ViewHarness& h, app::App& a, bool phone) {
    h.bare_frame([&a, phone] {
        app::Actions actions;
        app::ImportClicks import_clicks;
        if (phone) app::phone_panels(a, actions, import_clicks);
        else app::desktop_panels(a, actions);
    });
    // A few more frames: fonts for new characters, scroll areas sized, stored row heights.
    for (int i = 0; i < 3; ++i) h.frame();
}

}  // namespace

TEST(PanelsRoom, DesktopHeaderRowsAndHoldingsStayInsideTheirFrames) {
    struct Case {
        float width, height, panel;
    };
    // The tall windows show every group and card at once (what lies below the window is not built).
    const std::vector<Case> cases = {
        {900, 560, 330},  {900, 9000, 240},  {900, 9000, 330},  {900, 9000, 560},
        {1240, 860, 330}, {1240, 9000, 240}, {1240, 9000, 330}, {1240, 9000, 560},
    };
    Layout layout(false);
    for (const Case& c : cases) {
        const std::string where = std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)) + ", panel " +
                                  std::to_string(int(c.panel));
        viewtest::ViewHarness h(viewtest::Screen{c.width, c.height, false});
        auto a = busy_app();
        a->view.right_panel_width = c.panel;
        draw_panels(h, *a, false);
        EXPECT_LT(h.settle(), 24) << where << ": the layout settles";
        ImGuiWindow* list = window_named(h, "##group_list");
        ASSERT_NE(list, nullptr) << where;
        // Inside the group headers' and the cards' frames (8 and 12 points of margin).
        const float left = list->WorkRect.Min.x + 8, right = list->WorkRect.Max.x - 8;
        expect_room(h, *list, right, where);
        EXPECT_GE(list->WorkRect.Max.x - list->WorkRect.Min.x, 400) << where << ": the list keeps its room";
        // The panel stops where the list would get narrower, and the width the user chose is kept
        // for a wider window.
        ImGui::SetCurrentContext(h.context());
        const ImGuiWindow* panel = ImGui::FindWindowByName("##right_panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(panel->Size.x, std::min(c.panel, c.width - 520)) << where;
        EXPECT_FLOAT_EQ(a->view.right_panel_width, c.panel) << where;
        if (c.height < 1000) continue;
        EXPECT_TRUE(h.shows("📁 公司營運資金與員工退休準備金專戶（二〇二六年度第一季起適用之新制度與相關辦法等）")) << where;
        EXPECT_TRUE(h.shows("最近變動 +0.00000546　2026-12-12 03:10　⚠ 疑似粉塵")) << where;
        EXPECT_TRUE(h.shows("👁 交易所熱錢包觀察名單（日本・한국・עברית）大額進出時通知我與家人一起確認再。")) << where;
        EXPECT_TRUE(h.shows("家族信託專用冷錢包：每季由會計師與兩位家人共同核對餘額，異動時立即通知所有受益人與委任律師辦理。"))
            << where;
        // Every group's total, every card's value, each watch group's threshold and every "複製"
        // is drawn whole inside its frame, none past either edge.
        auto whole = [&](const DrawnItem& item) {
            EXPECT_TRUE(item.visible) << where << ": \"" << item.label << "\"";
            EXPECT_GE(item.x0, left - 0.5f) << where << ": \"" << item.label << "\" is cut on the left";
            EXPECT_LE(item.x1, right + 0.5f) << where << ": \"" << item.label << "\" is cut on the right";
        };
        const app::LatestEvents latest(a->records.events);
        std::vector<std::string> wanted;
        int watch_groups = 0;
        for (const app::GroupRow& row : app::group_rows(*a)) {
            wanted.push_back(*app::group_total_text(*a, row));
            watch_groups += row.watch;
            for (std::size_t i : row.indices) wanted.push_back(*app::card_model(*a, a->records.addresses[i], latest).value);
        }
        for (const std::string& text : wanted) EXPECT_TRUE(h.shows(text)) << where << ": " << text;
        int copies = 0, thresholds = 0, fields = 0;
        for (const DrawnItem& item : h.items()) {
            if (item.x0 < list->Pos.x - 300 || item.x0 > list->Pos.x + list->Size.x) continue;  // another panel's
            const bool copy = item.label == "複製", threshold = item.label == "大額門檻", field = item.id == "##big";
            copies += copy;
            thresholds += threshold;
            fields += field;
            if (copy || threshold || field || item.label.starts_with("NT$")) whole(item);
        }
        EXPECT_EQ(copies, static_cast<int>(a->records.addresses.size())) << where;
        EXPECT_EQ(thresholds, watch_groups) << where;
        EXPECT_EQ(fields, watch_groups) << where;
    }
}

TEST(PanelsRoom, PhoneGroupHeadersStayInsideTheirFrames) {
    const std::vector<ImVec2> sizes = {{360, 740}, {360, 6000}, {412, 915}, {412, 6000}};
    Layout layout(true);
    for (ImVec2 size : sizes) {
        const std::string where = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        viewtest::ViewHarness h(viewtest::Screen{size.x, size.y, true});
        auto a = busy_app();
        draw_panels(h, *a, true);
        ImGuiWindow* list = window_named(h, "##address_list");
        ASSERT_NE(list, nullptr) << where;
        expect_room(h, *list, list->WorkRect.Max.x - 8, where);
    }
}

// Both alarm cards with three suspicious events, each with a 48-character note: the top area
// takes about half the window, the cards' lines scroll inside them, and the list, the right
// panel, the bottom bar and both acknowledge buttons show.
TEST(PanelsRoom, AlarmCardsLeaveTheWindowItsRoom) {
    Layout layout(false);
    for (ImVec2 size : {ImVec2(900, 560), ImVec2(1240, 860)}) {
        const std::string where = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        viewtest::ViewHarness h(viewtest::Screen{size.x, size.y, false});
        auto a = busy_app();
        ASSERT_TRUE(a->records.settings.cold_alert && a->records.settings.dust_alert);
        for (int i = 0; i < 3; ++i) {
            store::ChangeEvent e = a->records.events.back();
            e.time = "2026-12-13 0" + std::to_string(i) + ":00";
            e.kind = "poison";
            e.note = "對方地址跟你常用的地址頭尾一樣但中間不同（仿冒地址），請從自己錢包的收款頁複製，別從紀錄裡複製。";
            ASSERT_EQ(base::utf8_length(e.note), 48u);
            a->records.events.push_back(e);
        }
        draw_panels(h, *a, false);
        EXPECT_LT(h.settle(), 24) << where << ": the layout settles";
        ImGui::SetCurrentContext(h.context());
        ImGuiWindow* top = ImGui::FindWindowByName("##top_panel");
        ImGuiWindow* bottom = ImGui::FindWindowByName("##bottom_panel");
        ImGuiWindow* right = ImGui::FindWindowByName("##right_panel");
        ImGuiWindow* list = window_named(h, "##group_list");
        ASSERT_TRUE(top && bottom && right && list) << where;
        EXPECT_LE(top->Size.y, size.y * 0.55f) << where << ": the top area takes about half the window";
        EXPECT_GE(bottom->Pos.y, list->Pos.y + 150) << where;
        EXPECT_NEAR(bottom->Pos.y + bottom->Size.y, size.y, 0.5f) << where << ": the bottom bar shows whole";
        EXPECT_GE(list->InnerClipRect.GetHeight(), 150) << where << ": the list shows";
        EXPECT_GE(right->Size.y, 150) << where << ": the right panel shows";
        for (const char* button : {"知道了（停止警報）", "知道了", "匯出地址清單…"}) {
            const DrawnItem* item = h.find(button);
            ASSERT_NE(item, nullptr) << where << ": " << button;
            EXPECT_TRUE(item->visible) << where << ": " << button;
            EXPECT_LE(item->y1, size.y) << where << ": " << button;
        }
        // The newest event and its note are the first lines of the suspicious card.
        EXPECT_TRUE(h.shows("　　" + a->records.events.back().note)) << where;
        if (!viewtest::picture_folder()) continue;
        // As the window does: the theme controls' texts join the glyph set.
        zq_theme::set_text_noter([](std::string_view text) { app::need_glyphs(text); });
        for (std::uint64_t theme = 0; theme < zq_theme::THEMES.size(); ++theme) {
            zq_theme::current_theme = theme;
            zq_theme::apply_theme(h.context(), nullptr);
            h.frame();
            viewtest::keep_picture("alarm_cards_three_notes_" + where + "_theme" + std::to_string(theme) + ".png");
        }
        zq_theme::current_theme = 3;
        zq_theme::set_text_noter(nullptr);
    }
}

// The log's scroll area is at least five rows high, and the page around it scrolls far enough
// to show all of it: with 15 held coins' quotes, the chart and both alarm cards at the default
// desktop size, and on the phone's history tab on first start.
TEST(PanelsRoom, TheChangeLogAlwaysHasRoom) {
    struct Case {
        const char* what;
        bool phone;
        float width, height;
    };
    const std::vector<Case> cases = {
        {"desktop, default size", false, 1240, 860},
        {"desktop, smallest size", false, 900, 560},
        {"phone, history tab", true, 360, 740},
        {"phone, history tab, larger", true, 412, 915},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout(c.phone);
        viewtest::ViewHarness h(viewtest::Screen{c.width, c.height, c.phone});
        auto a = busy_app();
        a->view.phone_tab = 1;
        ASSERT_TRUE(a->records.settings.cold_alert && a->records.settings.dust_alert);
        draw_panels(h, *a, c.phone);
        ImGuiWindow* log = window_named(h, "##change_log");
        ASSERT_NE(log, nullptr);
        // Scrolled to its end, the page shows five rows' height of the log, or as much as it
        // can show of anything when it is smaller than that (the smallest desktop window with
        // both alarm cards).
        ImGuiWindow* page = log->ParentWindow;
        ASSERT_NE(page, nullptr);
        ImGui::SetCurrentContext(h.context());
        ImGui::SetScrollY(page, page->ScrollMax.y);
        h.frame();
        h.frame();
        // A plain row: the time and the change, no note.
        float row = 0;
        for (const DrawnItem& item : h.items())
            if (item.kind == ItemKind::Card && item.id.starts_with("##event") && item.visible)
                row = row == 0 ? item.y1 - item.y0 : std::min(row, item.y1 - item.y0);
        ASSERT_GT(row, 20) << "a row of the log is drawn";
        EXPECT_GE(log->Size.y, 5 * row) << "room for five rows";
        const float page_top = page->InnerClipRect.Min.y, page_bottom = std::min(page->InnerClipRect.Max.y, c.height);
        const float shown = std::min(log->Pos.y + log->Size.y, page_bottom) - std::max(log->Pos.y, page_top);
        EXPECT_GE(shown, std::min(5 * row, page_bottom - page_top) - 8) << "the log scrolled into view";
        int whole_rows = 0;
        for (const DrawnItem& item : h.items())
            whole_rows += item.kind == ItemKind::Card && item.id.starts_with("##event") && item.y0 >= log->Pos.y &&
                          item.y1 <= log->Pos.y + log->Size.y;
        EXPECT_GE(whole_rows, std::min(3, int(shown / row) - 1)) << "rows are seen whole";
    }
}

TEST(PanelsRoom, QuotesAreNeverCutMidNumber) {
    struct Case {
        float width, height, panel;
        bool alarms;  // the alarm cards make the right panel scroll: its scroll bar takes room
        bool source_column;
    };
    const std::vector<Case> cases = {
        {1240, 860, 240, false, false}, {900, 560, 240, true, false}, {1240, 860, 330, false, true},
        {1240, 860, 560, true, true},
    };
    Layout layout(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)) + ", panel " +
                     std::to_string(int(c.panel)));
        viewtest::ViewHarness h(viewtest::Screen{c.width, c.height, false});
        auto a = busy_app();
        a->records.settings.cold_alert = a->records.settings.dust_alert = c.alarms;
        a->view.right_panel_width = c.panel;
        draw_panels(h, *a, false);
        ImGui::SetCurrentContext(h.context());
        ImGuiWindow* panel = ImGui::FindWindowByName("##right_panel");
        ASSERT_NE(panel, nullptr);
        const float right = panel->Pos.x + panel->Size.x - 10;  // inside the panel's margin
        EXPECT_EQ(h.shows("來源"), c.source_column);
        EXPECT_EQ(window_named(h, "##quotes_scroll"), nullptr) << "these prices fit without scrolling";
        // Without the column the sources stand in a line under the table.
        bool source_line = false;
        for (const DrawnItem& item : h.items()) source_line = source_line || item.label.starts_with("來源　");
        EXPECT_EQ(source_line, !c.source_column);
        for (const char* price : {"NT$ 3,100,000", "NT$ 110,000", "NT$ 85,000", "NT$ 0.0007500"}) {
            const DrawnItem* cell = h.find(price);
            ASSERT_NE(cell, nullptr) << price;
            EXPECT_LE(cell->x1, right + 0.5f) << price << " is cut";
        }
    }
}

// Prices too wide for the table even without its source column: it scrolls sideways, far enough
// for every cell.
TEST(PanelsRoom, AQuotesTableTooWideScrollsSideways) {
    Layout layout(false);
    viewtest::ViewHarness h(viewtest::Screen{1240, 860, false});
    auto a = busy_app();
    a->records.settings.cold_alert = a->records.settings.dust_alert = false;
    a->view.right_panel_width = 240;
    a->market.bitopro_prices["btc_twd"] = 3100000000000.0;
    draw_panels(h, *a, false);
    ImGuiWindow* scroll = window_named(h, "##quotes_scroll");
    ASSERT_NE(scroll, nullptr);
    const DrawnItem* cell = h.find("NT$ 3,100,000,000,000");
    ASSERT_NE(cell, nullptr);
    EXPECT_GT(scroll->ScrollMax.x, 0);
    EXPECT_LE(cell->x1, scroll->InnerRect.Max.x + scroll->ScrollMax.x + 0.5f);
    EXPECT_EQ(scroll->ScrollMax.y, 0) << "as tall as the table";
}
