// The phone editor window: its fields for every kind of value, committing with "確定" or Enter
// through the desktop's actions and saves, cancelling with "取消", and covering the page.
#include <gtest/gtest.h>

#include "app/state/phone_prompt.h"
#include "app/mobile/address_list.h"
#include "app/mobile/prompt_window.h"
#include "phone_fixture.h"
#include "store/addresses.h"
#include "store/settings.h"

using viewtest::is;
namespace act = app::act;
using Field = app::PhonePrompt::Field;

class PhonePrompt : public phonetest::PhoneTest {
protected:
    // The address list under the editor, as the phone frame draws them.
    void show_with_list() {
        h.bare_frame([this] {
            app::Actions actions;
            const ImGuiViewport* vp = ImGui::GetMainViewport();
            ImGui::SetNextWindowPos(vp->WorkPos);
            ImGui::SetNextWindowSize(vp->WorkSize);
            ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration);
            mobile::address_list(*app, actions);
            ImGui::End();
            mobile::prompt_window(*app, actions);
            apply(actions);
        });
    }
    // Replaces the field's text with `text` once its focus has arrived.
    void retype(std::string_view text) {
        h.frame();
        h.press(ImGuiKey_End);
        for (int i = 0; i < 40; ++i) h.press(ImGuiKey_Backspace);
        h.type(text);
    }
};

TEST_F(PhonePrompt, TitlesAndRanges) {
    EXPECT_EQ(mobile::prompt_title(Field::GroupBig), "大額門檻（NT$）");
    EXPECT_EQ(mobile::prompt_title(Field::DustTwd), "粉塵門檻（NT$）");
    EXPECT_EQ(app::prompt_range_text(Field::QueryMinutes), "可填 5～1440");
    EXPECT_EQ(app::prompt_range_text(Field::GroupBig), "可填 0～10000000000000");
    EXPECT_EQ(mobile::prompt_subject(*app, app::label_prompt(app->records, 1)), "0x5aAeb6…1BeAed");
    EXPECT_EQ(mobile::prompt_subject(*app, app::label_prompt(app->records, 9)), "");
    EXPECT_EQ(mobile::prompt_subject(*app, app::settings_prompt(app->records.settings, Field::DustTwd)), "");
}

TEST_F(PhonePrompt, RenameCommitsWithTheButtonAndCoversThePage) {
    app->view.phone_prompt = app::group_name_prompt("我的錢包");
    show_with_list();
    EXPECT_TRUE(h.shows("群組名稱"));
    ASSERT_TRUE(h.find("##prompt_text"));
    retype("主錢包");
    EXPECT_EQ(app->view.phone_prompt->text, "主錢包");
    EXPECT_TRUE(queued.empty()) << "typing commits nothing";
    // The page beneath takes no click while the editor is open, and a tap beside the editor
    // commits nothing.
    ASSERT_TRUE(h.click("🗑 移除"));
    EXPECT_FALSE(app->view.pending_address_delete);
    EXPECT_TRUE(queued.empty());
    ASSERT_TRUE(h.click("確定"));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::get<act::RenameGroup>(queued[0]).from, "我的錢包");
    EXPECT_EQ(std::get<act::RenameGroup>(queued[0]).to, "主錢包");
    EXPECT_FALSE(app->view.phone_prompt);
    EXPECT_EQ(app->records.groups[0].name, "主錢包");
    EXPECT_EQ(store::load_groups()[0].name, "主錢包");
    EXPECT_EQ(store::load_addresses()[0].group, "主錢包");
    EXPECT_FALSE(h.shows("##prompt_text"));
    EXPECT_TRUE(h.shows("▼ 📁 主錢包"));
}

TEST_F(PhonePrompt, EnterCommitsTheLabel) {
    app->view.phone_prompt = app::label_prompt(app->records, 2);
    show_with_list();
    EXPECT_TRUE(h.shows("備註"));
    retype("  交易所  ");
    h.press(ImGuiKey_Enter);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::get<act::SetLabel>(queued[0]).index, 2u);
    EXPECT_EQ(app->records.addresses[2].label, "交易所");
    EXPECT_EQ(store::load_addresses()[2].label, "交易所");
}

TEST_F(PhonePrompt, CancelChangesNothing) {
    for (app::PhonePrompt prompt : {app::group_name_prompt("我的錢包"), app::group_big_prompt(app->records.groups[1])}) {
        app->view.phone_prompt = prompt;
        show_with_list();
        retype(prompt.field == Field::GroupBig ? "42" : "別的名字");
        ASSERT_TRUE(h.click("取消"));
        EXPECT_FALSE(app->view.phone_prompt);
        EXPECT_TRUE(queued.empty());
        EXPECT_EQ(app->records.groups[0].name, "我的錢包");
        EXPECT_EQ(app->records.groups[1].big, 500000);
    }
}

