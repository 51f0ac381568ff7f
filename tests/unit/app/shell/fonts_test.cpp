/*
 * Checks the font set. After texts are noted and the set is built, each of its five faces has real
 * glyphs for the program's own strings and its button symbols. Text noted later marks the set
 * dirty until the next build adds its characters, and colour glyphs are flagged. The CJK face
 * lookup looks in WINDIR's Fonts folder before asking the system. Needs a Traditional Chinese font
 * reachable through fontconfig.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/shell/fonts.h"
#include "app/shell/program_glyphs.h"
#include "app/shell/ui_text.h"
#include "platform/fonts.h"

namespace {

// Every character of `text` (as handed to the toolkit) has a real glyph in `font`.
void expect_covered(ImFont* font, const std::string& text) {
    // Checks the string after app::ui_text, since that is what the toolkit gets, and the 🔄 check
    // below decodes its converted form; utf8_decode returns how many bytes it read.
    std::string shown = app::ui_text(text);
    std::string_view s = shown;
    while (!s.empty()) {
        char32_t cp;
        s.remove_prefix(app::utf8_decode(s, cp));
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(cp)), nullptr)
            << "U+" << std::hex << static_cast<unsigned>(cp) << " of " << text;
    }
}

}  // namespace

TEST(Fonts, GlyphSetCoversProgramAndNotedTexts) {
    ImGuiContext* ctx = ImGui::CreateContext();
    {
        app::Fonts fonts;
        ASSERT_TRUE(fonts.has_cjk()) << "no Traditional Chinese face found through fontconfig";
        const std::string buttons = "🔄 立即查詢 👁 🗑 📁 🧊 🚨 📋 📱 📊 ⚠ ⬆ ✏ ⚙";
        // Noted before build, so these symbols are in the first atlas; the timing is only printed,
        // not checked.
        fonts.note_text(buttons);
        auto t0 = std::chrono::steady_clock::now();
        fonts.build(ImGui::GetIO().Fonts);
        auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("atlas of %zu glyphs built in %.1f ms\n", fonts.glyph_count(), ms);
        const app::FontSet& set = fonts.set();
        for (ImFont* f : {set.body, set.small, set.heading, set.bold, set.mono}) {
            ASSERT_NE(f, nullptr);
            expect_covered(f, "青嵐-數位資產地址巡檢器 截圖存檔失敗");  // the program's own texts
            expect_covered(f, buttons);
        }
        // A user's note with characters the program never uses grows the set between frames.
        std::string note = "龘靐齉 媽媽的錢";
        // The rare character is absent before the note, so its later coverage shows the rebuild
        // added it.
        EXPECT_EQ(set.body->FindGlyphNoFallback(static_cast<ImWchar>(U'龘')), nullptr);
        fonts.note_text(note);
        EXPECT_TRUE(fonts.dirty());
        fonts.build(ImGui::GetIO().Fonts);
        EXPECT_FALSE(fonts.dirty());
        expect_covered(fonts.set().body, note);
        expect_covered(fonts.set().body, "青嵐");
        // Colour glyphs are marked so the toolkit does not tint them with the text colour.
        std::string sync = app::ui_text("🔄");
        char32_t pua;
        app::utf8_decode(sync, pua);
        const ImFontGlyph* g = fonts.set().heading->FindGlyphNoFallback(static_cast<ImWchar>(pua));
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->Colored);
        // A width over 10 pixels shows a drawn bitmap rather than an empty slot.
        EXPECT_GT(g->X1 - g->X0, 10.0f);
    }
    ImGui::DestroyContext(ctx);
}

TEST(Fonts, ProgramGlyphListHoldsOwnTexts) {
    std::u32string_view all = app::program_glyphs();
    for (char32_t c : std::u32string_view(U"青嵐巡檢器更新截圖存檔失敗")) EXPECT_NE(all.find(c), std::u32string_view::npos);
}

TEST(Fonts, WindowsFontsFolderComesFirst) {
    namespace fs = std::filesystem;
    // The folder name carries the process id, so parallel runs don't share it; each font file
    // holds only four bytes.
    fs::path dir = fs::temp_directory_path() / ("windir_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Fonts");
    auto put = [&](const char* name) { std::ofstream(dir / "Fonts" / name, std::ios::binary) << "ttcf"; };
    ::setenv("WINDIR", dir.c_str(), 1);
    put("simsun.ttc");
    put("mingliu.ttc");
    // With simsun and mingliu both present, Regular picks mingliu at face index 0; adding msjh
    // then makes Bold pick it.
    auto f = platform::find_cjk_font(platform::FontStyle::Regular);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->path, dir / "Fonts" / "mingliu.ttc");
    EXPECT_EQ(f->index, 0);
    put("msjh.ttc");
    EXPECT_EQ(platform::find_cjk_font(platform::FontStyle::Bold)->path, dir / "Fonts" / "msjh.ttc");
    // Without any of them the system's fonts are asked.
    fs::remove_all(dir / "Fonts");
    // With the folder gone, the result is either none or a file outside the test folder.
    f = platform::find_cjk_font(platform::FontStyle::Regular);
    EXPECT_TRUE(!f || f->path.string().rfind(dir.string(), 0) != 0);
    ::unsetenv("WINDIR");
    fs::remove_all(dir);
}
