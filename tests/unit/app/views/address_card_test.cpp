// The desktop address card drawn through the view harness: its holdings grid, the explorer link
// and the card's tools.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/shell/host.h"
#include "app/views/address_card.h"
#include "app/widgets/widgets.h"
#include "list_fixture.h"
#include "zq_theme/palette.h"

using listtest::BTC;
using listtest::EVM;

using CardTest = listtest::ListTest;

// The grid's cells: the amount with its unconfirmed part in one cell, the value after it; a
// failure under its chain's coins.
TEST_F(CardTest, HoldingsGridCells) {
    app->market.bitopro_prices = {{"btc_twd", 2000000.0}};
    app->records.snapshot[BTC + "|btc|BTC"] = "150000000";
    app->query.pending_amounts[BTC + "|btc|BTC"] = 150000;
    app->query.task_errors[{EVM, chains::Chain::Bsc}] = "連線逾時";
    show();
    const viewtest::DrawnItem* amount = h.find("1.5（含未確認 0.0015）");  // no space before the bracket
    const viewtest::DrawnItem* value = h.find("NT$3,000,000", nth_after("NT$3,000,000", "比特幣"));
    ASSERT_TRUE(amount && value);
    EXPECT_LE(amount->x1, value->x0);
    EXPECT_NEAR(amount->y0, value->y0, 4.0f);

    const viewtest::DrawnItem* failure = h.find("這次查詢失敗：連線逾時");
    const viewtest::DrawnItem* bsc = h.find("BSC（幣安鏈）");
    const viewtest::DrawnItem* polygon = h.find("Polygon");
    ASSERT_TRUE(failure && bsc && polygon);
    EXPECT_TRUE(bsc->y0 < failure->y0 && failure->y0 < polygon->y0) << "the failure closes its chain's rows";
}

TEST_F(CardTest, ToolsFollowTheGroupAndTheList) {
    using V = std::vector<std::string>;
    show();
    // The first card of a group cannot move up; a watch group's card has no cold button; the
    // tools stand from the right in the order 🗑, ⬆, ✏, 移到…, 🧊.
    EXPECT_EQ(buttons_after("我的 BTC 收款"), (V{"🗑", "✏", "移到…", "🧊"}));
    EXPECT_EQ(buttons_after("冷錢包・以太坊"), (V{"🗑", "⬆", "✏", "移到…", "🧊 冷錢包"}));
    EXPECT_EQ(buttons_after("交易所熱錢包"), (V{"🗑", "✏", "移到…"}));
    EXPECT_FALSE(h.shows("（沒有備註）"));
    const viewtest::DrawnItem* del = h.find("🗑", nth_after("🗑", "我的 BTC 收款"));
    const viewtest::DrawnItem* move = h.find("移到…");
    ASSERT_TRUE(del && move);
    EXPECT_GT(del->x0, move->x1);  // right to left

    // The NT$ value once prices are known, left of the tools.
    app->market.bitopro_prices = {{"btc_twd", 2000000.0}};
    app->records.snapshot[BTC + "|btc|BTC"] = "50000000";
    h.frame();
    // (The first such text is the group's total.)
    const viewtest::DrawnItem* value = h.find("NT$1,000,000", nth_after("NT$1,000,000", "我的 BTC 收款"));
    ASSERT_NE(value, nullptr);
    EXPECT_LT(value->x1, h.find("🧊")->x0);
    EXPECT_GT(value->y0, h.find("我的 BTC 收款")->y0 - 5);

    // One group: no move menu; an empty note.
    app->records.groups.resize(1);
    app->records.addresses.resize(2);
    app->records.addresses[1].label.clear();
    app->figures.changed(app::figure_inputs::LIST);
    h.frame();
    EXPECT_FALSE(h.shows("移到…"));
    EXPECT_TRUE(h.shows("（沒有備註）"));
}

