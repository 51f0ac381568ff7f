// Turning the bytes of an encoded picture (PNG, JPEG, GIF, BMP, WebP) into grey.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "qr/pictures/gray_image.h"

namespace qr {

enum class PictureKind { Png, Jpeg, Gif, Bmp, Webp };

// Decoded pixel data above this many bytes (at four bytes a pixel) is refused before decoding.
inline constexpr std::uint64_t MAX_DECODED_BYTES = 512ull * 1024 * 1024;

// The kind named by the signature at the start of the bytes, if any.
std::optional<PictureKind> sniff_picture_kind(std::string_view bytes);

// Decodes with the chosen decoder; transparent pixels are laid on white before the grey
// conversion, so a dark code on a see-through background stays readable. The error side is
// the decoder's description of what went wrong (without any prefix).
std::variant<GrayImage, std::string> decode_picture(std::string_view bytes, PictureKind kind);

}  // namespace qr
