// The phone address list: what it shows of groups and cards, collapsing, the copy button and
// the coin lines.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/mobile/address_list.h"
#include "phone_fixture.h"

using viewtest::is;
namespace act = app::act;
using phonetest::BTC;
using phonetest::EVM;

// Fixture for the address list tests: it draws the list at the phone's size and can count exact
// label matches among the drawn items.
class PhoneList : public phonetest::PhoneTest {
protected:
    void show_list() { show(mobile::address_list); }
    // Counts every drawn item whose label equals `text` exactly, so a figure drawn in several
    // places (coin, card, group) can be checked for how often it appears, not just whether it
    // appears.
    int count(std::string_view text) const {
        return int(std::count_if(h.items().begin(), h.items().end(),
                                 [&](const viewtest::DrawnItem& i) { return i.label == text; }));
    }
};

TEST_F(PhoneList, TextsOfGroups) {
    // The last member lists the group's addresses. Its two entries give "2 個地址". The flag marks a
    // watch group, which adds the note with its alert threshold.
    app::GroupRow watch{"觀察名單", 1000000, true, {2, 5}};
    EXPECT_EQ(mobile::group_count_line(watch),
              "2 個地址\u3000觀察組：不算進總資產，變動超過 NT$ 1000000 才通知");
    // The threshold is shown as a whole number: 2500.5 becomes 2501.
    watch.big = 2500.5;
    EXPECT_EQ(mobile::group_count_line(watch), "2 個地址\u3000觀察組：不算進總資產，變動超過 NT$ 2501 才通知");
    // A group that is not a watch group shows only its count, even with a threshold set. No
    // entries gives "0 個地址".
    EXPECT_EQ(mobile::group_count_line({"我的錢包", 2500.5, false, {}}), "0 個地址");
    // ▼ when the second argument is true and ▶ when it is false. 👁 marks a watch group and 📁 any
    // other.
    EXPECT_EQ(mobile::group_title(watch, true), "▼ 👁 觀察名單");
    EXPECT_EQ(mobile::group_title({"我的錢包", 0, false, {}}, false), "▶ 📁 我的錢包");
    // 1e13 is printed as all fourteen digits, with no exponent and no thousands separators.
    EXPECT_EQ(mobile::whole_twd(1e13), "10000000000000");
}

TEST_F(PhoneList, EmptyStateAndTheFirstGroup) {
    app->records.addresses.clear();
    app->records.groups.clear();
    // Tells the figures that the list changed, so what is drawn follows the emptied records.
    app->figures.changed(app::figure_inputs::LIST);
    // With the dust alert on, an alarm card with "知道了" is drawn, and the test checks its place
    // against the empty-state text.
    app->records.settings.dust_alert = true;
    show_list();
    EXPECT_TRUE(h.shows("還沒有地址"));
    EXPECT_TRUE(h.shows("按右上角「＋」掃 QR 碼或貼上你的收款地址"));
    // With no group at all, neither the new-group button nor the privacy line is drawn.
    EXPECT_FALSE(h.shows("＋ 新群組"));
    EXPECT_FALSE(h.shows("🔒 只拿「地址」查公開的區塊鏈資料，用不到私鑰／助記詞"));
    const viewtest::DrawnItem* alarm = h.find("知道了");
    const viewtest::DrawnItem* empty = h.find("還沒有地址");
    ASSERT_TRUE(alarm && empty);
    EXPECT_LT(alarm->y0, empty->y0) << "the alarm card that is on comes first";

    // One group and a known price turn the empty state into that group's card: "0 個地址", a total of
    // NT$0.00 and the hint for an empty group.
    app->records.groups.push_back({"我的錢包", 1000000, false});
    app->market.bitopro_prices = {{"btc_twd", 2000000.0}};
    h.frame();
    EXPECT_FALSE(h.shows("還沒有地址"));
    EXPECT_TRUE(h.shows("0 個地址"));
    EXPECT_TRUE(h.shows("NT$0.00"));
    EXPECT_TRUE(h.shows("這一組還沒有地址（匯入時選這一組，或在別的地址按「移到」）"));
    EXPECT_TRUE(h.shows("🔒 只拿「地址」查公開的區塊鏈資料，用不到私鑰／助記詞"));
    // The fixture applies the queued NewGroup after the frame, so the group is already in the
    // records, with the first default name numbered 1.
    ASSERT_TRUE(h.click("＋ 新群組"));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(is<act::NewGroup>(queued[0]));
    EXPECT_EQ(app->records.groups.back().name, "新群組 1");
}

