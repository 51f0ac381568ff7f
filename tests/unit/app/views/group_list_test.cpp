// The desktop group list through the view harness: headers, collapsing, the group tools, the
// two-step deletes, the inline editors and the move menu, with the queued actions applied after
// each frame as the UI pass does.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "app/views/group_list.h"
#include "app/widgets/widgets.h"
#include "list_fixture.h"
#include "store/addresses.h"

using viewtest::is;
namespace act = app::act;
using V = std::vector<std::string>;

using listtest::BTC;
using listtest::EVM;
using listtest::TRON;

namespace {

int count(const viewtest::ViewHarness& h, std::string_view text) {
    int n = 0;
    for (const viewtest::DrawnItem& item : h.items()) n += item.label == text || item.id == text;
    return n;
}

}  // namespace

class GroupListTest : public listtest::ListTest {
protected:
    ImGuiWindow* list_window() const {
        for (ImGuiWindow* w : h.context()->Windows)
            if (std::string_view(w->Name).find("##group_list") != std::string_view::npos) return w;
        return nullptr;
    }
    // How far the list's content reached in the last frame.
    float list_height() const {
        const ImGuiWindow* list = list_window();
        return list ? list->DC.CursorMaxPos.y - list->DC.CursorStartPos.y : 0.0f;
    }

    void SetUp() override {
        ListTest::SetUp();
        start_list();
    }
    // The fixture's list, an empty group and an entry naming no group (which is not listed).
    void start_list() {
        app = viewtest::fixture_app();
        app->records.groups.push_back({"空的", 1000000.0, false});
        app->records.addresses.push_back({"迷路的", "DEa7damK8MsbdCJztidBasZKVsDLJifWfE", "不存在的組", false});
    }
};

TEST_F(GroupListTest, WelcomeScreenWithoutAddressesAndGroups) {
    app->records.addresses.clear();
    app->records.groups.clear();
    app->figures.changed(app::figure_inputs::LIST);
    show();
    EXPECT_TRUE(h.shows("還沒有地址"));
    EXPECT_TRUE(h.shows("按左上角「＋ 匯入／新增地址」，貼上你的收款地址（BitoPro 冷錢包 App 的收款頁可以複製）"));
    EXPECT_FALSE(h.shows("▼"));
    // A group alone is enough for the list.
    app->records.groups.push_back({"我的錢包", 1000000.0, false});
    h.frame();
    EXPECT_FALSE(h.shows("還沒有地址"));
    EXPECT_TRUE(h.shows("📁 我的錢包"));
}

TEST_F(GroupListTest, HeadersInOrderWithTheirTools) {
    show();
    std::vector<std::string> names;
    for (const viewtest::DrawnItem& item : h.items())
        if (item.kind == app::ui::ItemKind::Text && (item.label.starts_with("📁 ") || item.label.starts_with("👁 ")))
            names.push_back(item.label);
    EXPECT_EQ(names, (V{"📁 我的錢包", "👁 觀察名單", "📁 空的"}));
    EXPECT_TRUE(h.shows("2 個地址"));
    EXPECT_TRUE(h.shows("0 個地址"));
    EXPECT_FALSE(h.shows("迷路的"));
    EXPECT_EQ(count(h, "\u3000這一組還沒有地址：按「＋ 匯入／新增地址」，在匯入視窗選這一組；或在其他地址卡片上「移到」這一組"), 1);

    // The first group has no "⬆"; only the watch group has the threshold and its label.
    EXPECT_EQ(buttons_after("2 個地址"), (V{"🗑", "✏", "👁 設為觀察組"}));
    EXPECT_EQ(buttons_after("1 個地址"), (V{"🗑", "⬆", "✏", "👁 觀察組"}));
    EXPECT_EQ(buttons_after("0 個地址"), (V{"🗑", "⬆", "✏", "👁 設為觀察組"}));
    EXPECT_EQ(count(h, "##big"), 1);
    EXPECT_EQ(count(h, "大額門檻"), 1);
    // No prices yet: no totals; then an empty group totals NT$0.00.
    EXPECT_FALSE(h.shows("NT$0.00"));
    app->market.bitopro_prices = {{"btc_twd", 2000000.0}};
    h.frame();
    const viewtest::DrawnItem* empty_count = h.find("0 個地址");
    ASSERT_NE(empty_count, nullptr);
    EXPECT_TRUE(std::any_of(h.items().begin(), h.items().end(), [&](const viewtest::DrawnItem& item) {
        return item.label == "NT$0.00" && std::abs((item.y0 + item.y1) - (empty_count->y0 + empty_count->y1)) < 4;
    }));

    ASSERT_TRUE(click_after("⬆", "1 個地址"));
    ASSERT_TRUE(click_after("👁 設為觀察組", "0 個地址"));
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(std::get<act::MoveGroupUp>(queued[0]).name, "觀察名單");
    EXPECT_EQ(std::get<act::ToggleWatchGroup>(queued[1]).name, "空的");
    EXPECT_EQ(app->records.groups[0].name, "觀察名單");
    EXPECT_TRUE(app->records.groups[2].watch);
}