TEST_F(CardTest, CopyPutsTheAddressOnTheClipboard) {
    show();
    ASSERT_TRUE(h.click("複製", 1));
    EXPECT_STREQ(ImGui::GetClipboardText(), EVM.c_str());
    ASSERT_TRUE(app->view.status);
    EXPECT_EQ(app->view.status->text, "已複製地址（貼上後記得核對頭尾）");
    EXPECT_EQ(app->view.status->color(), zq_theme::slot_color(zq_theme::SUCCESS));
    EXPECT_TRUE(queued.empty());
}

TEST_F(CardTest, ChainNameOpensTheExplorer) {
    std::vector<std::string> opened;
    app::HostFacilities previous = app::set_host_facilities(
        {.file_dialog = {}, .open_url = [&](std::string_view url) { opened.emplace_back(url); return true; }});
    show();
    // Every coin row reads "尚未查詢" before the first query; only a chain's first row is named.
    EXPECT_TRUE(h.shows("尚未查詢"));
    ASSERT_NE(h.find("以太坊"), nullptr);
    EXPECT_EQ(h.find("以太坊")->kind, app::ui::ItemKind::Link);
    ASSERT_TRUE(h.click("BSC（幣安鏈）"));
    ASSERT_TRUE(h.click("比特幣"));
    app::set_host_facilities(previous);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://bscscan.com/address/" + EVM,
                                                "https://mempool.space/address/" + BTC}));
}

TEST_F(CardTest, ZeroBalancesLeftOutAreCountedUnderTheCard) {
    for (const char* sym : {"ETH", "USDT"}) app->records.snapshot[EVM + "|eth|" + sym] = "0";
    app->records.snapshot[EVM + "|bsc|BNB"] = "7";
    show();
    EXPECT_TRUE(h.shows("另有 2 項餘額為 0（勾「顯示 0 餘額」可看）"));
    app->records.settings.show_zero = true;
    h.frame();
    EXPECT_FALSE(h.shows("另有 2 項餘額為 0（勾「顯示 0 餘額」可看）"));
}

// An address too long for its line wraps between any two characters, with "複製" beside its first
// line or, where that would leave the address too narrow, under it; "複製" always copies the
// whole address.
TEST_F(CardTest, ALongAddressWrapsWithItsCopyButtonInReach) {
    const std::string taproot = "bc1p5d7rjq7g6rdk2yhzks9smlaqtedr4dekq08ge8ztwac72sfr9rusxg3297";
    struct Case {
        const char* what;
        float width;
        int least_lines, most_lines;  // of the address
        bool beside;
    };
    const std::vector<Case> cases = {{"on one line", 900, 1, 1, true},
                                     {"beside the first line", 300, 2, 3, true},
                                     {"under it", 80, 4, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float left = 0;
        h.frame([&] {
            ImGui::BeginChild("##card", ImVec2(c.width, 400));
            left = ImGui::GetCursorScreenPos().x;
            app::copy_address_button(taproot, app->view.status);
            app::ui::label("after");
            ImGui::EndChild();
        });
        h.frame();
        const viewtest::DrawnItem* text = h.find(taproot);
        const viewtest::DrawnItem* copy = h.find("複製");
        ASSERT_TRUE(text && copy);
        const float line = ImGui::GetFontSize();
        const float lines = std::round((text->y1 - text->y0) / line);
        EXPECT_GE(lines, c.least_lines);
        EXPECT_LE(lines, c.most_lines);
        EXPECT_LE(text->x1, left + c.width + 0.5f);
        EXPECT_LE(copy->x1, left + c.width + 0.5f);
        EXPECT_TRUE(copy->visible);
        if (c.beside) {
            EXPECT_GT(copy->x0, text->x1) << "beside";
            EXPECT_NEAR(copy->y0, text->y0, 2.0f);
        } else {
            EXPECT_GE(copy->y0, text->y1) << "under";
        }
        EXPECT_GE(h.find("after")->y0, std::max(text->y1, copy->y1));
        ASSERT_TRUE(h.click("複製"));
        EXPECT_STREQ(ImGui::GetClipboardText(), taproot.c_str());
    }
}
