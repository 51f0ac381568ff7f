// Font files found through fontconfig.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct FontFile {
    std::filesystem::path path;
    int index = 0;  // face index inside a collection (.ttc)
};

enum class FontStyle { Regular, Bold, Monospace };

// A face that covers Traditional Chinese (checked on its character set, since fontconfig always
// answers with something); none when the system has no such face.
std::optional<FontFile> find_cjk_font(FontStyle style);

// A colour emoji face; none when absent.
std::optional<FontFile> find_emoji_font();

}  // namespace platform