TEST_F(PhoneList, CardsInTheirGroupsAndCollapsing) {
    // An empty label is drawn as "（沒有備註）".
    app->records.addresses[0].label = "";
    app->records.addresses.push_back({"迷路的", "DEa7damK8MsbdCJztidBasZKVsDLJifWfE", "不存在的組", false});
    show_list();
    EXPECT_TRUE(h.shows("（沒有備註）"));
    // The entry points at a group that does not exist, so no card draws it.
    EXPECT_FALSE(h.shows("迷路的")) << "an entry of no group is on no card";
    // A "0x" address is valid on three chains, each with its own link, in the classifier's order.
    std::vector<std::string> links = h.labels(app::ui::ItemKind::Link);
    // Only labels ending in " ↗" are chain links; other links on the cards are left out.
    std::vector<std::string> chain_links;
    for (const std::string& l : links)
        if (l.ends_with(" ↗")) chain_links.push_back(l);
    EXPECT_EQ(chain_links, (std::vector<std::string>{"比特幣 ↗", "以太坊 ↗", "BSC（幣安鏈） ↗", "Polygon ↗", "波場 TRON ↗"}));

    // Clicking a header puts its group's name in collapsed_groups and hides that group's cards.
    // Cards in other groups stay drawn, and the arrow flips so the next click finds "▶".
    ASSERT_TRUE(h.click("▼ 📁 我的錢包"));
    EXPECT_TRUE(app->view.collapsed_groups.contains("我的錢包"));
    EXPECT_FALSE(h.shows("冷錢包・以太坊"));
    EXPECT_TRUE(h.shows("交易所熱錢包"));
    ASSERT_TRUE(h.click("▶ 📁 我的錢包"));
    EXPECT_FALSE(app->view.collapsed_groups.contains("我的錢包"));
    EXPECT_TRUE(h.shows("冷錢包・以太坊"));
    // The desktop's toggles queue the same actions.
    ASSERT_EQ(queued.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::get<act::SetGroupCollapsed>(queued[i]).name, "我的錢包");
        EXPECT_EQ(std::get<act::SetGroupCollapsed>(queued[i]).collapsed, i == 0);
    }
}

TEST_F(PhoneList, CopyPutsTheWholeAddressOnTheClipboard) {
    // A stale error status is put in place first, so the copy must replace it with its own success
    // notice.
    app->view.status = app::make_notice(zq_theme::ERROR, "舊的訊息");
    show_list();
    // The card shows the address as a head and a tail joined by "…", yet the clipboard gets the
    // whole string.
    EXPECT_TRUE(h.shows("bc1qw508…v8f3t4"));
    EXPECT_FALSE(h.shows(BTC)) << "the card shows the address shortened";
    ASSERT_TRUE(h.click("複製"));
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), BTC);
    ASSERT_TRUE(app->view.status);
    EXPECT_EQ(app->view.status->text, "已複製地址（貼上後記得核對頭尾）");
    EXPECT_EQ(app->view.status->color(), zq_theme::slot_color(zq_theme::SUCCESS));
}

