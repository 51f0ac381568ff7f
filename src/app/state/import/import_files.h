// Files brought to the import: dropped on the window or chosen with the text-file button.
// A text file is checked against the size limit before it is read, so a dropped video cannot
// freeze the window or exhaust its memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/import/import_host.h"

namespace app {

// 2,000,000 bytes are read; one more is too many.
inline constexpr std::uint64_t MAX_IMPORT_TEXT_BYTES = 2'000'000;

// A text file's content (invalid UTF-8 replaced by U+FFFD), or why there is none.
struct TextFileRead {
    std::string text;
    std::optional<std::string> error;  // the system's error text when it cannot be read
    bool too_big = false;
    bool ok() const { return !error && !too_big; }
};
TextFileRead read_import_text_file(const std::filesystem::path& path);

// Files dropped on the window this frame, in order: pictures go to the QR import, anything
// else is read into the import box, which opens.
void import_dropped_files(App& app, const std::vector<std::string>& paths, const ImportHost& host);

// A text file chosen for the import box: appended, or the reason as the only notice.
void import_chosen_text_file(App& app, const std::filesystem::path& path);

}  // namespace app