TEST_F(GroupListTest, CollapseAndExpand) {
    show();
    ASSERT_TRUE(h.shows("我的 BTC 收款"));
    ASSERT_TRUE(h.click("▼"));
    EXPECT_TRUE(app->view.collapsed_groups.contains("我的錢包"));
    EXPECT_FALSE(h.shows("我的 BTC 收款"));
    EXPECT_TRUE(h.shows("交易所熱錢包"));
    ASSERT_TRUE(h.click("▶"));
    EXPECT_TRUE(app->view.collapsed_groups.empty());
    EXPECT_TRUE(h.shows("我的 BTC 收款"));
    // The phone's group titles queue the same actions.
    ASSERT_EQ(queued.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::get<act::SetGroupCollapsed>(queued[i]).name, "我的錢包");
        EXPECT_EQ(std::get<act::SetGroupCollapsed>(queued[i]).collapsed, i == 0);
    }
}

TEST_F(GroupListTest, GroupDeleteAsksFirstAndMovesBetweenGroups) {
    show();
    ASSERT_TRUE(click_after("🗑", "2 個地址"));
    EXPECT_EQ(app->view.pending_group_delete, "我的錢包");
    EXPECT_TRUE(h.shows("確定刪除（連同 2 個地址）"));
    EXPECT_EQ(buttons_after("2 個地址"), (V{"確定刪除（連同 2 個地址）", "取消"}));
    ASSERT_TRUE(click_after("🗑", "0 個地址"));
    EXPECT_EQ(app->view.pending_group_delete, "空的");
    EXPECT_FALSE(h.shows("確定刪除（連同 2 個地址）"));
    EXPECT_TRUE(h.shows("確定刪除"));
    ASSERT_TRUE(h.click("取消"));
    EXPECT_FALSE(app->view.pending_group_delete);
    EXPECT_TRUE(queued.empty());

    ASSERT_TRUE(click_after("🗑", "2 個地址"));
    ASSERT_TRUE(h.click("確定刪除（連同 2 個地址）"));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::get<act::DeleteGroup>(queued[0]).name, "我的錢包");
    EXPECT_EQ(app->records.groups.size(), 2u);
    EXPECT_EQ(store::load_addresses().size(), 2u);  // TRON and the entry of no group
}

// A typed threshold is taken as typed or refused on the status line, the threshold kept.
TEST_F(GroupListTest, TypedThresholdIsTakenOrRefused) {
    show();
    struct Case {
        const char* typed;
        const char* refusal;  // empty: taken
    };
    for (Case c : {Case{"99999999999999999", "超出範圍，可填 0～10000000000000"}, Case{"-5", "超出範圍，可填 0～10000000000000"},
                   Case{"12.5", "只能填整數，可填 0～10000000000000"}, Case{"2500000", ""}}) {
        SCOPED_TRACE(c.typed);
        queued.clear();
        app->view.status.reset();
        const double before = app->records.groups[1].big;
        ASSERT_TRUE(h.type_into("##big", c.typed));
        if (*c.refusal) {
            EXPECT_EQ(app->records.groups[1].big, before);
            EXPECT_TRUE(queued.empty());
            ASSERT_TRUE(app->view.status);
            EXPECT_EQ(app->view.status->text, c.refusal);
            // The field stays with what was typed, the keyboard back in it in the frame after;
            // Escape closes it.
            EXPECT_FALSE(h.shows("##big"));
            h.frame();
            h.press(ImGuiKey_Escape);
            EXPECT_TRUE(h.shows("##big"));
            EXPECT_EQ(app->records.groups[1].big, before);
            continue;
        }
        EXPECT_EQ(app->records.groups[1].big, 2500000);
        EXPECT_FALSE(app->view.status);
        ASSERT_FALSE(queued.empty());
        EXPECT_TRUE(std::all_of(queued.begin(), queued.end(), [](const auto& a) { return is<act::SaveGroups>(a); }));
        EXPECT_EQ(store::load_groups()[1].big, 2500000);
    }
}

