// The import box: text collected from typing, files and pictures, then added to the address
// list with "加入清單". The messages shown under the box are `import_notices`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "qr/pictures/gray_image.h"
#include "qr/scan.h"

namespace app {

// The most text the box takes at once, from a file or the clipboard: 2,000,000 bytes are read;
// one more is too many.
inline constexpr std::uint64_t MAX_IMPORT_TEXT_BYTES = 2'000'000;

// Appends a text to the box, on a line of its own, without leading byte-order marks.
void append_import_text(App& app, std::string_view text);

// The addresses a picture holds, as lines of the box, and what was found as notices. `source`
// names where the picture came from: "圖片裡", "剪貼簿的圖裡" or "截圖".
void import_from_qr(App& app, const qr::PictureResult& picture, std::string_view source);
// The same for a picture already scanned.
void import_scan(App& app, const qr::QrScan& scan, std::string_view source);

// The clipboard's text (none when it holds no text) appended to the box, invalid UTF-8 replaced;
// a blank clipboard, or a text over the text-file limit, gives its notice instead.
void paste_import_text(App& app, const std::optional<std::string>& clipboard);

// A clipboard text over the text-file limit is not taken: the notices say so.
void refuse_big_paste(App& app);

// "加入清單": the box's addresses and groups are added and saved; the box keeps the rejected lines.
void import_from_text(App& app);

}  // namespace app
