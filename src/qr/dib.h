// Device-independent bitmaps, the picture format of clipboards and of BMP files after their
// 14-byte file header.
#pragma once

#include <string_view>

#include "qr/gray_image.h"

namespace qr {

// 8, 24 or 32 bits a pixel, uncompressed or with bit-field masks (the masks are not applied);
// anything else is refused with "剪貼簿裡的圖片格式看不懂".
PictureResult dib_to_gray(std::string_view data);

}  // namespace qr
