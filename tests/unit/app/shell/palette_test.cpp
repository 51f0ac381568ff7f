// Colours through the whole UI pass after a change of theme: notices made under one palette are
// drawn in the palette current when they are drawn; the phone's section titles read at 4.5 : 1
// or better on their fill in every palette.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "app/shell/frame.h"
#include "app/state/launch_options.h"
#include "support/draw_picture.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"
#include "zq_theme/apply.h"

namespace {

using viewtest::Screen;
using viewtest::ViewHarness;

// The colours of the vertices drawn inside an item's rectangle: a text's glyphs.
std::set<ImU32> colours_inside(const viewtest::DrawnItem& item) {
    std::set<ImU32> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            if (v.pos.x > item.x0 && v.pos.x < item.x1 && v.pos.y > item.y0 && v.pos.y < item.y1) out.insert(v.col);
    return out;
}

ImU32 u32(zq_theme::Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

double luminance(zq_theme::Rgba c) {
    auto lin = [](std::uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(zq_theme::Rgba a, zq_theme::Rgba b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class Palette : public qr_test::DataDirTest {
protected:
    void TearDown() override {
        zq_theme::current_theme = 3;
        app::set_active_layout(app::Layout::Desktop);
        DataDirTest::TearDown();
    }
    void use_theme(std::uint64_t index, ViewHarness& h) {
        zq_theme::current_theme = index;
        zq_theme::apply_theme(h.context(), nullptr);
    }
};

// A status line and an import result made under the light grey palette, then shown after a
// switch to the dark one, on both layouts.
TEST_F(Palette, NoticesTakeTheCurrentPalette) {
    struct Case {
        const char* name;
        bool phone, import_open;
    };
    for (const Case& c : {Case{"desktop status", false, false}, Case{"desktop import", false, true},
                          Case{"phone status", true, false}, Case{"phone import", true, true}}) {
        SCOPED_TRACE(c.name);
        app::set_active_layout(c.phone ? app::Layout::Phone : app::Layout::Desktop);
        ViewHarness h(c.phone ? Screen{360, 740, true} : Screen{1240, 860});
        use_theme(3, h);
        auto app = viewtest::fixture_app();
        app->view.status = app::make_notice(zq_theme::SUCCESS, "已複製地址（貼上後記得核對頭尾）");
        app->import_box.import_open = c.import_open;
        app->import_box.import_notices = {app::make_notice(zq_theme::ERROR, "打錯的地址　→ 不是支援的地址")};
        app::Gui gui;
        use_theme(0, h);
        h.bare_frame([&] { app::frame_ui(*app, gui); });
        h.frame();
        const char* text = c.import_open ? "打錯的地址　→ 不是支援的地址" : "已複製地址（貼上後記得核對頭尾）";
        const int slot = c.import_open ? zq_theme::ERROR : zq_theme::SUCCESS;
        const viewtest::DrawnItem* item = h.find(text);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(colours_inside(*item), std::set<ImU32>{u32(zq_theme::THEMES[0].colors[slot])});
    }
}

// The phone's "行情" section title, accent text, on the fill it is drawn on, in each palette.
TEST_F(Palette, PhoneQuotesTitleReadsInEveryPalette) {
    app::set_active_layout(app::Layout::Phone);
    for (std::uint64_t theme = 0; theme < zq_theme::THEMES.size(); ++theme) {
        SCOPED_TRACE(zq_theme::THEMES[theme].name);
        ViewHarness h(Screen{360, 740, true});
        use_theme(theme, h);
        auto app = viewtest::fixture_app();
        app->view.phone_tab = 1;
        app::Gui gui;
        h.bare_frame([&] { app::frame_ui(*app, gui); });
        h.frame();
        const viewtest::DrawnItem* title = h.find("行情（對 USDT、台幣、ETH／BTC）");
        ASSERT_NE(title, nullptr);
        const viewtest::Picture picture = viewtest::render_last_frame(zq_theme::slot_color(zq_theme::PAGE_BG));
        // The title's row at its right end, where no text is.
        const zq_theme::Rgba fill = picture.at(static_cast<int>(title->x1) - 6, static_cast<int>((title->y0 + title->y1) / 2));
        const zq_theme::Rgba accent = zq_theme::slot_color(zq_theme::ACCENT);
        EXPECT_GE(contrast(accent, fill), 4.5) << "fill " << int(fill.r) << "," << int(fill.g) << "," << int(fill.b);
    }
}

}  // namespace
