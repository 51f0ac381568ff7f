// The QR share window: its square and wording in both layouts, the pager, and the codes as the
// window paints them, read back module by module and by the QR reader.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "app/draw/panels.h"
#include "app/draw/ui_text.h"
#include "app/views/qr_share_window.h"
#include "app/widgets/qr_code.h"
#include "qr/encode.h"
#include "qr/scan.h"
#include "store/addresses.h"
#include "store/list_text.h"
#include "support/draw_picture.h"
#include "support/view_harness.h"

namespace fs = std::filesystem;
using viewtest::ViewHarness;

namespace {

const char* const TITLE = "地址清單 QR 碼";
// Resolved from the build's source directory, not the working directory, so the test finds its
// addresses.json and groups.json from wherever it runs.
const fs::path SHARE_DATA = fs::path(AMBERVANE_SOURCE_DIR) / "tests/window/importshare_share_data";

// The window as the UI pass draws it: in the shared form, the index written back while it stays open.
struct ShareWindow {
    // The window's placement and wording follow this layout and screen; the defaults are the
    // 1240×860 desktop.
    app::Layout layout = app::Layout::Desktop;
    app::ScreenRect screen{0, 0, 1240, 860};
    // One text per code, shown one at a time.
    std::vector<std::string> pages;
    // Zero-based index of the page shown; the pager's clicks reach it through the write-back in
    // draw.
    std::size_t page = 0;
    // Cleared when the window reports itself closed; from then on the drawing closure returns at
    // once and draws nothing.
    bool open = true;