TEST_F(GroupListTest, RenameShowsTheFieldAndEnterCommitsOnce) {
    show();
    ASSERT_TRUE(click_after("✏", "2 個地址"));
    ASSERT_TRUE(app->view.group_rename);
    EXPECT_FALSE(h.shows("📁 我的錢包"));
    EXPECT_FALSE(h.shows("2 個地址"));
    ASSERT_NE(h.find("群組名稱"), nullptr);
    EXPECT_EQ(h.find("群組名稱")->kind, app::ui::ItemKind::TextField);
    type_at_end("2");
    EXPECT_EQ(app->view.group_rename->second, "我的錢包2");
    queued.clear();
    h.press(ImGuiKey_Enter);
    h.frame();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(is<act::CommitGroupRename>(queued[0]));
    EXPECT_TRUE(h.shows("📁 我的錢包2"));
    EXPECT_EQ(app->records.addresses[0].group, "我的錢包2");
}

// The editors take the focus once, so a confirm button clicked while one is open still works:
// the edit is committed first.
TEST_F(GroupListTest, ConfirmButtonsWorkWhileAnEditorIsOpen) {
    show();
    ASSERT_TRUE(click_after("🗑", "0 個地址"));
    ASSERT_TRUE(click_after("✏", "2 個地址"));
    type_at_end("X");
    ASSERT_TRUE(h.click("確定刪除"));
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_TRUE(is<act::BeginGroupRename>(queued[0]));
    EXPECT_TRUE(is<act::CommitGroupRename>(queued[1]));
    EXPECT_EQ(std::get<act::DeleteGroup>(queued[2]).name, "空的");
    EXPECT_EQ(app->records.groups.size(), 2u);
    EXPECT_EQ(app->records.groups[0].name, "我的錢包X");

    queued.clear();
    ASSERT_TRUE(click_after("🗑", "交易所熱錢包"));
    ASSERT_TRUE(click_after("✏", "我的 BTC 收款"));
    ASSERT_TRUE(h.find("備註，例如：冷錢包 BTC"));
    type_at_end("Y");
    ASSERT_TRUE(h.click("確定移除"));
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_TRUE(is<act::BeginLabelEdit>(queued[0]));
    EXPECT_TRUE(is<act::CommitLabel>(queued[1]));
    EXPECT_EQ(std::get<act::DeleteAddress>(queued[2]).index, 2u);
    EXPECT_EQ(app->records.addresses[0].label, "我的 BTC 收款Y");
    EXPECT_EQ(app->records.addresses.size(), 3u);
    EXPECT_TRUE(std::none_of(app->records.addresses.begin(), app->records.addresses.end(),
                             [](const store::AddressEntry& e) { return e.addr == TRON; }));
}

// The armed delete belongs to the address, not to its place: it follows the entry when the list
// is reordered or shortened in between.
TEST_F(GroupListTest, ArmedDeleteFollowsItsAddress) {
    app->records.addresses[2].group = "我的錢包";  // BTC, EVM, TRON in one group
    app->records.addresses.insert(app->records.addresses.begin(), {"前面的", "DEa7damK8MsbdCJztidBasZKVsDLJifWfE", "空的", false});
    show();
    ASSERT_TRUE(click_after("🗑", "冷錢包・以太坊"));
    EXPECT_EQ(app->view.pending_address_delete, 2u);
    ASSERT_TRUE(click_after("⬆", "交易所熱錢包"));  // TRON moves above the armed entry
    EXPECT_EQ(app->records.addresses[3].addr, EVM);
    EXPECT_EQ(app->view.pending_address_delete, 3u);
    ASSERT_TRUE(click_after("🗑", "1 個地址"));
    ASSERT_TRUE(h.click("確定刪除（連同 1 個地址）"));  // removes the first entry of the list
    EXPECT_EQ(app->view.pending_address_delete, 2u);
    ASSERT_TRUE(h.click("確定移除"));
    V left;
    for (const store::AddressEntry& e : app->records.addresses) left.push_back(e.label);
    EXPECT_EQ(left, (V{"我的 BTC 收款", "交易所熱錢包", "迷路的"}));
    EXPECT_EQ(store::load_addresses().size(), 3u);
}

