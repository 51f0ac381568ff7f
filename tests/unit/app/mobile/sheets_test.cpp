// The phone's group and address sheets: which tools each shows, the two-step deletes, and the
// editors their pencil and threshold buttons open.
#include <gtest/gtest.h>

#include "app/state/phone_prompt.h"
#include "app/mobile/address_list.h"
#include "phone_fixture.h"
#include "store/addresses.h"

using viewtest::is;
namespace act = app::act;
using V = std::vector<std::string>;

class PhoneSheets : public phonetest::PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        // A third group with an address first in it though not first in the list.
        app->records.groups.push_back({"家人", 1000000, false});
        app->records.addresses.push_back({"爸爸", "DEa7damK8MsbdCJztidBasZKVsDLJifWfE", "家人", false});
        app->records.addresses.push_back({"媽媽", "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", "家人", false});
        show(mobile::address_list);
    }
    // The tools of the group whose count line begins with `count`, or of the card `note`.
    V group_tools(std::string_view count_line) const { return buttons_after(count_line); }
    V card_tools(std::string_view note) const {
        // Past the card's copy button to the sheet: the buttons after the card's last text.
        V out;
        bool in_card = false;
        for (std::size_t k = 0; k < h.items().size(); ++k) {
            const viewtest::DrawnItem& item = h.items()[k];
            if (item.label == note) in_card = true;
            else if (in_card && item.kind == app::ui::ItemKind::Text && item.label.ends_with("個地址")) break;
            else if (in_card && item.kind == app::ui::ItemKind::Card) break;
            if (in_card && !out.empty() && (item.kind != app::ui::ItemKind::Button || item.label == "＋ 新群組")) break;
            if (in_card && item.kind == app::ui::ItemKind::Button && item.label != "複製") out.push_back(item.label);
        }
        return out;
    }
};

TEST_F(PhoneSheets, ToolsOfEachGroupAndCard) {
    EXPECT_EQ(group_tools("2 個地址"), (V{"✏ 名稱", "👁 設為觀察組", "🗑"})) << "the first group has no ⬆ 上移";
    EXPECT_EQ(group_tools("1 個地址\u3000觀察組：不算進總資產，變動超過 NT$ 500000 才通知"),
              (V{"✏ 名稱", "👁 觀察組 ✓", "大額門檻", "⬆ 上移", "🗑"}));
    EXPECT_EQ(card_tools("我的 BTC 收款"), (V{"✏ 備註", "🧊 設為冷錢包", "移到…", "🗑 移除"}));
    EXPECT_EQ(card_tools("冷錢包・以太坊"), (V{"✏ 備註", "🧊 冷錢包", "⬆ 上移", "移到…", "🗑 移除"}));
    EXPECT_EQ(card_tools("交易所熱錢包"), (V{"✏ 備註", "移到…", "🗑 移除"})) << "no cold wallet in a watch group";
    EXPECT_EQ(card_tools("爸爸"), (V{"✏ 備註", "🧊 設為冷錢包", "移到…", "🗑 移除"}))
        << "first of its group though not first of the list";
    EXPECT_EQ(card_tools("媽媽"), (V{"✏ 備註", "🧊 設為冷錢包", "⬆ 上移", "移到…", "🗑 移除"}));

    // With one group there is nowhere to move to.
    app->records.groups.resize(1);
    app->records.addresses.resize(2);
    app->figures.changed(app::figure_inputs::LIST);
    h.frame();
    EXPECT_EQ(card_tools("我的 BTC 收款"), (V{"✏ 備註", "🧊 設為冷錢包", "🗑 移除"}));
}