TEST_F(PhoneList, CoinLines) {
    const std::string btc_key = BTC + "|btc|BTC";
    // Amounts are kept in the coin's smallest unit under "address|chain|SYM". 150000000 at 8
    // decimals is 1.5 BTC, and the pending 150000 is 0.0015 unconfirmed.
    app->records.snapshot[btc_key] = "150000000";
    app->query.pending_amounts[btc_key] = 150000;
    app->records.snapshot[EVM + "|eth|ETH"] = "0";
    // Errors are keyed by address and chain, so this failure shows only under the BSC section of
    // the EVM card.
    app->query.task_errors[{EVM, chains::Chain::Bsc}] = "連線逾時";
    app->market.bitopro_prices = {{"btc_twd", 2000000.0}};
    store::ChangeEvent in;
    in.time = "2024-05-03 11:30";
    in.addr = BTC;
    in.chain = "btc";
    in.sym = "BTC";
    in.dec = 8;
    // 546 at 8 decimals is drawn as +0.00000546. The dust flag adds the ⚠ 疑似粉塵 suffix.
    in.delta = 546;
    in.dust = true;
    app->records.events = {in};
    show_list();
    EXPECT_TRUE(h.shows("1.5"));
    EXPECT_TRUE(h.shows("（含未確認 0.0015）"));
    // 1.5 BTC × 2,000,000 = 3,000,000. With no other priced coin, the coin, its card and its group
    // all show that sum.
    EXPECT_EQ(count("NT$3,000,000"), 3) << "the coin, the card and the group";
    EXPECT_TRUE(h.shows("最近變動 +0.00000546\u30002024-05-03 11:30\u3000⚠ 疑似粉塵"));
    EXPECT_TRUE(h.shows("⚠ 這次查詢失敗：連線逾時"));
    EXPECT_TRUE(h.shows("尚未查詢"));
    // The Ethereum zero is hidden and counted; "尚未查詢" rows are never hidden.
    EXPECT_EQ(count("另有 1 項餘額為 0"), 1);
    const viewtest::DrawnItem* failure = h.find("⚠ 這次查詢失敗：連線逾時");
    const viewtest::DrawnItem* bsc = h.find("BSC（幣安鏈） ↗");
    const viewtest::DrawnItem* polygon = h.find("Polygon ↗");
    ASSERT_TRUE(failure && bsc && polygon);
    EXPECT_TRUE(bsc->y0 < failure->y0 && failure->y0 < polygon->y0) << "the failure closes its chain's section";

    // With show_zero on, the zero row is drawn and the "另有" summary line goes away.
    app->records.settings.show_zero = true;
    h.frame();
    EXPECT_EQ(count("另有 1 項餘額為 0"), 0);
    EXPECT_TRUE(h.shows("0"));
}

// Of very many groups only the headers in view are built, yet scrolling reaches the last one.
TEST_F(PhoneList, ManyGroupsBuildOnlyTheHeadersInView) {
    constexpr int GROUPS = 20000;
    // Every third group is a watch group. The last group holds the only added address, so that
    // address is reached only at the list's end.
    for (int i = 0; i < GROUPS; ++i) app->records.groups.push_back({"群組 " + std::to_string(i), 1000000.0, i % 3 == 0});
    app->records.groups.push_back({"最後一組", 1000000.0, false});
    app->records.addresses.push_back({"最後的地址", "not an address at the end", "最後一組", false});
    show_list();
    auto headers = [this] {
        int n = 0;
        // Headers of the numbered groups read "▼ 📁 群組 N" or with 👁, so the " 群組 " substring counts
        // only them.
        for (const viewtest::DrawnItem& item : h.items()) n += item.label.find(" 群組 ") != std::string::npos;
        return n;
    };
    EXPECT_GT(headers(), 0);
    EXPECT_LT(headers(), 100) << "a screen of 2400 points shows a few dozen headers at most";
    EXPECT_FALSE(h.shows("最後的地址"));

    ImGuiWindow* view = nullptr;  // the one that scrolls
    // The window with the greatest vertical scroll range is taken as the list's scrolling window.
    for (ImGuiWindow* w : h.context()->Windows)
        if (!view || w->ScrollMax.y > view->ScrollMax.y) view = w;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(viewtest::scroll_to_end_until(h, view, [this] { return h.shows("最後的地址"); }));
    EXPECT_TRUE(h.shows("▼ 📁 最後一組"));
    // After scrolling to the end, the number of headers built is still bounded.
    EXPECT_LT(headers(), 100);
}

// A group made with ＋ 新群組 lands at the end of a list longer than the screen: it is brought
// into view, and so it is once its editor has named it.
TEST_F(PhoneList, ANewGroupIsBroughtIntoView) {
    // Three hundred groups reach past the 2400-point screen, so group 299 is out of view at first.
    for (int i = 0; i < 300; ++i) app->records.groups.push_back({"群組 " + std::to_string(i), 1000000.0, false});
    show_list();
    ASSERT_FALSE(h.shows("▼ 📁 群組 299"));
    // Applied directly rather than through a click. settle then gives the scroll to the new group
    // the frames it needs.
    app::apply_action(*app, act::NewGroup{}, app::ActionHost{});
    h.settle();
    EXPECT_TRUE(h.shows("▼ 📁 新群組 1"));
    ASSERT_TRUE(app->view.phone_prompt.has_value()) << "the new group's editor";
    app::apply_action(*app, act::RenameGroup{"新群組 1", "冷錢包"}, app::ActionHost{});
    // The editor is closed by hand after the rename, so the renamed group must stay in view
    // without it.
    app->view.phone_prompt.reset();
    h.settle();
    EXPECT_TRUE(h.shows("▼ 📁 冷錢包"));
}