// Deletes one after another, each seen in a frame before the next, are each told to the list
// from the rows it last drew: it keeps its rows instead of describing them all again, and shows
// what is left.
TEST_F(GroupListTest, DeletesInARowAreFollowedFromTheRowsShown) {
    app->records.groups.insert(app->records.groups.begin(), {"另一組", 1000000.0, false});
    // Cards of one chain each, short enough to be all in view.
    auto& list = app->records.addresses;
    list.insert(list.begin() + 1, {{"卡 0", BTC, "我的錢包", false}, {"卡 1", BTC, "我的錢包", false}});
    for (int i = 0; i < 2; ++i) list.push_back({"另一組的卡", BTC, "另一組", false});
    show();
    struct Delete {
        std::string tool, after, confirm, gone;
    };
    const std::vector<Delete> deletes = {
        {"🗑", "卡 1", "確定移除", "卡 1"},
        {"🗑", "卡 0", "確定移除", "卡 0"},  // the second in a row
        {"🗑", "2 個地址", "確定刪除（連同 2 個地址）", "📁 另一組"},  // a group, above the cards
        {"🗑", "冷錢包・以太坊", "確定移除", "冷錢包・以太坊"},
    };
    for (const Delete& d : deletes) {
        SCOPED_TRACE(d.after);
        const std::uint64_t drawn = app::group_list_layout(*app);
        ASSERT_TRUE(click_after(d.tool, d.after));
        ASSERT_TRUE(h.click(d.confirm));
        h.frame();
        EXPECT_FALSE(h.shows(d.gone));
        const std::optional<app::ui::LazyList::Removal> removal = app::group_list_removal(*app, 0);
        ASSERT_TRUE(removal.has_value());
        EXPECT_NE(std::find(removal->from.begin(), removal->from.end(), drawn), removal->from.end())
            << "told from the rows drawn before the delete";
    }
    EXPECT_TRUE(h.shows("我的 BTC 收款"));
    EXPECT_TRUE(h.shows("交易所熱錢包"));
}

TEST_F(GroupListTest, MoveMenuMovesTheAddressAndSaves) {
    show();
    ASSERT_TRUE(click_after("移到…", "冷錢包・以太坊"));
    // The menu lists the other groups (drawn before the headers that follow the card).
    EXPECT_EQ(count(h, "👁 觀察名單"), 2);
    EXPECT_EQ(count(h, "📁 空的"), 2);
    EXPECT_EQ(count(h, "📁 我的錢包"), 1);  // the header only
    EXPECT_EQ(h.find("👁 觀察名單")->kind, app::ui::ItemKind::Button);
    ASSERT_TRUE(h.click("👁 觀察名單"));
    ASSERT_EQ(queued.size(), 1u);
    const auto& move = std::get<act::MoveAddressToGroup>(queued[0]);
    EXPECT_EQ(move.group, "觀察名單");
    EXPECT_EQ(move.index, 1u);
    EXPECT_EQ(count(h, "📁 空的"), 1);  // the menu closed
    // In the watch group now, cold flag cleared, and saved.
    EXPECT_EQ(app->records.addresses[1].group, "觀察名單");
    EXPECT_FALSE(app->records.addresses[1].cold);
    std::vector<store::AddressEntry> saved = store::load_addresses();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[1].group, "觀察名單");
    EXPECT_FALSE(saved[1].cold);
    EXPECT_TRUE(h.shows("2 個地址") && h.shows("1 個地址"));
    EXPECT_EQ(buttons_after("冷錢包・以太坊"), (V{"🗑", "✏", "移到…"}));
}

