// The menus, lists and windows of both layouts opened over a realistic list (34 addresses on
// every chain in 7 groups, two of them watch groups, the longest allowed group name, long notes
// in several scripts, both alarms on), at the smallest and the default size of each layout, in
// every palette: each stays inside the screen. With AMBERVANE_VIEW_PICTURES set, each situation
// is also left there as a picture, for a person to look at.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/draw/fonts.h"
#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/state/launch_options.h"
#include "app/views/bottom_bar.h"
#include "store/list_text.h"
#include "support/draw_picture.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"
#include "zq_theme/apply.h"
#include "zq_theme/menus.h"

namespace fs = std::filesystem;

namespace {

using viewtest::Screen;
using viewtest::ViewHarness;

const fs::path FIXTURES = fs::path(AMBERVANE_SOURCE_DIR) / "tests" / "window";

// Thirty addresses of the share fixture, four more, and groups renamed and added so that the
// list has seven groups with the longest names and notes the program allows.
std::unique_ptr<app::App> realistic_app(const fs::path& dir) {
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(FIXTURES / "importshare_share_data"))
        fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(FIXTURES / "topbar_data" / "events.json", dir / "events.json", fs::copy_options::overwrite_existing);
    app::LaunchOptions options;
    options.data_dir = dir;
    options.no_query = true;
    auto a = app::load_app_state(options);
    const std::string longest = "長期持有與家族信託共同管理的多鏈冷錢包及交易所熱錢包觀察名單第一組";  // 40 characters
    a->records.groups.push_back({longest, 3000000.0, true});
    a->records.groups.push_back({"Famille Müller – épargne", 1000000.0, false});
    a->records.groups.push_back({"工作室營收", 1000000.0, false});
    a->records.groups.push_back({"NFT 與 DeFi 實驗", 1000000.0, false});
    const char* moved[] = {longest.c_str(), "Famille Müller – épargne", "工作室營收", "NFT 與 DeFi 實驗"};
    for (std::size_t i = 0; i < a->records.addresses.size(); ++i)
        if (i % 5 == 4) a->records.addresses[i].group = moved[(i / 5) % 4];
    a->records.addresses[0].label = "爸爸的退休金冷錢包（紙本備份放在銀行保險箱，每季核對一次餘額，勿動用）";
    a->records.addresses[1].label = "Épargne de Zoé – ne pas toucher avant 2030 (copie papier)";
    for (const char* addr : {"0xde0B295669a9FD93d5F28D9Ec85E40f4cb697BAe", "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb",
                             "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh", "DEa7damK8MsbdCJztidBasZKVsDLJifWfE"})
        a->records.addresses.push_back({"新加的地址", addr, "工作室營收", false});
    a->records.settings.cold_alert = true;
    a->records.settings.dust_alert = true;
    a->view.status = app::make_notice(zq_theme::SUCCESS, "已複製地址（貼上後記得核對頭尾）");
    return a;
}

// Every window drawn in the last frame lies inside the screen.
void expect_inside(const Screen& screen, const std::string& what) {
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
        EXPECT_GE(w->Pos.x, -0.5f) << what << ": " << w->Name;
        EXPECT_GE(w->Pos.y, -0.5f) << what << ": " << w->Name;
        EXPECT_LE(w->Pos.x + w->Size.x, screen.width + 0.5f) << what << ": " << w->Name;
        EXPECT_LE(w->Pos.y + w->Size.y, screen.height + 0.5f) << what << ": " << w->Name;
    }
}

class PopupsInFrame : public qr_test::DataDirTest {
protected:
    void TearDown() override {
        zq_theme::set_text_noter(nullptr);
        zq_theme::current_theme = 3;
        app::set_active_layout(app::Layout::Desktop);
        DataDirTest::TearDown();
    }

    struct Situation {
        const char* name;
        std::function<void(app::App&)> set_up;          // before the first frame
        std::function<bool(ViewHarness&)> open = {};    // clicks that open it; false when one failed
    };

    void run(bool phone, std::initializer_list<Screen> screens, const std::vector<Situation>& situations) {
        app::set_active_layout(phone ? app::Layout::Phone : app::Layout::Desktop);
        // As the window does: the theme controls' texts join the glyph set.
        zq_theme::set_text_noter([](std::string_view text) { app::need_glyphs(text); });
        for (const Screen& screen : screens)
            for (std::uint64_t theme = 0; theme < zq_theme::THEMES.size(); ++theme)
                for (const Situation& s : situations) {
                    const std::string what = std::string(s.name) + "_" + std::to_string(int(screen.width)) + "x" +
                                             std::to_string(int(screen.height)) + "_theme" + std::to_string(theme);
                    SCOPED_TRACE(what);
                    ViewHarness h(screen);
                    zq_theme::current_theme = theme;
                    zq_theme::apply_theme(h.context(), nullptr);
                    auto a = realistic_app(dir_);
                    s.set_up(*a);
                    app::Gui gui;
                    h.bare_frame([&] { app::frame_ui(*a, gui); });
                    for (int i = 0; i < 3; ++i) h.frame();
                    if (s.open) ASSERT_TRUE(s.open(h));
                    EXPECT_LT(h.settle(), 24) << "the layout settles";
                    expect_inside(screen, what);
                    // The lists' and menus' entries (the group names) end inside the screen.
                    for (const viewtest::DrawnItem& item : h.items())
                        if ((item.kind == app::ui::ItemKind::Selectable || item.kind == app::ui::ItemKind::Button) &&
                            item.visible)
                            EXPECT_LE(item.x1, screen.width) << item.label;
                    viewtest::keep_picture(what + ".png");
                }
    }
};

bool click_colour_menu(ViewHarness& h) {
    const viewtest::DrawnItem* publisher = h.find(app::PUBLISHER_LABEL);
    if (!publisher) return false;
    h.click_at(ImVec2(publisher->x0 - ImGui::GetStyle().ItemSpacing.x - 6, (publisher->y0 + publisher->y1) / 2));
    return ImGui::GetCurrentContext()->OpenPopupStack.Size == 1;
}

void share_pages(app::App& a) { a.view.share_pages = app::SharePages{store::address_list_qr_pages(a.records.addresses, a.records.groups), 0}; }

TEST_F(PopupsInFrame, Desktop) {
    run(false, {Screen{1240, 860}, Screen{900, 560}},
        {
            {"desktop_colour_menu", [](app::App&) {}, click_colour_menu},
            {"desktop_move_menu", [](app::App&) {}, [](ViewHarness& h) { return h.click("移到…"); }},
            {"desktop_import_group_list", [](app::App& a) { a.import_box.import_open = true; },
             [](ViewHarness& h) { return h.click("##import_group"); }},
            {"desktop_qr_share", share_pages},
        });
}

TEST_F(PopupsInFrame, Phone) {
    run(true, {Screen{360, 740, true}, Screen{412, 915, true}},
        {
            {"phone_settings", [](app::App& a) { a.view.phone_tab = 2; }},
            {"phone_history", [](app::App& a) { a.view.phone_tab = 1; }},
            {"phone_import_group_list", [](app::App& a) { a.import_box.import_open = true; },
             [](ViewHarness& h) { return h.click("##import_group"); }},
            {"phone_move_menu", [](app::App& a) { a.records.settings.cold_alert = a.records.settings.dust_alert = false; },
             [](ViewHarness& h) { return h.click("移到…"); }},
            {"phone_qr_share", share_pages},
        });
}

}  // namespace
