#include <gtest/gtest.h>
#include <imgui.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
#include "base/utf8.h"
#include "platform/fonts.h"
#include "store/data_dir.h"
#include "store/json_file.h"

namespace fs = std::filesystem;

namespace {

const ImFontGlyph* glyph(ImFont* font, char32_t cp) {
    return font->FindGlyphNoFallback(static_cast<ImWchar>(app::ui_char(cp)));
}

// Every character of `text` (as handed to the toolkit) has a real glyph in `font`.
void expect_covered(ImFont* font, const std::string& text) {
    std::string shown = app::ui_text(text);
    std::string_view s = shown;
    while (!s.empty()) {
        char32_t cp;
        s.remove_prefix(app::utf8_decode(s, cp));
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(cp)), nullptr)
            << "U+" << std::hex << static_cast<unsigned>(cp) << " of " << text;
    }
}

// A folder of the test's own, removed at the end; set as XDG_CACHE_HOME while it lives.
struct TempCache {
    fs::path dir = fs::temp_directory_path() / ("fonts_cache_test_" + std::to_string(::getpid()));
    TempCache() {
        fs::create_directories(dir);
        ::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    }
    ~TempCache() {
        ::unsetenv("XDG_CACHE_HOME");
        fs::remove_all(dir);
    }
    fs::path glyph_file() const { return dir / store::DATA_FOLDER_NAME / "glyphs.txt"; }
};

// As the window's start does it: on the fonts' own thread, waited for.
void build_at_start(app::Fonts& fonts, ImFontAtlas& atlas) {
    fonts.start_building(&atlas);
    fonts.wait();
}

}  // namespace

// Noted texts are built into every font, ASCII always; nothing else is built ahead.
TEST(Fonts, AtlasHoldsAsciiAndNotedTexts) {
    ImGuiContext* ctx = ImGui::CreateContext();
    {
        app::Fonts fonts;
        ASSERT_TRUE(fonts.has_cjk()) << "no Traditional Chinese face found through fontconfig";
        const std::string buttons = "🔄 立即查詢 👁 🗑 📁 🧊 🚨 📋 📱 📊 ⚠ ⬆ ✏ ⚙";
        fonts.note_text(buttons);
        EXPECT_TRUE(fonts.dirty());
        auto t0 = std::chrono::steady_clock::now();
        fonts.build(ImGui::GetIO().Fonts);
        auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("atlas of %zu glyphs beyond ASCII built in %.1f ms\n", fonts.glyph_count(), ms);
        EXPECT_FALSE(fonts.dirty());
        const app::FontSet& set = fonts.set();
        for (ImFont* f : {set.body, set.small, set.heading, set.bold, set.mono}) {
            ASSERT_NE(f, nullptr);
            expect_covered(f, buttons);
            expect_covered(f, "Total 0x5aAeb6053F ~!@#$%^&*()_+{}|:\"<>?");
            EXPECT_EQ(glyph(f, U'青'), nullptr);  // the program's own texts are not built ahead
        }
        // Colour glyphs are marked so the toolkit does not tint them with the text colour.
        const ImFontGlyph* g = glyph(set.heading, U'🔄');
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->Colored);
        EXPECT_GT(g->X1 - g->X0, 10.0f);
        EXPECT_TRUE(glyph(set.body, U'✏')->Colored);  // no text glyph, so the colour one
        EXPECT_FALSE(glyph(set.body, U'⚠')->Colored);
    }
    ImGui::DestroyContext(ctx);
}