    // Draws the window through the harness, then two more frames before the test reads sizes,
    // positions or the painted picture.
    void draw(ViewHarness& h) {
        h.bare_frame([this] {
            if (!open) return;
            // The window gets a copy of the index, so a change made in a frame where the window
            // closes never reaches page.
            std::size_t index = page;
            bool window_open = true;
            app::panel::shared_window(TITLE, window_open,
                                      [&] { app::qr_share_window(layout, screen, pages, index); });
            // A closed window keeps its last page and stops being drawn.
            if (window_open) page = index;
            else open = false;
        });
        h.frame();
        h.frame();
    }
};

// Small distinct pages with a "# … i/n" header line and a second line naming the page; for n = 3
// the headers read 1/3, 2/3 and 3/3.
std::vector<std::string> page_texts(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back("# 青嵐地址清單 " + std::to_string(i + 1) + "/" + std::to_string(n) + "\n第 " + std::to_string(i + 1) + " 頁");
    return out;
}

// The square the window painted, from the last frame's picture: whether each module is dark,
// and whether anything but pure black and white lies inside the square's straight part.
struct PaintedCode {
    // Modules per side of the code.
    std::size_t size = 0;
    // Row-major, one entry per module, in the same order as the matrix's dark flags so the two
    // compare directly.
    std::vector<bool> dark;
    bool only_black_and_white = true;
    bool quiet_zone_white = true;
};

// Works in square-local pixels: the colour check skips a 6-pixel band along each edge, and each
// module is judged by the single pixel at its centre.
PaintedCode painted_code(const viewtest::Picture& pic, const app::ui::DrawnItem& square, std::size_t modules) {
    PaintedCode out;
    out.size = modules;
    const float side = square.x1 - square.x0;
    // The same grid maths the window uses for this module count and side; edge(i) is the pixel
    // offset of module boundary i from the square's left or top.
    const app::ui::QrGrid grid = app::ui::qr_grid(modules, side, 1.0f);
    const int x0 = static_cast<int>(std::lround(square.x0)), y0 = static_cast<int>(std::lround(square.y0));
    const int s = static_cast<int>(std::lround(side));
    // Rounded pixel bounds of the code proper; everything between them and the square's edge is
    // quiet zone.
    const int code0 = static_cast<int>(std::lround(grid.edge(0))), code1 = static_cast<int>(std::lround(grid.edge(modules)));
    for (int y = 6; y < s - 6; ++y)
        for (int x = 6; x < s - 6; ++x) {
            const zq_theme::Rgba c = pic.at(x0 + x, y0 + y);
            const bool black = c.r == 0 && c.g == 0 && c.b == 0, white = c.r == 255 && c.g == 255 && c.b == 255;
            if (!black && !white) out.only_black_and_white = false;
            // A pixel outside the code range on either axis belongs to the quiet zone and must be
            // pure white.
            const bool in_code = x >= code0 && x < code1 && y >= code0 && y < code1;
            if (!in_code && !white) out.quiet_zone_white = false;
        }
    for (std::size_t r = 0; r < modules; ++r)
        for (std::size_t c = 0; c < modules; ++c) {
            // The midpoint of the module's two edges, truncated; edges at 40 and 47 give the pixel
            // at 43, offset by the square's left.
            const int cx = x0 + static_cast<int>((grid.edge(c) + grid.edge(c + 1)) / 2);
            const int cy = y0 + static_cast<int>((grid.edge(r) + grid.edge(r + 1)) / 2);
            // Only the red channel is read: a pure black and white code has equal channels, and
            // under 128 counts as dark.
            out.dark.push_back(pic.at(cx, cy).r < 128);
        }
    return out;
}

// Converts the RGBA picture to the 8-bit grey image the QR reader takes, using the BT.601 luma
// weights in thousandths with integer division: white gives 255 × 1000 / 1000 = 255, black gives
// 0. Alpha is ignored.
qr::GrayImage gray(const viewtest::Picture& pic) {
    qr::GrayImage g;
    g.width = static_cast<std::size_t>(pic.width);
    g.height = static_cast<std::size_t>(pic.height);
    g.pixels.resize(g.width * g.height);
    for (std::size_t i = 0; i < g.pixels.size(); ++i)
        g.pixels[i] = static_cast<std::uint8_t>(
            (299 * pic.rgba[i * 4] + 587 * pic.rgba[i * 4 + 1] + 114 * pic.rgba[i * 4 + 2]) / 1000);
    return g;
}

// Throws from the JSON parser if the file is missing or malformed, failing the test.
nlohmann::json read_json(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

}  // namespace

TEST(QrShareDecisions, SquareSide) {
    using app::Layout;
    struct Case {
        Layout layout;
        float width, height, side;
    };
    // The phone rows agree with the smaller of width − 60 and height − 260, held at least 200:
    // 360×740 gives min(300, 480) = 300, and 300×400 gives 140, raised to 200.
    for (const Case& c : std::vector<Case>{
             {Layout::Desktop, 1240, 860, 420},
             {Layout::Desktop, 900, 560, 420},
             {Layout::Phone, 360, 740, 300},  // width − 60
             {Layout::Phone, 300, 400, 200},  // the floor: the height allows only 140
             {Layout::Phone, 800, 500, 240},  // height − 260
             {Layout::Phone, 1000, 2000, 940},
         })
        EXPECT_EQ(app::qr_square_side(c.layout, {0, 0, c.width, c.height}), c.side) << c.width << "x" << c.height;
}

// The index is zero-based and shown one-based; a single page has no count line at all.
TEST(QrShareDecisions, PageCountLine) {
    EXPECT_EQ(app::qr_page_count_text(1, 0), "");
    EXPECT_EQ(app::qr_page_count_text(3, 0), "地址比較多，分成 3 張；每張都要掃（第 1 張）");
    EXPECT_EQ(app::qr_page_count_text(3, 2), "地址比較多，分成 3 張；每張都要掃（第 3 張）");
}

TEST(QrShareWindow, DesktopWordingAndOnePage) {
    ViewHarness h;
    // With one page the window shows neither the count line nor the pager.
    ShareWindow w{.pages = page_texts(1)};
    w.draw(h);
    EXPECT_TRUE(h.shows("用手機版的「📷 掃 QR 碼」掃這張，地址和備註會一起匯入。"));
    EXPECT_TRUE(h.shows("QR 碼裡只有地址與備註（公開的收款資訊），沒有任何私鑰。"));
    EXPECT_FALSE(h.shows(app::qr_page_count_text(2, 0)));
    EXPECT_FALSE(h.shows("◀ 上一張"));
    EXPECT_FALSE(h.shows("下一張 ▶"));
    const app::ui::DrawnItem* square = h.find("##qr_code");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->x1 - square->x0, 420);
    EXPECT_EQ(square->y1 - square->y0, 420);
    // The labels wrap within the square's width, and the window is that wide inside.
    for (const app::ui::DrawnItem& item : h.items()) EXPECT_LE(item.x1, square->x0 + 420.5f) << item.label;
    // The title is passed through ui_text before the lookup so it matches the name the toolkit was
    // given.
    const ImGuiWindow* window = ImGui::FindWindowByName(app::ui_text(TITLE).c_str());
    ASSERT_NE(window, nullptr);
    // The window's width is the square plus its padding on both sides, to half a point.
    EXPECT_NEAR(window->Size.x, 420 + 2 * ImGui::GetStyle().WindowPadding.x, 0.5f);
}