// A number outside its range is refused with the range, the editor staying open with what was
// typed; a refused rename or note likewise. In range, the number is saved.
TEST_F(PhonePrompt, RefusedValuesKeepTheEditorOpen) {
    struct Case {
        app::PhonePrompt prompt;
        std::string typed;
        std::string refusal;  // empty: taken and saved
        double stored;
    };
    const std::vector<Case> cases = {
        {app::group_big_prompt(app->records.groups[1]), "99999999999999999", "超出範圍，可填 0～10000000000000", 0},
        {app::group_big_prompt(app->records.groups[1]), "12abc.5", "只能填整數，可填 0～10000000000000", 0},
        {app::group_big_prompt(app->records.groups[1]), "2501", "", 2501},
        {app::settings_prompt(app->records.settings, Field::QueryMinutes), "2", "超出範圍，可填 5～1440", 0},
        {app::settings_prompt(app->records.settings, Field::WatchMinutes), "90", "", 90},
        {app::settings_prompt(app->records.settings, Field::DustTwd), "-3", "超出範圍，可填 0～100000", 0},
        {app::group_name_prompt("我的錢包"), "觀察名單", "已經有叫「觀察名單」的群組", 0},
        {app::group_name_prompt("我的錢包"), "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十多",
         "群組名稱最多 40 個字", 0},
        {app::label_prompt(app->records, 0), std::string(401, 'n'), "備註最多 400 個字", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        queued.clear();
        const double big_before = app->records.groups[1].big;
        const std::string label_before = app->records.addresses[0].label;
        app->view.phone_prompt = c.prompt;
        show_with_list();
        EXPECT_TRUE(h.shows(mobile::prompt_title(c.prompt.field)));
        const bool number = app::is_number_prompt(c.prompt.field);
        if (number) EXPECT_TRUE(h.shows(app::prompt_range_text(c.prompt.field)));
        retype(c.typed);
        ASSERT_TRUE(h.click("確定"));
        h.frame();
        if (!c.refusal.empty()) {
            EXPECT_TRUE(queued.empty());
            ASSERT_TRUE(app->view.phone_prompt) << "the editor stays open";
            EXPECT_TRUE(h.shows(c.refusal)) << "the refusal under the field";
            EXPECT_EQ(app->view.phone_prompt->text, c.typed) << "what was typed stays";
            EXPECT_EQ(app->records.groups[0].name, "我的錢包");
            EXPECT_EQ(app->records.groups[1].big, big_before);
            EXPECT_EQ(app->records.addresses[0].label, label_before);
            // Typing again takes the refusal away.
            ASSERT_TRUE(h.click(number ? "##prompt_number" : "##prompt_text"));
            h.type("0");
            h.frame();
            EXPECT_FALSE(h.shows(c.refusal));
            ASSERT_TRUE(h.click("取消"));
            continue;
        }
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_FALSE(app->view.phone_prompt);
        const bool group = c.prompt.field == Field::GroupBig;
        EXPECT_TRUE(group ? is<act::SaveGroups>(queued[0]) : is<act::SaveSettings>(queued[0]));
        const store::Settings saved = store::load_settings();
        const double stored = group                                   ? store::load_groups()[1].big
                              : c.prompt.field == Field::DustTwd      ? saved.dust_twd
                              : c.prompt.field == Field::QueryMinutes ? double(saved.minutes)
                                                                      : double(saved.watch_minutes);
        EXPECT_EQ(stored, c.stored);
    }
}

// Enter held on a refused value: the toolkit repeats it once the field has the keyboard back, the
// repeat is refused alike and the field keeps the keyboard, so what is typed after the key comes
// up goes on in the field.
TEST_F(PhonePrompt, AHeldEnterOnARefusedValueKeepsTheKeyboard) {
    app->view.phone_prompt = app::group_name_prompt("我的錢包");
    show_with_list();
    retype("觀察名單");
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[ImGuiKey_Enter] = true;
    for (int i = 0; i < 3; ++i) h.frame();  // refused; the field takes the keyboard back
    ASSERT_TRUE(app->view.phone_prompt);
    EXPECT_EQ(app->view.phone_prompt->refusal, "已經有叫「觀察名單」的群組");
    io.DeltaTime = 0.3f;  // past the toolkit's repeat delay, the key still down
    h.frame();
    io.DeltaTime = 1.0f / 60.0f;
    io.KeysDown[ImGuiKey_Enter] = false;
    h.settle();  // as the window does before it rests
    h.type("二");
    ASSERT_TRUE(app->view.phone_prompt);
    EXPECT_EQ(app->view.phone_prompt->text, "觀察名單二") << "the key typed after the held Enter was lost";
    h.press(ImGuiKey_Enter);
    EXPECT_FALSE(app->view.phone_prompt);
    EXPECT_EQ(app->records.groups[0].name, "觀察名單二");
}