// While a frame is drawn, a text is noted for the font it is drawn in; the atlas's pixels and
// the font files' pages can go once uploaded, and the next build reads them again.
TEST(Fonts, DrawnTextsAreNotedForTheirFont) {
    ImGuiContext* ctx = ImGui::CreateContext();
    {
        app::Fonts fonts;
        app::set_fonts(&fonts);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        fonts.build(io.Fonts);
        fonts.release_build_memory(io.Fonts);
        EXPECT_FALSE(fonts.dirty());
        const std::size_t at_start = fonts.glyph_count();  // the replacement mark in each font
        io.DisplaySize = ImVec2(400, 300);
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImGui::PushFont(fonts.set().heading);
        app::need_glyphs("青嵐");
        ImGui::PopFont();
        app::need_glyphs("龘");  // in the body font, the default
        EXPECT_TRUE(fonts.dirty());
        ImGui::EndFrame();

        fonts.build(io.Fonts);
        const app::FontSet& set = fonts.set();
        EXPECT_NE(glyph(set.heading, U'青'), nullptr);
        EXPECT_EQ(glyph(set.body, U'青'), nullptr);
        EXPECT_NE(glyph(set.body, U'龘'), nullptr);
        EXPECT_EQ(glyph(set.mono, U'龘'), nullptr);
        EXPECT_EQ(fonts.glyph_count(), at_start + 3);
        // Noting what is built changes nothing; outside a frame a text goes to every font.
        ImGui::NewFrame();
        app::need_glyphs("龘");
        ImGui::EndFrame();
        EXPECT_FALSE(fonts.dirty());
        app::need_glyphs("嵐");
        EXPECT_TRUE(fonts.dirty());
        fonts.build(io.Fonts);
        for (ImFont* f : {set.body, set.small, set.heading, set.bold, set.mono}) EXPECT_NE(glyph(f, U'嵐'), nullptr);
        app::set_fonts(nullptr);
    }
    ImGui::DestroyContext(ctx);
}

// Characters the Chinese and colour faces lack come from another installed face, at the same
// em; invisible characters get a glyph that draws nothing and takes no room, while a format
// character with a visible form keeps its glyph. A character no face has is built once (as the
// replacement mark, not "?") and asks for no further build.
TEST(Fonts, OtherFacesAndInvisibleCharacters) {
    ImGuiContext* ctx = ImGui::CreateContext();
    {
        app::Fonts fonts;
        const std::u32string others = U"שלום محفظة ₿";
        const std::u32string invisible = U"\u200B\u200C\u200D\u200E\u200F\u202A\u202E\u2060\u2066\u2069\uFEFF\u00AD\uFE0F\U000E0067";
        std::string text = "錢";
        for (char32_t c : others + invisible) app::utf8_append(text, c);
        app::utf8_append(text, 0x0378);  // unassigned: no face has it
        fonts.note_text(text);
        fonts.build(ImGui::GetIO().Fonts);
        EXPECT_FALSE(fonts.dirty());
        const app::FontSet& set = fonts.set();
        for (ImFont* f : {set.body, set.small, set.heading, set.bold, set.mono}) {
            const float em = glyph(f, U'錢')->AdvanceX;
            for (char32_t c : others) {
                if (c == U' ') continue;
                const ImFontGlyph* g = glyph(f, c);
                ASSERT_NE(g, nullptr) << "U+" << std::hex << static_cast<unsigned>(c) << " in " << f->GetDebugName();
                EXPECT_TRUE(g->Visible && !g->Colored);
                EXPECT_GT(g->AdvanceX, 0.2f * em);
                EXPECT_LT(g->AdvanceX, 1.2f * em);
            }
            for (char32_t c : invisible) {
                const ImFontGlyph* g = glyph(f, c);
                ASSERT_NE(g, nullptr) << "U+" << std::hex << static_cast<unsigned>(c) << " in " << f->GetDebugName();
                EXPECT_FALSE(g->Visible);
                EXPECT_EQ(g->AdvanceX, 0.0f);
            }
            EXPECT_EQ(glyph(f, 0x0378), nullptr);
            // It is drawn as the replacement mark, from whichever face has one.
            EXPECT_EQ(f->FallbackChar, 0xFFFD);
        }
        EXPECT_FALSE(app::drawn_as_nothing(0x0600));  // the Arabic number sign is seen
        fonts.note_text("\u0378");
        EXPECT_FALSE(fonts.dirty());
    }
    ImGui::DestroyContext(ctx);
}

