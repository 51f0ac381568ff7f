// Finding and decoding every QR code in a grey picture.
#pragma once

#include <string>
#include <vector>

#include "qr/pictures/gray_image.h"

namespace qr {

// Every decoded text of the picture in the reader's order; payloads that are not valid UTF-8
// (such as kanji-mode Shift-JIS bytes) and exact repeats are dropped. A picture the reader chokes
// on holds no code; only running out of memory throws (std::bad_alloc).
std::vector<std::string> decode_all(const GrayImage& image);

// The one copy tried again when the full-size picture gave nothing: above 4,000,000 pixels,
// whole-block averages (block = max(2, longer side / 1600)); otherwise doubled in both
// directions by repeating each pixel in a 2 x 2 square.
GrayImage rescaled_copy(const GrayImage& image);

}  // namespace qr
