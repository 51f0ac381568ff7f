// Device-independent bitmaps, the picture format of clipboards and of BMP files after their
// 14-byte file header.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "qr/pictures/gray_image.h"

namespace qr {

// 8, 24 or 32 bits a pixel, uncompressed or with bit-field masks (the masks are not applied);
// anything else is refused with "剪貼簿裡的圖片格式看不懂".
PictureResult dib_to_gray(std::string_view data);

// The same rules for the bitmap of a BMP file (the data after its 14-byte file header), whose
// pixel rows start `rows_at` bytes into the data, where the file header says, rather than right
// after the palette. None when the bitmap is refused.
std::optional<GrayImage> dib_to_gray_with_rows_at(std::string_view data, std::uint64_t rows_at);

}  // namespace qr
