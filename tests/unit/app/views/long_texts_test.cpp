// Long texts where the user reads and types them, on the phone at 360 and 412 points and on the
// desktop: the import box shows the same lines whether it is typed in or not, every line to its
// end, an address wrapped below its note set in; a long group name in the group choice and the
// move menu ends in "…" and shows whole on hover, never a glyph cut at an edge; a private-use
// character of a note never draws as an emoji.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "app/draw/fonts.h"
#include "app/draw/panels.h"
#include "app/draw/ui_text.h"
#include "app/import/import_box.h"
#include "app/import/import_clicks.h"
#include "app/state/launch_options.h"
#include "app/views/import_window.h"
#include "app/views/move_menu.h"
#include "app/widgets/widgets.h"
#include "app/mobile/import_screen.h"
#include "support/view_harness.h"
#include "view_data_dir.h"

using viewtest::ViewHarness;

namespace {

// The longest group name there may be: 40 characters.
const std::string LONG_GROUP = "我的家人與朋友一起存的旅行基金和緊急預備金還有爸爸媽媽的退休金帳戶備份錢包";

const std::string LONG_LINES =
    "# 觀察：遠古與名人地址\n"
    "比特幣創世區塊\t1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa\n"
    "以太坊基金會的冷錢包（很長很長的備註，放在保險箱裡的那一個）\t0xde0B295669a9FD93d5F28D9Ec85E40f4cb697BAe\n"
    "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb TRON 的地址寫在前面、備註在後\n";

// Where the glyphs of the last frame stand inside a rectangle (textured vertices; rules, fills
// and the caret are not textured), and how far right any of them reaches.
struct Glyphs {
    std::set<std::pair<int, int>> points;
    float right = 0;
};

Glyphs glyphs_within(float x0, float y0, float x1, float y1) {
    // A glyph's corners have its texture corners; a line's or the caret's have others.
    std::set<std::pair<float, float>> corners;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& glyph : font->Glyphs)
            for (float u : {glyph.U0, glyph.U1})
                for (float v : {glyph.V0, glyph.V1}) corners.emplace(u, v);
    Glyphs g;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (!corners.contains({v.uv.x, v.uv.y})) continue;
            if (v.pos.y < y0 || v.pos.y > y1 || v.pos.x < x0 || v.pos.x > x1) continue;
            g.points.emplace(static_cast<int>(std::lround(v.pos.x * 4)), static_cast<int>(std::lround(v.pos.y * 4)));
            g.right = std::max(g.right, v.pos.x);
        }
    return g;
}

// The left edges of the glyph rows in a set of glyph corners.
std::vector<int> row_starts(const Glyphs& g) {
    std::map<int, int> rows;
    for (auto [x, y] : g.points) {
        auto [it, fresh] = rows.emplace(y, x);
        if (!fresh) it->second = std::min(it->second, x);
    }
    std::vector<int> out;
    for (auto [y, x] : rows) out.push_back(x);
    return out;
}

struct Layout {
    const char* name;
    viewtest::Screen screen;
};
const Layout LAYOUTS[] = {{"phone 360", {360, 740, true}}, {"phone 412", {412, 860, true}}, {"desktop", {1240, 860}}};

class LongTexts : public viewtest::DataDirTest {
protected:
    void TearDown() override {
        app::set_active_layout(app::Layout::Desktop);
        DataDirTest::TearDown();
    }
    // The import screen or window, as the UI pass draws it.
    void show_import(ViewHarness& h, const Layout& layout) {
        app::set_active_layout(layout.screen.phone ? app::Layout::Phone : app::Layout::Desktop);
        app->import_box.import_open = true;
        if (layout.screen.phone) {
            h.frame([this] {
                app::ImportClicks clicks;
                mobile::import_screen(*app, clicks);
            });
        } else {
            h.bare_frame([this] {
                app::ImportClicks clicks;
                bool open = true;
                app::panel::shared_window("匯入／新增地址", open, [&] { app::import_window(*app, clicks); });
            });
        }
        h.frame();
        h.frame();
    }
    std::unique_ptr<app::App> app = viewtest::fixture_app();
};

}  // namespace