TEST(QrShareWindow, PhoneWordingAndSquare) {
    ViewHarness h({360, 740, true});
    // A 360-wide phone gets a 300-point square, as in the SquareSide cases.
    ShareWindow w{.layout = app::Layout::Phone, .screen = {0, 0, 360, 740}, .pages = page_texts(2)};
    w.draw(h);
    EXPECT_TRUE(h.shows("用電腦版截下這個畫面（或另一支手機掃描）就能匯入，備註會一起帶過去。"));
    EXPECT_FALSE(h.shows("用手機版的「📷 掃 QR 碼」掃這張，地址和備註會一起匯入。"));
    const app::ui::DrawnItem* square = h.find("##qr_code");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->x1 - square->x0, 300);
}

TEST(QrShareWindow, PagerWalksThePages) {
    ViewHarness h;
    ShareWindow w{.pages = page_texts(3)};
    w.draw(h);
    EXPECT_TRUE(h.shows("地址比較多，分成 3 張；每張都要掃（第 1 張）"));
    ASSERT_TRUE(h.shows("◀ 上一張"));
    // On the first page only the forward button is enabled.
    EXPECT_FALSE(h.find("◀ 上一張")->enabled);
    EXPECT_TRUE(h.find("下一張 ▶")->enabled);
    // Both pager buttons share one row, below the square.
    EXPECT_EQ(h.find("◀ 上一張")->y0, h.find("下一張 ▶")->y0);
    EXPECT_GT(h.find("◀ 上一張")->y0, h.find("##qr_code")->y1);

    ASSERT_TRUE(h.click("下一張 ▶"));
    EXPECT_EQ(w.page, 1u);
    EXPECT_TRUE(h.shows("地址比較多，分成 3 張；每張都要掃（第 2 張）"));
    EXPECT_TRUE(h.find("◀ 上一張")->enabled);
    ASSERT_TRUE(h.click("下一張 ▶"));
    EXPECT_EQ(w.page, 2u);
    EXPECT_TRUE(h.shows("地址比較多，分成 3 張；每張都要掃（第 3 張）"));
    EXPECT_FALSE(h.find("下一張 ▶")->enabled);
    // The forward button is disabled on the last page, so clicking it leaves the index at 2.
    ASSERT_TRUE(h.click("下一張 ▶"));
    EXPECT_EQ(w.page, 2u);
    ASSERT_TRUE(h.click("◀ 上一張"));
    EXPECT_EQ(w.page, 1u);
}

