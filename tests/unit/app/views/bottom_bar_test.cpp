// The desktop bottom bar: its tools queue their actions, the right-hand part never covers them,
// and the theme menu re-applies the palette only when the theme changed.
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <stdlib.h>

#include <variant>

#include "app/state/ui_action.h"
#include "app/views/bottom_bar.h"
#include "app/widgets/widgets.h"
#include "support/view_harness.h"
#include "zq_theme/apply.h"
#include "zq_theme/palette.h"

namespace ui = app::ui;
using viewtest::ViewHarness;
using viewtest::is;

namespace {

const char* const PRIVACY = "🔒 只拿「地址」去查公開的區塊鏈資料，用不到私鑰／助記詞";

}  // namespace

TEST(BottomBar, ToolsQueueTheirActions) {
    ViewHarness h;
    app::Actions actions;
    h.frame([&] { app::bottom_bar(actions, nullptr); });
    EXPECT_EQ(h.labels(ui::ItemKind::Button),
              (std::vector<std::string>{"匯出地址清單…", "📱 用 QR 碼傳到手機", "📊 每月結算 CSV"}));
    ASSERT_TRUE(h.click("匯出地址清單…"));
    ASSERT_TRUE(h.click("📱 用 QR 碼傳到手機"));
    ASSERT_TRUE(h.click("📊 每月結算 CSV"));
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_TRUE(is<app::act::ExportAddressList>(actions[0]));
    EXPECT_TRUE(is<app::act::ShareToPhone>(actions[1]));
    EXPECT_TRUE(is<app::act::MonthlyCsv>(actions[2]));

    ASSERT_TRUE(h.hover("📱 用 QR 碼傳到手機"));
    EXPECT_TRUE(h.shows("顯示地址清單的 QR 碼，手機版掃一下就匯入（含備註）"));
    ASSERT_TRUE(h.hover("📊 每月結算 CSV"));
    EXPECT_TRUE(h.shows("每個月月底各地址各幣的數量、台幣價值，以及當月轉入／轉出（Excel 可開）"));
}

// The publisher's label ends at the right edge, on the tools' line, without covering them even
// in the smallest window.
TEST(BottomBar, RightHandPartLeavesTheToolsFree) {
    for (float width : {1240.0f, 900.0f}) {
        SCOPED_TRACE(width);
        ViewHarness h(viewtest::Screen{width, 560});
        app::Actions actions;
        h.frame([&] { app::bottom_bar(actions, nullptr); });
        const ui::DrawnItem* privacy = h.find(PRIVACY);
        const ui::DrawnItem* csv = h.find("📊 每月結算 CSV");
        const ui::DrawnItem* publisher = h.find(app::PUBLISHER_LABEL);
        ASSERT_TRUE(privacy && csv && publisher);
        EXPECT_NEAR(publisher->x1, width - ImGui::GetStyle().WindowPadding.x, 1.0f);
        EXPECT_LT(publisher->y0, csv->y1);
        EXPECT_GT(publisher->x0, csv->x1 + ui::button_size("顏色").x);
        EXPECT_LT(privacy->x1, csv->x0);
    }
}

class BottomBarTheme : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment's choice: the menu switches without writing the shared theme file.
        ::setenv("ZQ_THEME", "3", 1);
        zq_theme::current_theme = 3;
    }
    void TearDown() override {
        zq_theme::current_theme = 3;
        ::unsetenv("ZQ_THEME");
    }
};

TEST_F(BottomBarTheme, OnlyAnotherThemeIsApplied) {
    ViewHarness h;
    app::Actions actions;
    h.frame([&] { app::bottom_bar(actions, nullptr); });
    const ImVec4 light_bg = zq_theme::to_imvec4(zq_theme::THEMES[3].colors[zq_theme::PAGE_BG]);
    auto page_bg = [] { return ImGui::GetStyle().Colors[ImGuiCol_WindowBg]; };
    ASSERT_EQ(page_bg().x, light_bg.x);

    // "顏色" stands left of the publisher's label; its list opens, one button per theme.
    auto open_menu = [&] {
        const ui::DrawnItem* publisher = h.find(app::PUBLISHER_LABEL);
        ASSERT_NE(publisher, nullptr);
        h.click_at(ImVec2(publisher->x0 - ImGui::GetStyle().ItemSpacing.x - 6, (publisher->y0 + publisher->y1) / 2));
        ASSERT_FALSE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
    };
    auto row = [&](int i) {
        ImGuiWindow* list = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
        const ImGuiStyle& s = ImGui::GetStyle();
        const float fh = ImGui::GetFrameHeight();
        return ImVec2(list->Pos.x + list->Size.x / 2, list->Pos.y + s.WindowPadding.y + i * (fh + s.ItemSpacing.y) + fh / 2);
    };

    // The current theme: the list closes, nothing changes.
    open_menu();
    h.click_at(row(3));
    EXPECT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
    EXPECT_EQ(zq_theme::current_index(), 3u);
    EXPECT_EQ(page_bg().x, light_bg.x);

    // Another theme: it becomes current and the toolkit takes its colours in the same frame.
    open_menu();
    h.click_at(row(0));
    EXPECT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
    EXPECT_EQ(zq_theme::current_index(), 0u);
    const ImVec4 dark_bg = zq_theme::to_imvec4(zq_theme::THEMES[0].colors[zq_theme::PAGE_BG]);
    EXPECT_EQ(page_bg().x, dark_bg.x);
    EXPECT_EQ(page_bg().y, dark_bg.y);
    EXPECT_TRUE(actions.empty());
}
