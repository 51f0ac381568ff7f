/*
 * Tests the palette table, the ZQ_THEME override parser, the per-program key taken from a file
 * name, the theme file reader, and the saving and start-up choice built on them. The fixture gives
 * each test a fresh APPDATA folder with ZQ_THEME unset, and resets the global current_theme to 3.
 * Several file checks follow. Saving keeps other members in order and puts this program's key
 * last. A file the reader rejects or cannot read is left byte for byte as it was, while set_theme
 * still changes the index for the run. An override stops all writing.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "support/file_text.h"
#include "zq_theme/menus.h"
#include "zq_theme/palette.h"
#include "zq_theme/theme_file.h"

namespace fs = std::filesystem;
using namespace zq_theme;

namespace {

std::string slurp(const fs::path& p) { return testsupport::file_text(p); }

// Parent folders are created first so a test can place the file anywhere under APPDATA.
void spit(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    // Binary mode writes every byte unchanged, including an embedded NUL. The temporary stream
    // closes at the end of the statement, before the code under test reads the file.
    std::ofstream(p, std::ios::binary) << s;
}

// A private APPDATA folder with no ZQ_THEME, restored afterwards.
class ThemeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zq_theme_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // Unlike the menu fixture, the folder exists up front, so only the theme file's own
        // subfolder is missing.
        fs::create_directories(dir);
        ::setenv("APPDATA", dir.c_str(), 1);
        ::unsetenv("ZQ_THEME");
        file = dir / "TolvernUI" / "theme.json";
        current_theme = 3;
    }
    void TearDown() override {
        ::unsetenv("APPDATA");
        ::unsetenv("ZQ_THEME");
        fs::remove_all(dir);
        current_theme = 3;
    }
    fs::path dir, file;
};

}  // namespace

TEST(ThemePalette, RowsAndSlots) {
    ASSERT_EQ(THEMES.size(), 4u);
    EXPECT_STREQ(THEMES[0].name, "深色");
    EXPECT_STREQ(THEMES[3].name, "淺灰");
    EXPECT_TRUE(THEMES[0].dark);
    for (int r = 1; r < 4; ++r) {
        EXPECT_FALSE(THEMES[r].dark);
        // Slots 6 through 14 are identical in the three light rows.
        for (int s = 6; s < 15; ++s) EXPECT_EQ(THEMES[r].colors[s], THEMES[1].colors[s]) << r << " " << s;
    }
    EXPECT_EQ(THEMES[2].colors[0], (Rgba{0xcc, 0xff, 0xff, 255}));
    EXPECT_EQ(THEMES[0].colors[14], (Rgba{0xe0, 0x8a, 0x7a, 255}));
    // An index past the last row reads as row 3.
    current_theme = 99;
    EXPECT_EQ(current_index(), 3u);
    EXPECT_EQ(theme_menu_label(3, THEMES[3]), "● 淺灰");
    // An unmarked row gets a blank prefix in place of the bullet.
    EXPECT_EQ(theme_menu_label(0, THEMES[0]), "　 深色");
    current_theme = 3;
}

TEST(ThemeOverride, ParsingRule) {
    struct Case { const char* text; std::optional<std::uint64_t> want; };
    // Leading and trailing blanks, including the byte sequence in the fourth case, are trimmed,
    // and a leading plus is allowed. UINT64_MAX is accepted but one more is not. A minus sign, a
    // decimal, letters, an empty string, a lone sign or an inner space all give nullopt.
    const Case cases[] = {
        {" 2 ", 2}, {"+3", 3}, {"9", 9}, {"\xE3\x80\x80" "1\t", 1}, {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt}, {"-1", std::nullopt}, {"2.0", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_theme_override(c.text), c.want) << "[" << c.text << "]";
}

TEST(ThemeKey, FromFileName) {
    struct Case { const char* name; const char* key; };
    // The last extension is dropped ("a.b.c" keeps "a.b"), but a name that starts with a dot stays
    // whole. A trailing (翡翠款) is removed before a trailing (珊瑚款), each at most once. That order is
    // why the two suffix orders end differently. A name left empty becomes "app".
    const Case cases[] = {
        {"ambervane", "ambervane"}, {"watcher(翡翠款).exe", "watcher"}, {"(珊瑚款).exe", "app"},
        {"w(珊瑚款)(翡翠款).exe", "w"}, {"w(翡翠款)(珊瑚款).exe", "w(翡翠款)"}, {".hidden", ".hidden"},
        {"..", ".."}, {"a.b.c", "a.b"}, {"w\xFF.exe", "w\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(theme_key_from_file_name(c.name), c.key) << c.name;
}

TEST(ThemeText, ReadsIntegerMembersWithStandardEscapes) {
    // Negative integers are kept and string escapes in keys are decoded. Members whose value is
    // not an integer, such as "2" or 1.9, are skipped. A non-object top level, a truncated object
    // or empty text gives no entries.
    EXPECT_EQ(parse_theme_text("{\"app\": -5}"), (ThemeEntries{{"app", -5}}));
    EXPECT_EQ(parse_theme_text("{\"app\": \"2\"}"), ThemeEntries{});
    EXPECT_EQ(parse_theme_text("{\"a\\\"b\": 1, \"n\\nx\": 2, \"x\": 1.9}"),
              (ThemeEntries{{"a\"b", 1}, {"n\nx", 2}}));
    EXPECT_EQ(parse_theme_text("[1,2]"), ThemeEntries{});
    EXPECT_EQ(parse_theme_text("{\"app\": 1"), ThemeEntries{});
    EXPECT_EQ(parse_theme_text(""), ThemeEntries{});
}

TEST_F(ThemeFileTest, SaveKeepsOtherMembersAndPutsOursLast) {
    spit(file, "{\"other\": 99, \"app\": 1, \"name\": \"x\", \"neg\": -4}");
    // nullopt means the save succeeded; otherwise the result is a message.
    ASSERT_EQ(save_theme_choice(file, "app", 2), std::nullopt);
    // The file is rewritten one member per line with a one-space indent. The old "app" member is
    // removed and the new one appended.
    EXPECT_EQ(slurp(file), "{\n \"other\": 99,\n \"name\": \"x\",\n \"neg\": -4,\n \"app\": 2\n}");
    ASSERT_EQ(save_theme_choice(file, "app", 5), std::nullopt);
    // A choice past the last row is written as 3.
    EXPECT_EQ(parse_theme_text(slurp(file)).back(), (std::pair<std::string, std::int64_t>{"app", 3}));
    // No temporary file is left beside it.
    int n = 0;
    // Only the theme file may remain, so any temporary file used while saving must be gone.
    for (auto& e : fs::directory_iterator(file.parent_path())) { (void)e; ++n; }
    EXPECT_EQ(n, 1);
}

TEST_F(ThemeFileTest, FreshFileIsThirteenBytes) {
    ASSERT_EQ(save_theme_choice(file, "app", 2), std::nullopt);
    // The 13 bytes are the brace, newline, space, the five-byte quoted key, colon, space, digit,
    // newline and brace.
    EXPECT_EQ(slurp(file), "{\n \"app\": 2\n}");
}

TEST_F(ThemeFileTest, KeyEscapesRoundTrip) {
    spit(file, "{\"a\\\"b\": 1}");
    ASSERT_EQ(save_theme_choice(file, "app", 0), std::nullopt);
    // A key with an escaped quote is written back escaped.
    EXPECT_EQ(slurp(file), "{\n \"a\\\"b\": 1,\n \"app\": 0\n}");
}

TEST_F(ThemeFileTest, UnparsableFileIsNeverOverwritten) {
    const std::string unparsable[] = {
        "{\"other\": 1,", "[1]", "{\"a\": \"\xff\"}",
        std::string("{\"other\": 1}\0{\"more\": 2}", 24),  // a NUL byte, then more of the file
        "{\"x\": " + std::string(70000, '[') + std::string(70000, ']') + "}",
        "{\"x\": " + std::string(128, '[') + std::string(128, ']') + "}",  // one level past the limit
    };
    for (const std::string& bad : unparsable) {
        SCOPED_TRACE(bad.substr(0, 40));
        EXPECT_EQ(parse_theme_text(bad), ThemeEntries{});
        spit(file, bad);
        // Every input the reader rejects makes saving refuse, and the file stays as it was.
        EXPECT_NE(save_theme_choice(file, "app", 1), std::nullopt);
        EXPECT_EQ(slurp(file), bad);
        // set_theme writes nothing either, yet still changes the index.
        set_theme(1);
        EXPECT_EQ(slurp(file), bad);
        EXPECT_EQ(current_index(), 1u);  // the choice still applies for the run
    }
}

// A FIFO or a huge file in the theme file's place is neither waited on nor read whole, and never
// overwritten; the choice still applies for the run.
TEST_F(ThemeFileTest, SpecialAndOversizedFilesAreLeftAlone) {
    fs::create_directories(file.parent_path());
    // 2u << 20 is 2,097,152 filler bytes, so the file is just over 2 MiB.
    const std::string huge = "{\"other\": \"" + std::string(2u << 20, 'x') + "\"}";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, [&] { return fs::is_fifo(file); }},
        {"a 2 MB file", [&] { spit(file, huge); }, [&] { return slurp(file) == huge; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        c.make();
        EXPECT_EQ(read_theme_file(), ThemeEntries{});
        EXPECT_EQ(choose_startup_theme(), 3u);
        // Both cases give this exact message, and the file is not replaced.
        EXPECT_EQ(save_theme_choice(file, "app", 1), "讀不到主題設定檔，沒有覆寫");
        set_theme(1);
        EXPECT_EQ(current_index(), 1u);
        EXPECT_TRUE(c.unchanged());
    }
}

// Many members: every one is kept in file order, a repeated key in its first place with its last
// value, and other programs' values as they were written.
TEST_F(ThemeFileTest, ManyMembersKeepTheirOrder) {
    std::string text = "{";
    ThemeEntries want;
    // 30000 members whose values cycle 0, 1, 2, 3.
    for (int i = 0; i < 30000; ++i) {
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i % 4) + ", ";
        want.emplace_back("k" + std::to_string(i), i % 4);
    }
    // k5 repeats with 9, and a nested object holds a quoted brace that the reader must skip over.
    text += "\"k5\": 9, \"obj\": {\"b\": [1, 2], \"a\": \"}\"}}";
    // The repeated key stays at index 5 but takes its last value.
    want[5].second = 9;
    EXPECT_EQ(parse_theme_text(text), want);
    spit(file, text);
    ASSERT_EQ(save_theme_choice(file, "app", 2), std::nullopt);
    const std::string saved = slurp(file);
    // The nested object is written back compacted without spaces, and "app" comes after it.
    const std::string tail = ",\n \"k29999\": 3,\n \"obj\": {\"b\":[1,2],\"a\":\"}\"},\n \"app\": 2\n}";
    EXPECT_EQ(saved.substr(saved.size() - tail.size()), tail);
    // k5 appears in its first place with the value 9.
    EXPECT_NE(saved.find("\n \"k5\": 9,\n \"k6\": 2,"), std::string::npos);
}

TEST_F(ThemeFileTest, StartupChoice) {
    std::string key = theme_app_key();
    struct Case { std::string text; std::uint64_t want; };
    // -5 gives 0, 7 gives 3, a string value gives 3, 1 gives 1, and a missing key gives 3.
    const Case cases[] = {
        {"{\"" + key + "\": -5}", 0}, {"{\"" + key + "\": 7}", 3}, {"{\"" + key + "\": \"2\"}", 3},
        {"{\"" + key + "\": 1}", 1}, {"{\"other\": 1}", 3},
    };
    for (const auto& c : cases) {
        spit(file, c.text);
        EXPECT_EQ(choose_startup_theme(), c.want) << c.text;
        EXPECT_EQ(slurp(file), c.text);  // nothing written at start-up
    }
    ::setenv("ZQ_THEME", " 2 ", 1);
    // The override, trimmed, wins over whatever the file holds.
    EXPECT_EQ(choose_startup_theme(), 2u);
}

TEST_F(ThemeFileTest, PathThatCannotBeLookedUpCountsAsNoFile) {
    ::setenv("APPDATA", (dir / std::string(300, 'a')).c_str(), 1);  // a name too long for the system
    // A path the system cannot look up counts as no file, and set_theme still works in memory.
    EXPECT_EQ(read_theme_file(), ThemeEntries{});
    EXPECT_EQ(choose_startup_theme(), 3u);
    set_theme(1);
    EXPECT_EQ(current_index(), 1u);
}

TEST_F(ThemeFileTest, OverrideBlocksWriting) {
    ::setenv("ZQ_THEME", "2", 1);
    // While ZQ_THEME is set, set_theme changes the index without creating the file.
    set_theme(0);
    EXPECT_EQ(current_index(), 0u);
    EXPECT_FALSE(fs::exists(file));
    ::unsetenv("ZQ_THEME");
    // Once the override is gone, the same call saves the choice.
    set_theme(1);
    EXPECT_EQ(read_theme_file(), (ThemeEntries{{theme_app_key(), 1}}));
}
