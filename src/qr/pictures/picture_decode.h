// Turning the bytes of an encoded picture (PNG, JPEG, GIF, BMP, WebP) into grey.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "qr/pictures/gray_image.h"

namespace qr {

enum class PictureKind { Png, Jpeg, Gif, Bmp, Webp };

// A picture that declares more pixels than this is refused before any pixel is decoded: far
// above any screen (a 4K screen has 8.3 million, an 8K one 33 million), while a few hundred bytes
// of a file can declare ten times as many.
inline constexpr std::uint64_t MAX_PICTURE_PIXELS = 40'000'000;
// What a progressive JPEG may hold in memory while it is decoded.
inline constexpr std::uint64_t MAX_DECODED_BYTES = 512ull * 1024 * 1024;
// The most bytes of an encoded picture any source hands over (the clipboard's bound; files are
// bounded lower).
inline constexpr std::size_t MAX_ENCODED_PICTURE_BYTES = std::size_t{256} << 20;
// A clipboard picture that cannot be read, whatever the reason.
inline constexpr std::string_view UNREADABLE_CLIPBOARD_PICTURE = "剪貼簿裡的圖片格式看不懂";
// The decoders' own words for running out of memory.
inline constexpr std::string_view OUT_OF_MEMORY_TEXT = "記憶體不足";

// An encoded picture as a source handed it over, not yet decoded.
struct EncodedPicture {
    std::string bytes;
    PictureKind kind = PictureKind::Png;
    // Bytes the clipboard held (not a file): a picture that does not decode is the clipboard's
    // "剪貼簿裡的圖片格式看不懂", not a file's "看不懂這張圖片：{why}".
    bool from_clipboard = false;
};
using EncodedPictureResult = std::variant<EncodedPicture, std::string>;

// The ready-to-show text of a picture that did not decode, `why` being the decoder's words.
std::string undecodable_text(const EncodedPicture& picture, std::string_view why);

// The lower-case name of a kind ("png") and back; none for any other name.
std::string_view kind_key(PictureKind kind);
std::optional<PictureKind> kind_from_key(std::string_view key);

// The kind named by the signature at the start of the bytes, if any.
std::optional<PictureKind> sniff_picture_kind(std::string_view bytes);

// Decodes with the chosen decoder; transparent pixels are laid on white before the grey
// conversion, so a dark code on a see-through background stays readable. The error side is
// the decoder's description of what went wrong (without any prefix).
std::variant<GrayImage, std::string> decode_picture(std::string_view bytes, PictureKind kind);

// decode_picture of a source's picture, its failure as the source words it.
PictureResult decode_encoded(const EncodedPicture& picture);

}  // namespace qr
