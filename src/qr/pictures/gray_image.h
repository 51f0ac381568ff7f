// The one kind of picture the QR reader works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qr {

// 8-bit grey bitmap: rows from the top, each row left to right; 0 is black, 255 white.
struct GrayImage {
    std::vector<std::uint8_t> pixels;  // width * height bytes
    std::size_t width = 0;
    std::size_t height = 0;
};

// A picture, or the ready-to-show text saying why there is none.
using PictureResult = std::variant<GrayImage, std::string>;

}  // namespace qr
