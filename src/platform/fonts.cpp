#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace platform {

namespace {

bool fc_ready() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = FcInit() == FcTrue; });
    return ok;
}

// Matches `pattern_text` and accepts the answer only when it covers every code point of `probe`.
std::optional<FontFile> match(const char* pattern_text, std::u32string_view probe, bool want_color) {
    if (!fc_ready()) return std::nullopt;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
    if (!pat) return std::nullopt;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!found) return std::nullopt;
    std::optional<FontFile> out;
    FcChar8* file = nullptr;
    FcCharSet* cs = nullptr;
    int index = 0;
    FcBool color = FcFalse;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetCharSet(found, FC_CHARSET, 0, &cs) == FcResultMatch) {
        bool covers = true;
        for (char32_t c : probe) covers = covers && FcCharSetHasChar(cs, c);
        if (want_color && FcPatternGetBool(found, FC_COLOR, 0, &color) == FcResultMatch && !color) covers = false;
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        if (covers) out = FontFile{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(found);
    return out;
}

// The Windows fonts folder's Chinese collections, when "WINDIR" names one: the first that can be
// read serves every style.
std::optional<FontFile> windows_cjk_font() {
    const char* windir = std::getenv("WINDIR");
    if (!windir) return std::nullopt;
    for (const char* name : {"msjh.ttc", "msjhl.ttc", "mingliu.ttc", "msyh.ttc", "simsun.ttc"}) {
        std::filesystem::path path = std::filesystem::path(windir) / "Fonts" / name;
        std::ifstream in(path, std::ios::binary);
        char byte;
        if (in && in.read(&byte, 1)) return FontFile{path, 0};
    }
    return std::nullopt;
}

}  // namespace

std::optional<FontFile> find_cjk_font(FontStyle style) {
    if (auto windows = windows_cjk_font()) return windows;
    // 青嵐巡檢 and 臺: characters whose Traditional forms a Simplified-only face lacks or draws wrongly.
    constexpr std::u32string_view probe = U"青嵐巡檢臺灣錢";
    switch (style) {
        case FontStyle::Regular: return match("sans-serif:lang=zh-tw", probe, false);
        case FontStyle::Bold: return match("sans-serif:lang=zh-tw:weight=bold", probe, false);
        case FontStyle::Monospace: return match("monospace:lang=zh-tw", probe, false);
    }
    return std::nullopt;
}

std::optional<FontFile> find_emoji_font() { return match("emoji:color=true", U"\U0001F504", true); }

std::vector<FontFile> find_fonts_covering(char32_t cp, FontStyle style) {
    // The installed faces in the order fontconfig prefers them for the style, sorted once per
    // style and kept for the life of the process: a character is then looked for in each face's
    // character set in that order, which costs little even for thousands of characters.
    static std::mutex mutex;
    static std::array<FcFontSet*, 3> sorted{};
    static std::array<bool, 3> tried{};
    std::vector<FontFile> out;
    if (!fc_ready()) return out;
    const auto which = static_cast<std::size_t>(style);
    std::lock_guard lock(mutex);
    if (!tried[which]) {
        tried[which] = true;
        const char* base = style == FontStyle::Bold        ? "sans-serif:weight=bold"
                           : style == FontStyle::Monospace ? "monospace"
                                                           : "sans-serif";
        if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(base))) {
            FcConfigSubstitute(nullptr, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult result = FcResultNoMatch;
            sorted[which] = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
            FcPatternDestroy(pat);
        }
    }
    const FcFontSet* fonts = sorted[which];
    if (!fonts) return out;
    constexpr std::size_t MOST = 4;
    for (int i = 0; i < fonts->nfont && out.size() < MOST; ++i) {
        FcPattern* f = fonts->fonts[i];
        FcChar8* file = nullptr;
        FcCharSet* cs = nullptr;
        FcBool scalable = FcFalse, color = FcFalse;
        int index = 0;
        if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) != FcResultMatch || !FcCharSetHasChar(cs, cp) ||
            FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        if (FcPatternGetBool(f, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
        if (FcPatternGetBool(f, FC_COLOR, 0, &color) == FcResultMatch && color) continue;
        FcPatternGetInteger(f, FC_INDEX, 0, &index);
        out.push_back(FontFile{reinterpret_cast<const char*>(file), index});
    }
    return out;
}

}  // namespace platform