TEST_F(PhoneSheets, ButtonsQueueTheirActions) {
    ASSERT_TRUE(click_after("🧊 設為冷錢包", "我的 BTC 收款"));
    ASSERT_TRUE(click_after("⬆ 上移", "媽媽"));
    ASSERT_TRUE(click_after("⬆ 上移", "1 個地址\u3000觀察組：不算進總資產，變動超過 NT$ 500000 才通知"));
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(std::get<act::ToggleCold>(queued[0]).index, 0u);
    EXPECT_EQ(std::get<act::MoveAddressUp>(queued[1]).index, 4u);
    EXPECT_EQ(std::get<act::MoveGroupUp>(queued[2]).name, "觀察名單");
    EXPECT_TRUE(app->records.addresses[0].cold);
    EXPECT_EQ(app->records.addresses[3].label, "媽媽");
    EXPECT_EQ(app->records.groups[0].name, "觀察名單");
    EXPECT_EQ(store::load_groups(), app->records.groups);

    // Making a group a watch group clears its cold wallets, and takes their toggles away.
    queued.clear();
    ASSERT_TRUE(click_after("👁 設為觀察組", "2 個地址"));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::get<act::ToggleWatchGroup>(queued[0]).name, "我的錢包");
    EXPECT_FALSE(app->records.addresses[0].cold || app->records.addresses[1].cold);
    EXPECT_FALSE(h.shows("🧊 冷錢包"));
}

TEST_F(PhoneSheets, DeletesAskFirst) {
    ASSERT_TRUE(click_after("🗑", "2 個地址"));
    EXPECT_EQ(app->view.pending_group_delete, "我的錢包");
    EXPECT_EQ(group_tools("2 個地址"), (V{"確定刪除（連同 2 個地址）", "取消"}));
    ASSERT_TRUE(h.click("取消"));
    EXPECT_FALSE(app->view.pending_group_delete);

    // Arming a second card moves the confirmation there.
    ASSERT_TRUE(click_after("🗑 移除", "我的 BTC 收款"));
    EXPECT_EQ(app->view.pending_address_delete, 0u);
    ASSERT_TRUE(click_after("🗑 移除", "爸爸"));
    EXPECT_EQ(app->view.pending_address_delete, 3u);
    EXPECT_EQ(card_tools("我的 BTC 收款").front(), "✏ 備註");
    EXPECT_EQ(card_tools("爸爸"), (V{"確定移除", "取消"}));
    ASSERT_TRUE(h.click("確定移除"));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::get<act::DeleteAddress>(queued[0]).index, 3u);
    EXPECT_FALSE(app->view.pending_address_delete);
    EXPECT_FALSE(h.shows("爸爸"));
    EXPECT_EQ(store::load_addresses().size(), 4u);

    // An empty group asks without a count.
    app->records.groups.push_back({"空的", 1000000, false});
    app->figures.changed(app::figure_inputs::LIST);
    h.frame();
    ASSERT_TRUE(click_after("🗑", "0 個地址"));
    EXPECT_TRUE(h.shows("確定刪除"));
    ASSERT_TRUE(h.click("確定刪除"));
    EXPECT_EQ(std::get<act::DeleteGroup>(queued.back()).name, "空的");
    EXPECT_FALSE(h.shows("0 個地址"));
}

TEST_F(PhoneSheets, PencilsAndThresholdOpenTheEditor) {
    struct Case {
        const char* button;
        std::string after;
        std::string key;
        std::string text;
    };
    for (const Case& c : {Case{"✏ 名稱", "2 個地址", "grename:我的錢包", "我的錢包"},
                          Case{"✏ 備註", "冷錢包・以太坊", "label:1", "冷錢包・以太坊"},
                          Case{"大額門檻", "▼ 👁 觀察名單", "gbig:觀察名單", "500000"}}) {
        SCOPED_TRACE(c.button);
        app->view.phone_prompt.reset();
        ASSERT_TRUE(click_after(c.button, c.after));
        ASSERT_TRUE(app->view.phone_prompt);
        EXPECT_EQ(app::prompt_key(*app->view.phone_prompt), c.key);
        EXPECT_EQ(app->view.phone_prompt->text, c.text);
        EXPECT_FALSE(app->view.group_rename || app->view.label_edit) << "no desktop inline editor in the phone layout";
    }
    // The threshold's button queues nothing: the editor saves.
    EXPECT_FALSE(is<act::SaveGroups>(queued.back()));
}