// A double-click on a delete's confirm button acts on its row only: the row goes, and the second
// press does not reach the control that moved under the pointer in its place (the next group's
// tools, the next card's); a single click on that control after the double-click time does.
TEST_F(GroupListTest, ADoubleClickActsOnlyOnTheConfirmedRow) {
    struct Case {
        const char* arm_after;  // the 🗑 drawn after this text arms the delete
        std::string confirm;
        std::function<void(app::App&)> expected;  // the one change the delete makes
    };
    const std::vector<Case> cases = {
        {"1 個地址", "確定刪除（連同 1 個地址）",
         [](app::App& a) {
             a.records.groups.erase(a.records.groups.begin() + 1);
             a.records.addresses.erase(a.records.addresses.begin() + 2);
         }},
        {"我的 BTC 收款", "確定移除", [](app::App& a) { a.records.addresses.erase(a.records.addresses.begin()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirm);
        start_list();
        queued.clear();
        show();
        h.settle();
        ASSERT_TRUE(click_after("🗑", c.arm_after));
        const viewtest::DrawnItem* confirm = h.find(c.confirm);
        ASSERT_NE(confirm, nullptr);
        const ImVec2 at((confirm->x0 + confirm->x1) / 2, (confirm->y0 + confirm->y1) / 2);
        auto expected = viewtest::fixture_app();
        expected->records = app->records;
        c.expected(*expected);

        h.double_click_at(at);
        h.settle();
        ASSERT_EQ(queued.size(), 1u) << "the second press acted too";
        EXPECT_EQ(app->records.groups, expected->records.groups);
        EXPECT_EQ(app->records.addresses, expected->records.addresses);
        EXPECT_EQ(h.context()->OpenPopupStack.Size, 0) << "a menu opened";
        EXPECT_FALSE(app->view.label_edit || app->view.group_rename) << "an editor opened";
        EXPECT_FALSE(app->view.pending_address_delete || app->view.pending_group_delete);
        // Another control stands where the confirm button was.
        const auto under = std::find_if(h.items().begin(), h.items().end(), [&](const viewtest::DrawnItem& i) {
            return i.kind == app::ui::ItemKind::Button && i.visible && i.x0 <= at.x && at.x < i.x1 && i.y0 <= at.y &&
                   at.y < i.y1;
        });
        ASSERT_NE(under, h.items().end()) << "no control moved under the pointer";
        SCOPED_TRACE(under->label);

        h.click_at(at);
        h.settle();
        EXPECT_TRUE(queued.size() > 1 || h.context()->OpenPopupStack.Size > 0) << "a click later did not act";
        if (h.context()->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
    }
}

// The move menu goes with its card: wheeling the list with the menu open closes the menu rather
// than leave it standing where the card was.
TEST_F(GroupListTest, MoveMenuClosesWhenItsCardMoves) {
    for (int i = 0; i < 30; ++i) {
        char addr[64];
        std::snprintf(addr, sizeof addr, "0x%040x", i + 1);
        app->records.addresses.push_back({"卡 " + std::to_string(i), addr, "我的錢包", false});
    }
    show();
    h.settle();
    ASSERT_TRUE(click_after("移到…", "我的 BTC 收款"));
    h.settle();
    ASSERT_EQ(h.context()->OpenPopupStack.Size, 1) << "the menu did not open";
    const ImGuiWindow* list = list_window();
    ASSERT_NE(list, nullptr);
    h.hover(ImVec2(list->Pos.x + 20, list->Pos.y + list->Size.y - 20));
    EXPECT_EQ(h.context()->OpenPopupStack.Size, 1) << "the menu closed while its card stood still";
    ImGui::GetIO().MouseWheel = -1;
    h.frame();
    ImGui::GetIO().MouseWheel = 0;
    h.settle();
    EXPECT_GT(list->Scroll.y, 0) << "the list did not scroll";
    EXPECT_EQ(h.context()->OpenPopupStack.Size, 0) << "the menu stayed open, away from its card";
}

// A long list builds only the cards in view; the others keep their place, and a card whose note
// is being edited is built wherever it is.
TEST_F(GroupListTest, CardsOutOfViewKeepTheirPlace) {
    for (int i = 0; i < 20; ++i)
        app->records.addresses.push_back({"更多 " + std::to_string(i), "not an address " + std::to_string(i), "我的錢包", false});
    // The cards' glyphs are built beforehand, in another context: a frame that needs a missing
    // glyph is drawn again at once, and that second drawing would already know the heights (and
    // would have scrolled to the note's editor opened below). The editor's are built too.
    app->view.label_edit = std::make_pair(app->records.addresses.size() - 1, std::string("更多 19"));
    viewtest::ViewHarness().frame([this] {
        app::Actions ignored;
        app::central_panel(*app, ignored);
        app::ui::label("備註，例如：冷錢包 BTC");
    });
    app->view.label_edit.reset();
    show();  // the cards in view are built; the others take the height of their kind
    EXPECT_FALSE(h.shows("更多 19"));
    h.settle();  // and once more at the width the scroll bar leaves
    const float height = list_height();  // down to the last group's header, below all cards
    h.frame();
    EXPECT_FALSE(h.shows("更多 19"));
    EXPECT_TRUE(h.shows("我的 BTC 收款"));
    EXPECT_FLOAT_EQ(list_height(), height);

    app->view.label_edit = std::make_pair(app->records.addresses.size() - 1, std::string("更多 19"));
    h.frame();
    EXPECT_TRUE(h.shows("備註，例如：冷錢包 BTC"));
    EXPECT_FALSE(h.shows("更多 18"));
}

// Notes in scripts the Chinese face lacks are drawn from another installed face, and invisible
// characters take no room: nothing shows the replacement mark.
TEST_F(GroupListTest, LabelsInOtherScriptsAndInvisibleCharacters) {
    app->records.addresses[0].label = "כספת המשפחה ₿";
    app->records.addresses[1].label = "محفظة باردة";
    show();
    EXPECT_TRUE(h.shows("כספת המשפחה ₿"));
    EXPECT_TRUE(h.shows("محفظة باردة"));
    EXPECT_EQ(h.replacement_marks(), 0);

    app->records.addresses[1].label = "錢包備註";
    h.frame();
    const viewtest::DrawnItem* plain = h.find("錢包備註");
    ASSERT_NE(plain, nullptr);
    const float width = plain->x1 - plain->x0;
    for (const char* invisible : {"\u200B", "\u200C", "\u200D", "\u200E", "\u200F", "\u202A", "\u202B", "\u202C",
                                  "\u202D", "\u202E", "\u2060", "\u2066", "\u2067", "\u2068", "\u2069", "\uFEFF",
                                  "\u00AD", "\u061C", "\uFE0F", "\U000E0067", "\U000E0100"}) {
        const std::string note = std::string("錢包") + invisible + "備註";
        app->records.addresses[1].label = note;
        h.frame();
        const viewtest::DrawnItem* item = h.find(note);
        ASSERT_NE(item, nullptr) << note;
        EXPECT_FLOAT_EQ(item->x1 - item->x0, width) << note;
        EXPECT_EQ(h.replacement_marks(), 0) << note;
    }
}

// The note's editor gets the invisible characters too, so editing keeps them.
TEST_F(GroupListTest, EditingALabelKeepsItsInvisibleCharacters) {
    app->records.addresses[0].label = "❤\uFE0F 家\u200D人";
    show();
    ASSERT_TRUE(click_after("✏", "❤\uFE0F 家\u200D人"));
    type_at_end("的");
    EXPECT_EQ(h.replacement_marks(), 0);
    h.press(ImGuiKey_Enter);
    h.frame();
    EXPECT_EQ(app->records.addresses[0].label, "❤\uFE0F 家\u200D人的");
}

// Of very many groups only the headers in view are built (and valued), yet scrolling reaches
// the last one, whose tools then work.
TEST_F(GroupListTest, ManyGroupsBuildOnlyTheHeadersInView) {
    constexpr int GROUPS = 20000;
    for (int i = 0; i < GROUPS; ++i) app->records.groups.push_back({"群組 " + std::to_string(i), 1000000.0, i % 3 == 0});
    app->records.groups.push_back({"最後一組", 1000000.0, false});
    app->records.addresses.push_back({"最後的地址", "not an address at the end", "最後一組", false});
    app->market.bitopro_prices = {{"btc_twd", 2000000.0}};
    show();
    h.settle();  // the scroll bar came and narrowed the list: what was measured is measured again
    auto headers = [this] {
        int n = 0;
        for (const viewtest::DrawnItem& item : h.items()) n += item.label.starts_with("📁 ") || item.label.starts_with("👁 ");
        return n;
    };
    EXPECT_GT(headers(), 0);
    EXPECT_LT(headers(), 40) << "a window of 860 points shows a few dozen headers at most";
    EXPECT_FALSE(h.shows("📁 最後一組"));

    ImGuiWindow* list = list_window();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(viewtest::scroll_to_end_until(h, list, [this] { return h.shows("最後的地址"); }));
    ASSERT_TRUE(h.shows("📁 最後一組"));
    EXPECT_TRUE(h.shows("最後的地址"));
    EXPECT_LT(headers(), 40);
    ASSERT_TRUE(click_after("✏", "📁 最後一組"));
    ASSERT_TRUE(app->view.group_rename.has_value());
    EXPECT_EQ(app->view.group_rename->first, "最後一組");
}
