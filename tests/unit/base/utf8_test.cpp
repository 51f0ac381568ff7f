#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace base;

TEST(Utf8, DecodeAcceptsOnlyWellFormedSequences) {
    struct Case {
        std::string bytes;
        std::size_t len;
        char32_t cp;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xC2\xA0", 2, 0xA0},
        {"\xE3\x80\x80", 3, 0x3000},
        {"\xF0\x9F\x91\x81", 4, 0x1F441},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC0\xA0", 0, 0},          // overlong space
        {"\xE0\x80\xA0", 0, 0},      // overlong space
        {"\xF0\x80\x80\xA0", 0, 0},  // overlong space
        {"\xED\xA0\x80", 0, 0},      // surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
        {"\xE3\x80", 0, 0},          // cut short
        {"\xE3\x41\x80", 0, 0},      // not a continuation byte
        {"\x80", 0, 0},
        {"\xFF", 0, 0},
    };
    for (const auto& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(base::utf8_decode_at(c.bytes, 0, cp), c.len) << c.bytes;
        if (c.len) EXPECT_EQ(cp, c.cp) << c.bytes;
        EXPECT_EQ(base::is_valid_utf8(c.bytes), c.len == c.bytes.size()) << c.bytes;
    }
}

TEST(Utf8, NextPassesAMalformedByteAloneAndAppendRoundTrips) {
    const std::string text = "a\xE3\x80\x80\xC0\xA0\xF0\x9F\x91\x81";
    std::string rebuilt;
    std::vector<char32_t> seen;
    for (std::size_t i = 0; i < text.size();) seen.push_back(base::utf8_next(text, i));
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', 0x3000, 0xFFFD, 0xFFFD, 0x1F441}));
    for (char32_t cp : {U'a', char32_t{0x7FF}, char32_t{0x3000}, char32_t{0xFFFF}, char32_t{0x1F441}}) {
        base::utf8_append(rebuilt, cp);
        std::size_t i = rebuilt.size();
        while (i > 0 && (static_cast<unsigned char>(rebuilt[i - 1]) & 0xC0) == 0x80) --i;
        char32_t back = 0;
        EXPECT_EQ(base::utf8_decode_at(rebuilt, i - 1, back), rebuilt.size() - (i - 1));
        EXPECT_EQ(back, cp);
    }
}

TEST(Utf8, TrimRemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(base::trim_unicode("\u3000 \t\r\n\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F x y \u3000"),
              "x y");
    EXPECT_EQ(base::trim_unicode("\u3000\u2003"), "");
    // U+FEFF and U+200B are not white space; stray bytes count as text.
    EXPECT_EQ(base::trim_unicode("\uFEFFx\u200B"), "\uFEFFx\u200B");
    EXPECT_EQ(base::trim_unicode(" \x80x\xE3\x80 "), "\x80x\xE3\x80");
    EXPECT_TRUE(base::is_unicode_space(0x0B) && base::is_unicode_space(0x0C) && !base::is_unicode_space(0x180E));
}

// Each invalid sequence becomes one U+FFFD: a stray byte alone, a sequence that breaks off as
// a whole (its valid start included).
TEST(Utf8, LossyReplacesEachInvalidSequenceOnce) {
    const std::string R = "\uFFFD";
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"abc 字", "abc 字"},
        {"a\xFF" "b", "a" + R + "b"},
        {"a\xE2\x82" "b", "a" + R + "b"},             // three-byte sequence cut after two
        {"\xF0\x9F\x98", R},                          // four-byte sequence cut at the end
        {"\xC0\xAF", R + R},                          // overlong: neither byte starts anything
        {"\xED\xA0\x80", R + R + R},                  // a surrogate: the second byte is out of range
        {"\xE2\x82\xE2\x82\xAC", R + "\u20AC"},
    };
    for (const Case& c : cases) EXPECT_EQ(base::utf8_lossy(c.in), c.out) << c.in;
    EXPECT_EQ(base::utf8_length("a字\xFF"), 3u);
    EXPECT_EQ(base::utf8_head("字字字", 2), "字字");
    EXPECT_EQ(base::utf8_head("ab", 5), "ab");
}

TEST(Utf8, StrictValidity) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},           {"abc", true},          {"青嵐", true},          {"\xf0\x9f\x98\x80", true},
        {"\xc0\xaf", false},  {"\xe0\x80\xaf", false}, {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
        {"\xe9\x9d", false},  {"\x80", false},         {"\xff", false},
    };
    for (const auto& [s, ok] : cases) EXPECT_EQ(base::is_valid_utf8(s), ok) << s;
}