TEST_F(LongTexts, TheImportBoxShowsTheLinesItEdits) {
    for (const Layout& layout : LAYOUTS) {
        SCOPED_TRACE(layout.name);
        ViewHarness h(layout.screen);
        app->import_box.import_text = LONG_LINES;
        show_import(h, layout);
        const app::ui::DrawnItem* box = h.find("##import_box");
        ASSERT_NE(box, nullptr);
        const float inner_right = box->x1 - 4;
        const Glyphs viewed = glyphs_within(box->x0, box->y0, box->x1 + 400, box->y1);
        ASSERT_FALSE(viewed.points.empty());
        EXPECT_LE(viewed.right, inner_right) << "every line ends inside the box";
        // An address wrapped below its note is set in from the lines' start.
        const std::vector<int> starts = row_starts(viewed);
        const int left = *std::min_element(starts.begin(), starts.end());
        EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&](int x) { return x >= left + 4 * 8; }))
            << "a continuation is set in";

        // Typed in, the box shows the very same glyphs where they were.
        ASSERT_TRUE(h.click("##import_box"));
        ASSERT_NE(ImGui::GetActiveID(), 0u) << "the box takes the keyboard";
        const Glyphs edited = glyphs_within(box->x0, box->y0, box->x1 + 400, box->y1);
        EXPECT_EQ(edited.points, viewed.points);
        EXPECT_EQ(app->import_box.import_text, LONG_LINES) << "a tap changes nothing";
    }
}

// A 40-character group name as the import target and as a move target: cut with "…" inside
// the box or the menu, the whole name on hover.
TEST_F(LongTexts, LongGroupNamesEndInAnEllipsis) {
    app->records.groups.push_back({LONG_GROUP, 1000000, false});
    app->records.addresses.push_back({"旅費", "DEa7damK8MsbdCJztidBasZKVsDLJifWfE", LONG_GROUP, false});
    for (const Layout& layout : LAYOUTS) {
        SCOPED_TRACE(layout.name);
        {
            ViewHarness h(layout.screen);
            app->import_box.import_group = LONG_GROUP;
            show_import(h, layout);
            const app::ui::DrawnItem* combo = h.find("##import_group");
            ASSERT_NE(combo, nullptr);
            const float arrow = combo->y1 - combo->y0;
            // Up to the gap before the next control on the row: a name running on under the
            // arrow would show here.
            const Glyphs shown = glyphs_within(combo->x0, combo->y0, combo->x1 + 11, combo->y1);
            EXPECT_LE(shown.right, combo->x1 - arrow) << "the name stops before the arrow";
            ASSERT_TRUE(h.hover("##import_group"));
            h.frame();
            EXPECT_TRUE(h.shows(LONG_GROUP)) << "the whole name on hover";
        }
        // The move menu of an address in another group lists the long name.
        ViewHarness h(layout.screen);
        app::set_active_layout(layout.screen.phone ? app::Layout::Phone : app::Layout::Desktop);
        h.frame([this] {
            app::Actions actions;
            app::move_to_menu(app->records, 0, "我的錢包", actions);
        });
        ASSERT_TRUE(h.click("移到…"));
        const app::ui::DrawnItem* entry = h.find("📁 " + LONG_GROUP);
        ASSERT_NE(entry, nullptr);
        const Glyphs shown = glyphs_within(0, entry->y0, layout.screen.width + 800, entry->y1);
        EXPECT_LE(shown.right, layout.screen.width) << "the entry ends on the screen";
        EXPECT_LE(shown.right, entry->x1) << "and inside its button";
        if (!layout.screen.phone) continue;  // the desktop's menu has room for the whole name
        ASSERT_TRUE(h.hover("📁 " + LONG_GROUP));
        h.frame();
        EXPECT_TRUE(h.find("📁 " + LONG_GROUP, 1)) << "the whole name on hover";
    }
}

// A note holding private-use characters draws each as the replacement mark (no font has them),
// never as an emoji, and comes back whole from the toolkit's text.
TEST_F(LongTexts, PrivateUseCharactersAreNotEmoji) {
    ViewHarness h;
    const std::string ice = "🧊";
    h.frame([&] { app::ui::label(ice); });  // an emoji takes its private-use place first
    for (char32_t cp : {U'\uE000', U'\uE001', U'\uF8FF'}) {
        std::string own;
        app::utf8_append(own, cp);
        SCOPED_TRACE(static_cast<unsigned>(cp));
        const std::string note = "備註" + own + ice;
        EXPECT_NE(app::ui_char(cp), app::ui_char(U'🧊'));
        EXPECT_EQ(app::from_ui_text(app::ui_text(note)), note);
        h.frame([&] { app::ui::label(note); });
        EXPECT_EQ(h.replacement_marks(), 1) << "the private-use character, and only it";
        // The emoji beside it is drawn from its colour glyph.
        const ImFontGlyph* colour = ImGui::GetFont()->FindGlyphNoFallback(static_cast<ImWchar>(app::ui_char(U'🧊')));
        ASSERT_NE(colour, nullptr);
        EXPECT_TRUE(colour->Colored);
    }
}
