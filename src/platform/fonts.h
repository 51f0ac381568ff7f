// Font files found through fontconfig.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FontFile {
    std::filesystem::path path;
    int index = 0;  // face index inside a collection (.ttc)
};

enum class FontStyle { Regular, Bold, Monospace };

// With "WINDIR" set, the first readable of its Fonts folder's msjh.ttc, msjhl.ttc, mingliu.ttc,
// msyh.ttc and simsun.ttc (first face). Otherwise, or when none is readable, a face that covers
// Traditional Chinese (checked on its character set, since fontconfig always answers with
// something); none when the system has no such face.
std::optional<FontFile> find_cjk_font(FontStyle style);

// A colour emoji face; none when absent.
std::optional<FontFile> find_emoji_font();

// Outline faces whose character set holds `cp`, best match for the style first (at most a few;
// colour faces left out); empty when no installed face has the character.
std::vector<FontFile> find_fonts_covering(char32_t cp, FontStyle style);

}  // namespace platform