// The first screen's glyph set goes to the cache folder; the next start builds it ahead on a
// thread, so its first frame lacks nothing. A file that is not ours is ignored.
TEST(Fonts, FirstScreenGlyphsAreBuiltAheadNextTime) {
    TempCache cache;
    {
        ImGuiContext* ctx = ImGui::CreateContext();
        app::Fonts fonts;
        fonts.note_text("青嵐 🧊");
        fonts.note_text("數位", nullptr);
        fonts.build(ImGui::GetIO().Fonts);
        fonts.remember_first_screen();
        fonts.note_text("鸚鵡與鱷龜");  // after the first screen: not kept
        fonts.save_glyph_set();
        ImGui::DestroyContext(ctx);
    }
    ASSERT_TRUE(fs::exists(cache.glyph_file()));
    {
        app::Fonts fonts;
        ImFontAtlas atlas;
        build_at_start(fonts, atlas);
        EXPECT_FALSE(fonts.dirty());
        const app::FontSet& set = fonts.set();
        ASSERT_NE(set.body, nullptr);
        for (char32_t c : std::u32string_view(U"青嵐數位🧊")) EXPECT_NE(glyph(set.mono, c), nullptr);
        EXPECT_TRUE(glyph(set.body, U'🧊')->Colored);
        EXPECT_EQ(glyph(set.body, U'鸚'), nullptr);
        // Nothing new: the file is left as it is.
        auto written = fs::last_write_time(cache.glyph_file());
        fonts.save_glyph_set();
        EXPECT_EQ(fs::last_write_time(cache.glyph_file()), written);
    }
    for (const std::string& bad : {std::string("body 龘\n"), "glyphs 1\nbody " + std::string(300 * 1024, 'x') + "\n"}) {
        std::ofstream(cache.glyph_file(), std::ios::binary | std::ios::trunc) << bad;
        app::Fonts fonts;
        ImFontAtlas atlas;
        build_at_start(fonts, atlas);
        EXPECT_EQ(glyph(fonts.set().body, U'龘'), nullptr);
    }
}

// A first start has no glyph set saved: the program's own texts and the characters of the
// data folder's labels, group names and events are built ahead while the window opens. The
// next start builds the same atlas from the saved set, so it draws the same picture.
TEST(Fonts, FirstStartBuildsTheDataFolderAhead) {
    TempCache cache;
    const fs::path data = cache.dir / "data";
    fs::create_directories(data);
    store::set_data_dir(data);
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(data / name, std::ios::binary | std::ios::trunc) << text;
    };
    write("addresses.json", R"([{"addr": "bc1q", "group": "家族基金", "label": "冷錢包甲"}])");
    write("groups.json", R"([{"name": "家族基金"}])");
    // Read in pieces of 64 KiB: one character falls across the first piece's end.
    std::string events = "[{\"label\": \"";
    events += std::string(65535 - events.size(), 'x') + "鯉魚乙\"}]";
    write("events.json", events);
    auto atlas_pixels = [](ImFontAtlas& atlas) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
        return std::string(reinterpret_cast<const char*>(pixels), static_cast<std::size_t>(w) * h * 4);
    };
    std::string first;
    std::size_t first_count = 0;
    {
        app::Fonts fonts;
        ImFontAtlas atlas;
        build_at_start(fonts, atlas);
        EXPECT_FALSE(fonts.dirty());
        const app::FontSet& set = fonts.set();
        ASSERT_NE(set.body, nullptr);
        for (ImFont* f : {set.body, set.small, set.bold})
            for (char32_t c : std::u32string_view(U"冷錢包甲家族基金鯉魚乙")) EXPECT_NE(glyph(f, c), nullptr);
        EXPECT_NE(glyph(set.body, U'查'), nullptr);  // the list's own texts
        EXPECT_EQ(glyph(set.mono, U'鯉'), nullptr);
        fonts.note_text("冷錢包甲", set.body);
        EXPECT_FALSE(fonts.dirty());
        fonts.save_glyph_set();
        first = atlas_pixels(atlas);
        first_count = fonts.glyph_count();
    }
    ASSERT_TRUE(fs::exists(cache.glyph_file()));
    // The next start reads the saved set and nothing of the data folder.
    write("addresses.json", R"([{"label": "龘"}])");
    app::Fonts fonts;
    ImFontAtlas atlas;
    build_at_start(fonts, atlas);
    EXPECT_EQ(glyph(fonts.set().body, U'龘'), nullptr);
    EXPECT_NE(glyph(fonts.set().small, U'鯉'), nullptr);
    EXPECT_EQ(fonts.glyph_count(), first_count);
    EXPECT_TRUE(atlas_pixels(atlas) == first);
}