TEST(QrShareWindow, PageTooLongForACode) {
    ViewHarness h;
    std::vector<std::string> pages = page_texts(2);
    // 4000 extra characters make the first page too long to encode, while the second stays
    // encodable.
    pages[0] += std::string(4000, 'x');
    ShareWindow w{.pages = pages};
    w.draw(h);
    EXPECT_TRUE(h.shows("內容太長，做不成 QR 碼"));
    const app::ui::DrawnItem* text = h.find("內容太長，做不成 QR 碼");
    const app::ui::DrawnItem* square = h.find("##qr_code");
    ASSERT_NE(square, nullptr);
    // Centred in the square both ways.
    EXPECT_NEAR((text->x0 + text->x1) / 2, (square->x0 + square->x1) / 2, 1.0f);
    EXPECT_NEAR((text->y0 + text->y1) / 2, (square->y0 + square->y1) / 2, 1.0f);
    // Rendered over a black clear colour, so any part of the square the window left unpainted
    // would count as dark.
    const viewtest::Picture pic = viewtest::render_last_frame({0, 0, 0, 255});
    int black = 0;
    for (int y = static_cast<int>(square->y0); y < static_cast<int>(square->y1); ++y)
        for (int x = static_cast<int>(square->x0); x < static_cast<int>(square->x1); ++x)
            black += pic.at(x, y).r < 100 ? 1 : 0;
    // Over 100 dark pixels shows the message was drawn; fewer than 420 × 60 shows the square
    // itself was painted light and not left to the background.
    EXPECT_GT(black, 100);  // the text
    EXPECT_LT(black, 420 * 60);
    // The second page encodes, so the message goes away.
    ASSERT_TRUE(h.click("下一張 ▶"));
    EXPECT_FALSE(h.shows("內容太長，做不成 QR 碼"));
}

TEST(QrShareWindow, ClosedByItsTitleBar) {
    ViewHarness h;
    ShareWindow w{.pages = page_texts(2)};
    w.draw(h);
    const ImGuiWindow* window = ImGui::FindWindowByName(app::ui_text(TITLE).c_str());
    ASSERT_NE(window, nullptr);
    const ImRect title = window->TitleBarRect();
    // The close button sits at the title bar's right end.
    h.click_at(ImVec2(title.Max.x - ImGui::GetStyle().FramePadding.x - ImGui::GetFontSize() / 2, title.GetCenter().y));
    EXPECT_FALSE(w.open);
}

// At the smallest desktop window the window stays on the screen with its close button.
TEST(QrShareWindow, FitsTheSmallestWindow) {
    struct Case {
        float width, height;
        std::size_t pages;
        bool full_size;  // the square keeps its 420 points (one page leaves room for it)
    };
    // At 900×560 one page keeps the full square and two pages do not, since the pager needs room;
    // 1240×860 fits two pages at full size.
    for (const Case& c : {Case{900, 560, 1, true}, Case{900, 560, 2, false}, Case{1240, 860, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.height) + " high, " + std::to_string(c.pages) + " pages");
        ViewHarness h({c.width, c.height});
        ShareWindow w{.screen = {0, 0, c.width, c.height}, .pages = page_texts(c.pages)};
        w.draw(h);
        h.frame();
        const ImGuiWindow* window = ImGui::FindWindowByName(app::ui_text(TITLE).c_str());
        ASSERT_NE(window, nullptr);
        EXPECT_GE(window->Pos.y, 0);
        EXPECT_LE(window->Pos.y + window->Size.y, c.height);
        EXPECT_FALSE(window->ScrollbarY) << "no scroll bar";
        EXPECT_EQ(window->ScrollMax.y, 0);
        const app::ui::DrawnItem* footnote = h.find("QR 碼裡只有地址與備註（公開的收款資訊），沒有任何私鑰。");
        ASSERT_NE(footnote, nullptr);
        EXPECT_LE(footnote->y1, window->Pos.y + window->Size.y - ImGui::GetStyle().WindowPadding.y + 0.5f)
            << "the footnote is whole";
        const app::ui::DrawnItem* square = h.find("##qr_code");
        ASSERT_NE(square, nullptr);
        const float side = square->x1 - square->x0;
        EXPECT_EQ(side, std::floor(side)) << "whole pixels";
        if (c.full_size) EXPECT_EQ(side, 420);
        else EXPECT_LT(side, 420);
        // The code's modules stay whole pixels with their quiet zone of 4 modules.
        const app::ui::QrGrid grid = app::ui::qr_grid(qr::qr_matrix(w.pages[0])->size, side, 1.0f);
        EXPECT_EQ(grid.module_px, std::floor(grid.module_px));
        EXPECT_GE(grid.margin_px, 4 * grid.module_px);
        // Saves a picture of the tight two-page case.
        if (c.width == 900 && c.pages == 2) viewtest::keep_picture("qr_share_900x560.png");
    }
}

