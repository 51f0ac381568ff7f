/*
 * Turns a device-independent bitmap into a grey picture. It reads the little-endian header, checks
 * sizes and bit depth, and maps each pixel through the palette or straight from its blue, green
 * and red bytes. The two exported functions differ only in where the pixel rows start: right after
 * the palette, or at an offset the caller takes from a BMP file header. Every byte that will be
 * read is checked to be present before the picture is made. A refused bitmap becomes the
 * clipboard's text or an empty optional.
 */
#include "qr/pictures/dib.h"

#include <cstdint>
#include <utility>

namespace qr {
namespace {

constexpr const char* BAD_DIB = "剪貼簿裡的圖片格式看不懂";

std::uint32_t u32_at(std::string_view d, std::size_t off) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[off + i])); };
    // Bytes are least significant first: 01 02 00 00 gives 0x0201 = 513.
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

std::uint16_t u16_at(std::string_view d, std::size_t off) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[off]) |
                                      (static_cast<unsigned char>(d[off + 1]) << 8));
}

std::uint8_t luma(unsigned red, unsigned green, unsigned blue) {
    // The weights sum to 1000, so white (255, 255, 255) stays 255 and pure red gives 299 * 255 /
    // 1000 = 76.
    return static_cast<std::uint8_t>((299 * red + 587 * green + 114 * blue) / 1000);
}

// The bitmap, or none when it is refused; the rows start at `rows_at` when given, else right
// after the palette.
std::optional<GrayImage> read_dib(std::string_view d, std::optional<std::uint64_t> rows_at) {
    if (d.size() < 40) return std::nullopt;
    const std::uint32_t header_size = u32_at(d, 0);
    const std::int32_t width = static_cast<std::int32_t>(u32_at(d, 4));
    const std::int32_t height = static_cast<std::int32_t>(u32_at(d, 8));
    const std::uint16_t bits = u16_at(d, 14);
    const std::uint32_t compression = u32_at(d, 16);
    const std::uint32_t colours_used = u32_at(d, 32);

    if (header_size < 40) return std::nullopt;
    if (width < 1 || width > 20000) return std::nullopt;
    // A negative height marks rows stored top first; a height of zero leaves no pixels.
    if (height == 0 || height < -20000 || height > 20000) return std::nullopt;
    if (bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    if (compression != 0 && compression != 3) return std::nullopt;

    // A short header with bit fields is followed by its three colour masks.
    std::uint64_t palette_start = header_size;
    if (compression == 3 && header_size == 40) palette_start += 12;
    std::uint64_t palette_entries = colours_used;
    // An 8-bit bitmap that gives no colour count has the full 256-entry palette, at 4 bytes an
    // entry.
    if (bits == 8 && colours_used == 0) palette_entries = 256;

    const std::uint64_t palette_end = palette_start + palette_entries * 4;
    const std::uint64_t rows_start = rows_at.value_or(palette_end);
    // Rows are padded to whole 4-byte words: a 3-pixel, 24-bit row takes (72 + 31) / 32 * 4 = 12
    // bytes.
    const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t rows = height < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(height))
                                          : static_cast<std::uint64_t>(height);
    // Every row and the whole palette must be present before anything is made of them.
    if (d.size() < palette_end || d.size() < rows_start + row_bytes * rows) return std::nullopt;

    auto palette_grey = [&](unsigned index) -> std::uint8_t {
        // An index past the palette reads as black instead of reaching beyond the checked bytes.
        if (index >= palette_entries) return 0;
        std::size_t at = static_cast<std::size_t>(palette_start + index * 4);
        return luma(static_cast<unsigned char>(d[at + 2]), static_cast<unsigned char>(d[at + 1]),
                    static_cast<unsigned char>(d[at]));
    };

    GrayImage img;
    img.width = static_cast<std::size_t>(width);
    img.height = static_cast<std::size_t>(rows);
    img.pixels.resize(img.width * img.height);
    const bool top_first = height < 0;
    for (std::size_t y = 0; y < img.height; ++y) {
        // Bottom-up bitmaps store the last picture row first, so output row 0 comes from stored
        // row height - 1.
        std::size_t stored = top_first ? y : img.height - 1 - y;
        const char* row = d.data() + rows_start + stored * row_bytes;
        std::uint8_t* out = img.pixels.data() + y * img.width;
        for (std::size_t x = 0; x < img.width; ++x) {
            if (bits == 8) {
                out[x] = palette_grey(static_cast<unsigned char>(row[x]));
            } else {
                const unsigned char* px = reinterpret_cast<const unsigned char*>(row + x * (bits / 8));
                // Pixel bytes are blue, green, red; the fourth byte of a 32-bit pixel and any
                // bit-field masks are ignored.
                out[x] = luma(px[2], px[1], px[0]);
            }
        }
    }
    return img;
}

}  // namespace

PictureResult dib_to_gray(std::string_view d) {
    auto img = read_dib(d, std::nullopt);
    if (!img) return std::string(BAD_DIB);
    return std::move(*img);
}

std::optional<GrayImage> dib_to_gray_with_rows_at(std::string_view d, std::uint64_t rows_at) {
    return read_dib(d, rows_at);
}

}  // namespace qr