// Every text of the program's own is built ahead in every font, on a first start and on a start
// from a saved glyph set that lacks them: a tooltip, a dialog, a menu, a phone page or a refusal
// shown for the first time asks for no glyph (and no atlas rebuild in the frame that shows it).
TEST(Fonts, ProgramTextsAreBuiltAheadAtEveryStart) {
    TempCache cache;
    store::set_data_dir(cache.dir / "no data");
    const std::vector<std::string> texts = {
        // the group list's watch button: its tooltip, and the delete it confirms
        "👁 設為觀察組", "觀察組＝別人的地址（鯨魚、遠古地址、交易所錢包）：\n不算進我的總資產、不做粉塵與可疑交易檢查，\n"
        "只在變動超過門檻時通知。再按一次改回一般群組", "確定刪除（連同 12 個地址）",
        "\u3000這一組還沒有地址：按「＋ 匯入／新增地址」，在匯入視窗選這一組；或在其他地址卡片上「移到」這一組",
        // the phone layout's settings page, and a window that cannot open
        "觀察組＝別人的地址（鯨魚、遠古地址），不用查那麼勤；按「查詢」時一律一起查。", "地址清單給電腦版",
        "無法開啟視窗：沒有可用的 OpenGL 3",
        // the import window's example, drawn in the monospace face
        "冷錢包 BTC\u3000bc1q……\n冷錢包 ETH\u30000x……",
    };
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a start from a saved glyph set" : "a first start");
        if (saved) {
            // A first screen of a few characters, saved by a start before.
            std::ofstream(cache.glyph_file(), std::ios::binary | std::ios::trunc)
                << "glyphs 1\nbody 青嵐\nsmall 青\nheading 嵐\nbold 青\nmono \n";
        } else {
            fs::remove(cache.glyph_file());
        }
        app::Fonts fonts;
        ImFontAtlas atlas;
        build_at_start(fonts, atlas);
        const app::FontSet& set = fonts.set();
        ASSERT_NE(set.body, nullptr);
        for (ImFont* f : {set.body, set.small, set.heading, set.bold, set.mono}) {
            for (const std::string& text : texts) {
                std::string line = text;
                std::erase(line, '\n');
                expect_covered(f, line);
                fonts.note_text(text, f);
            }
        }
        EXPECT_FALSE(fonts.dirty());
        // Only the program's texts: a user's text is still built when drawn.
        EXPECT_EQ(glyph(set.body, U'鸚'), nullptr);
    }
}

// Record files the store would not read are not read for glyphs either, and a folder of many
// scripts adds at most so many characters.
TEST(Fonts, FirstStartReadsOnlyWhatTheStoreWould) {
    TempCache cache;
    const fs::path data = cache.dir / "data";
    fs::create_directories(data);
    store::set_data_dir(data);
    // Over the bound (sparse, so it costs no disk), a FIFO that would never end a read, and a
    // list of 3,000 different ideographs of which only the first are taken.
    std::ofstream(data / "events.json", std::ios::binary) << "[\"龘\"]";
    fs::resize_file(data / "events.json", store::MAX_RECORD_FILE_BYTES + 1);
    ASSERT_EQ(::mkfifo((data / "groups.json").c_str(), 0600), 0);
    std::string many = "[\"";
    for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) base::utf8_append(many, c);
    std::ofstream(data / "addresses.json", std::ios::binary) << many << "\"]";

    app::Fonts fonts;
    ImFontAtlas atlas;
    build_at_start(fonts, atlas);
    const app::FontSet& set = fonts.set();
    EXPECT_EQ(glyph(set.body, U'龘'), nullptr);
    EXPECT_NE(glyph(set.body, U'\u4E00'), nullptr);
    EXPECT_NE(glyph(set.bold, U'\u4E00' + 999), nullptr);
    EXPECT_EQ(glyph(set.bold, U'\u4E00' + 2000), nullptr);
}

TEST(Fonts, WindowsFontsFolderComesFirst) {
    fs::path dir = fs::temp_directory_path() / ("windir_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Fonts");
    auto put = [&](const char* name) { std::ofstream(dir / "Fonts" / name, std::ios::binary) << "ttcf"; };
    ::setenv("WINDIR", dir.c_str(), 1);
    put("simsun.ttc");
    put("mingliu.ttc");
    auto f = platform::find_cjk_font(platform::FontStyle::Regular);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->path, dir / "Fonts" / "mingliu.ttc");
    EXPECT_EQ(f->index, 0);
    put("msjh.ttc");
    EXPECT_EQ(platform::find_cjk_font(platform::FontStyle::Bold)->path, dir / "Fonts" / "msjh.ttc");
    // Without any of them the system's fonts are asked.
    fs::remove_all(dir / "Fonts");
    f = platform::find_cjk_font(platform::FontStyle::Regular);
    EXPECT_TRUE(!f || f->path.string().rfind(dir.string(), 0) != 0);
    ::unsetenv("WINDIR");
    fs::remove_all(dir);
}