// Every page of a list of 30 addresses in three groups as the window paints it, driven by its
// pager: the modules are those of the page's code, black on white with a white quiet zone,
// and reading the pictures back gives the whole list with its groups.
TEST(QrShareWindow, PaintedPagesReadBackAsTheList) {
    std::vector<store::AddressEntry> entries;
    // Entries the reader rejects are skipped; the size checks below show the fixture read whole.
    for (const auto& e : read_json(SHARE_DATA / "addresses.json"))
        if (auto entry = store::read_address_entry(e)) entries.push_back(*entry);
    std::vector<store::Group> groups;
    for (const auto& g : read_json(SHARE_DATA / "groups.json"))
        if (auto group = store::read_group(g)) groups.push_back(*group);
    ASSERT_EQ(entries.size(), 30u);
    ASSERT_EQ(groups.size(), 3u);
    // The list is split into codes; 30 addresses need at least three.
    const std::vector<std::string> pages = store::address_list_qr_pages(entries, groups);
    ASSERT_GE(pages.size(), 3u);

    // Keyed by address, so an address read from more than one page is kept once, and headers keyed
    // by group name keep its watch flag.
    std::map<std::string, store::AddressEntry> read_back;
    std::map<std::string, bool> headers;
    ViewHarness h;
    ShareWindow w{.pages = pages};
    w.draw(h);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        // Every page after the first is reached through the forward button, as a user would.
        if (p > 0) {
            ASSERT_TRUE(h.click("下一張 ▶"));
        }
        ASSERT_EQ(w.page, p);
        EXPECT_TRUE(h.shows(app::qr_page_count_text(pages.size(), p)));
        const app::ui::DrawnItem* square = h.find("##qr_code");
        ASSERT_NE(square, nullptr);
        const auto matrix = qr::qr_matrix(pages[p]);
        ASSERT_TRUE(matrix);
        // Rendered on the page background, so anything not painted black or white inside the
        // square shows up in the colour check.
        const viewtest::Picture pic = viewtest::render_last_frame(zq_theme::slot_color(zq_theme::PAGE_BG));
        const PaintedCode painted = painted_code(pic, *square, matrix->size);
        EXPECT_TRUE(painted.only_black_and_white);
        EXPECT_TRUE(painted.quiet_zone_white);
        EXPECT_EQ(painted.dark, matrix->dark);

        const qr::QrScan scan = qr::scan_image(gray(pic));
        // Every line of these codes reads as an address entry or a group header, never as loose
        // text.
        EXPECT_TRUE(scan.texts.empty());
        for (const store::AddressEntry& e : scan.entries) read_back[e.addr] = e;
        for (const store::GroupHeader& g : scan.headers) headers[g.name] = g.watch;
        viewtest::keep_picture("qr_page_" + std::to_string(p + 1) + ".png");
    }
    // Every address comes back with its note and group, and every group header with its watch
    // flag.
    ASSERT_EQ(read_back.size(), entries.size());
    for (const store::AddressEntry& e : entries) {
        ASSERT_TRUE(read_back.count(e.addr)) << e.addr;
        EXPECT_EQ(read_back[e.addr].label, e.label);
        EXPECT_EQ(read_back[e.addr].group, e.group);
    }
    std::map<std::string, bool> expected;
    for (const store::Group& g : groups) expected[g.name] = g.watch;
    EXPECT_EQ(headers, expected);
}
