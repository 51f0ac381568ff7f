/*
 * Checks the notification text helpers: fit_field cuts UTF-8 to a UTF-16 budget, repairs bad bytes
 * and drops NULs; notification_text cuts the body before escaping it; tray_tooltip adds a hint.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "app/notify/texts.h"

namespace {

// Joins n copies of s; an n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

// Each case keeps one UTF-16 unit fewer than the capacity: 300 × 中 with capacity 256 keeps 255,
// while 254 'a' plus the two-unit siren needs 256, so the whole siren goes.
TEST(NotifyTexts, FieldsAreCutBetweenCharactersInUtf16Units) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t capacity;
        std::string expected;
    };
    const std::string siren = "🚨";  // above U+FFFF: two units
    const std::vector<Case> cases = {
        {"short text unchanged", "查詢完成 & <ok>", 64, "查詢完成 & <ok>"},
        {"300 characters keep 255", repeat("中", 300), 256, repeat("中", 255)},
        {"a pair that would be split is left out", repeat("a", 254) + siren, 256, repeat("a", 254)},
        {"a pair that fits is kept", repeat("a", 253) + siren + "b", 256, repeat("a", 253) + siren},
        {"title field", repeat("餘", 70), 64, repeat("餘", 63)},
        {"bytes that are not UTF-8 become U+FFFD", std::string("a\xff\xc0z"), 64, "a\uFFFD\uFFFDz"},
        {"a cut-off sequence at the end", std::string("ab\xe4\xb8"), 64, "ab\uFFFD\uFFFD"},
        {"NUL characters are dropped", std::string("a\0b", 3), 64, "ab"},
        {"no room", "abc", 1, ""},
        {"empty", "", 256, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got = notify::fit_field(c.text, c.capacity);
        EXPECT_EQ(got, c.expected);
        // Every result must be valid UTF-8, including those from broken input.
        EXPECT_TRUE(base::is_valid_utf8(got));
    }
}

TEST(NotifyTexts, NotificationBodyIsCutThenEscaped) {
    EXPECT_EQ(notify::escape_markup("冷錢包 <b>A&B</b> \"x\""), "冷錢包 &lt;b&gt;A&amp;B&lt;/b&gt; \"x\"");

    // The body is 256 units; cut to 255 it ends at '&', so escaping gives '&amp;' and the '<' is
    // gone, whereas escaping first would cut inside an entity.
    engine::NotificationSummary s{"🚨 冷錢包有錢轉出！", repeat("x", 254) + "&<", true};
    const auto text = notify::notification_text(s);
    EXPECT_EQ(text.title, "🚨 冷錢包有錢轉出！") << "the title is plain text";
    EXPECT_EQ(text.body, repeat("x", 254) + "&amp;") << "the cut counts what the user reads";

    EXPECT_EQ(notify::tray_tooltip("青嵐-數位資產地址巡檢器"), "青嵐-數位資產地址巡檢器（點一下打開）");
}
