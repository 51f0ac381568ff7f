/*
 * Drives the theme menu widgets through a window-less ImGui context, clicking at points worked out
 * from the style's padding and spacing, and checks the changed flag, the current theme index and
 * whether the theme file was written. Each test draws one frame first so the widgets exist, then
 * calls click(), which spans three more frames. SetUp points APPDATA at a per-process temp folder,
 * clears ZQ_THEME and resets the global current_theme to 3. That way every test starts from the
 * same selection and with no theme file.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "zq_theme/menus.h"
#include "zq_theme/palette.h"
#include "zq_theme/theme_file.h"

namespace fs = std::filesystem;
using namespace zq_theme;

namespace {

// A toolkit context without a window: frames are drawn into nothing, the mouse is simulated.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        unsigned char* px;
        int w, h;
        // The font atlas has to be built before NewFrame can run. The pixel pointer and size are
        // not used afterwards.
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        // The process id keeps parallel test processes apart. remove_all clears anything left by
        // an earlier run with the same id, so the file starts absent.
        dir = fs::temp_directory_path() / ("zq_menu_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        ::setenv("APPDATA", dir.c_str(), 1);
        ::unsetenv("ZQ_THEME");
        // The tests look at this path to tell whether the menu code wrote anything.
        file = dir / "TolvernUI" / "theme.json";
        // current_theme is global and outlives each test, so it is reset here and again in
        // TearDown.
        current_theme = 3;
    }
    void TearDown() override {
        ImGui::DestroyContext(ctx);
        ::unsetenv("APPDATA");
        fs::remove_all(dir);
        current_theme = 3;
    }
    // The borderless host window fills the whole 800x600 display at the origin. Its first widget
    // therefore starts at WindowPadding, which row() depends on.
    void frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        body();
        ImGui::End();
        ImGui::Render();
    }
    // Presses and releases the left button at `at`, one frame each, then one settling frame.
    void click(ImVec2 at, const std::function<void()>& body) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame(body);
        // The first frame only moves the mouse so that hover is known. Press and release land in
        // separate frames so the toolkit sees a click.
        io.MouseDown[0] = true;
        frame(body);
        io.MouseDown[0] = false;
        frame(body);
    }
    // A point near the left end of the i-th button stacked from the window's top.
    ImVec2 row(int i) {
        const ImGuiStyle& s = ImGui::GetStyle();
        // This equals GetFrameHeight. With the default 13 px font, FramePadding.y 3, WindowPadding
        // 8 and ItemSpacing.y 4, h is 19, and row(2) has y = 8 + 2*23 + 9.5 = 63.5.
        float h = ImGui::GetFontSize() + 2 * s.FramePadding.y;
        return ImVec2(s.WindowPadding.x + 4, s.WindowPadding.y + i * (h + s.ItemSpacing.y) + h / 2);
    }
    ImGuiContext* ctx = nullptr;
    fs::path dir, file;
};

}  // namespace

TEST_F(MenuTest, PickingAnotherRowSavesAndFlags) {
    bool changed = false;
    // theme_menu_items draws its rows straight into the host window, so row(i) lands on theme row
    // i.
    auto body = [&] { theme_menu_items(changed); };
    frame(body);
    click(row(0), body);
    EXPECT_TRUE(changed);
    EXPECT_EQ(current_index(), 0u);
    // The file was absent at the start, so the saved choice is its only member.
    EXPECT_EQ(read_theme_file(), (ThemeEntries{{theme_app_key(), 0}}));
}

TEST_F(MenuTest, PickingTheMarkedRowDoesNothing) {
    current_theme = 9;  // above 3: row 3 is the marked one
    // The marked row's label carries the bullet prefix.
    EXPECT_EQ(theme_menu_label(3, THEMES[3]), "● 淺灰");
    bool changed = false;
    auto body = [&] { theme_menu_items(changed); };
    frame(body);
    click(row(3), body);
    EXPECT_FALSE(changed);
    // Re-picking the current row must not even create the file.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(MenuTest, OverrideSwitchesWithoutWriting) {
    ::setenv("ZQ_THEME", "2", 1);
    // With the override set, a pick changes the index in memory only.
    current_theme = 2;
    bool changed = false;
    auto body = [&] { theme_menu_items(changed); };
    frame(body);
    click(row(0), body);
    EXPECT_TRUE(changed);
    EXPECT_EQ(current_index(), 0u);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(MenuTest, MenuButtonOpensTheList) {
    bool changed = false;
    bool open = false;
    // theme_menu_button returns whether its list is open this frame.
    auto body = [&] { open = theme_menu_button(changed); };
    frame(body);
    EXPECT_FALSE(open);
    ImVec2 at = row(0);
    at.x = ImGui::GetStyle().WindowPadding.x + 4;  // on the button "顏色"
    click(at, body);
    EXPECT_TRUE(open);
    EXPECT_FALSE(changed);
}

// The list is as wide as its widest name, in every theme: the middle of each name is on its
// entry, and picking it there switches to that row.
TEST_F(MenuTest, EveryNameShowsInFullAndPicksItsRow) {
    // Every ordered pair of distinct rows is tried; with four themes that is 12 pairs.
    for (std::uint64_t start = 0; start < THEMES.size(); ++start) {
        SCOPED_TRACE(start);
        current_theme = start;
        for (std::uint64_t pick = 0; pick < THEMES.size(); ++pick) {
            if (pick == start) continue;
            // The previous pick changed the global index, so it is put back for each pair.
            current_theme = start;
            bool changed = false;
            auto body = [&] { theme_menu_button(changed); };
            frame(body);
            ImVec2 button = row(0);
            click(button, body);
            // The click opens the popup; this extra frame lets it lay out and get its final size.
            frame(body);
            ImGuiContext& g = *ImGui::GetCurrentContext();
            ASSERT_EQ(g.OpenPopupStack.Size, 1);
            const ImGuiWindow* list = g.OpenPopupStack[0].Window;
            ASSERT_NE(list, nullptr);
            const ImGuiStyle& s = ImGui::GetStyle();
            float widest = 0;
            for (const auto& [index, theme] : theme_choices())
                widest = std::max(widest, ImGui::CalcTextSize(theme_menu_label(index, *theme).c_str()).x);
            // The list must fit the widest label plus frame padding and window padding on both
            // sides.
            EXPECT_GE(list->Size.x, widest + 2 * s.FramePadding.x + 2 * s.WindowPadding.x);
            const std::string name = theme_menu_label(pick, THEMES[pick]);
            const float h = ImGui::GetFrameHeight();
            // x is the centre of the picked label's text inside the popup, not its left edge. A
            // clipped or too-narrow entry would miss here. y is the centre of row pick, counted
            // from the popup's top.
            const ImVec2 middle(list->Pos.x + s.WindowPadding.x + s.FramePadding.x + ImGui::CalcTextSize(name.c_str()).x / 2,
                                list->Pos.y + s.WindowPadding.y + pick * (h + s.ItemSpacing.y) + h / 2);
            click(middle, body);
            EXPECT_TRUE(changed) << name;
            EXPECT_EQ(current_index(), pick);
            EXPECT_EQ(g.OpenPopupStack.Size, 0) << "a pick closes the list";
        }
    }
}

TEST_F(MenuTest, PickerSelectsOnlyOtherRows) {
    bool changed = false;
    auto body = [&] { theme_picker(changed); };
    frame(body);
    const ImGuiStyle& s = ImGui::GetStyle();
    // The picker lays everything out on a single row; y is that row's vertical centre.
    float y = s.WindowPadding.y + ImGui::GetFrameHeight() / 2;
    // Label, then the four names in a row.
    float x = s.WindowPadding.x + ImGui::CalcTextSize("版面顏色").x + s.ItemSpacing.x;
    float first_w = ImGui::CalcTextSize(THEMES[0].name).x;
    float x3 = x;
    // The left edge of the fourth name is found by adding each earlier name's text width plus
    // spacing. This treats each entry as exactly as wide as its text.
    for (int i = 0; i < 3; ++i) x3 += ImGui::CalcTextSize(THEMES[i].name).x + s.ItemSpacing.x;
    click(ImVec2(x3 + 2, y), body);  // the selected row 3
    EXPECT_FALSE(changed);
    EXPECT_FALSE(fs::exists(file));
    click(ImVec2(x + first_w / 2, y), body);
    EXPECT_TRUE(changed);
    EXPECT_EQ(current_index(), 0u);
    // With no override, picking another entry saves the choice.
    EXPECT_TRUE(fs::exists(file));
}
