// Hostile and damaged pictures: each is refused with a reason, before memory for its declared
// size is set aside, and never crashes the decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "unit/qr/pictures.h"
#include "qr/decode.h"
#include "qr/pictures/picture_decode.h"

namespace {

using qr::PictureKind;

std::string error_of(const std::variant<qr::GrayImage, std::string>& r) {
    auto* e = std::get_if<std::string>(&r);
    return e ? *e : std::string("(decoded)");
}

void put_le(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A PNG signature, a well-formed header chunk (8-bit RGBA) declaring the size, and the first
// two bytes of image data.
std::string png_header_only(std::uint32_t w, std::uint32_t h) {
    return "\x89PNG\r\n\x1a\n" + qrtest::png_chunk("IHDR" + qrtest::be32(w) + qrtest::be32(h) + std::string("\x08\x06\0\0\0", 5)) +
           qrtest::png_chunk("IDAT\x78\x9c");
}

// A BMP file header and bitmap header declaring the size at 24 bits a pixel, with `tail` after.
std::string bmp_header_only(std::int32_t w, std::int32_t h, const std::string& tail) {
    std::string b(54, '\0');
    b[0] = 'B', b[1] = 'M';
    put_le(b, 2, static_cast<std::uint32_t>(54 + tail.size()), 4);
    put_le(b, 10, 54, 4);
    put_le(b, 14, 40, 4);
    put_le(b, 18, static_cast<std::uint32_t>(w), 4);
    put_le(b, 22, static_cast<std::uint32_t>(h), 4);
    put_le(b, 26, 1, 2);
    put_le(b, 28, 24, 2);
    return b + tail;
}

// A GIF whose screen and only frame declare the size, with a 256-grey palette and a few bytes of data.
std::string gif_header_only(std::uint16_t w, std::uint16_t h) {
    std::string g = "GIF89a" + std::string(7, '\0');
    put_le(g, 6, w, 2);
    put_le(g, 8, h, 2);
    g[10] = static_cast<char>(0xF7);
    for (int i = 0; i < 256; ++i) g.append(3, static_cast<char>(i));
    std::string frame = "," + std::string(9, '\0');
    put_le(frame, 5, w, 2);
    put_le(frame, 7, h, 2);
    return g + frame + "\x08\x03\x00\x01\x02" + std::string(1, '\0') + ";";
}

// A 35-byte GIF: a screen of w x h without a palette, and one 1 x 1 frame with its own.
std::string gif_big_screen(std::uint16_t w, std::uint16_t h) {
    std::string g = "GIF89a" + std::string(7, '\0');
    put_le(g, 6, w, 2);
    put_le(g, 8, h, 2);
    std::string frame = "," + std::string(9, '\0');
    put_le(frame, 5, 1, 2);
    put_le(frame, 7, 1, 2);
    frame[9] = static_cast<char>(0x80);  // a local palette of two colours
    return g + frame + std::string("\0\0\0\xff\xff\xff", 6) + std::string("\x02\x02\x44\x01\x00;", 6);
}

// A 38-byte lossless WebP: the container, the chunk header and a bitstream header declaring
// w x h, then a few zero bytes.
std::string webp_header_only(std::uint32_t w, std::uint32_t h) {
    std::string b = "RIFF" + std::string(4, '\0') + "WEBPVP8L" + std::string(4, '\0');
    put_le(b, 4, 30, 4);
    put_le(b, 16, 18, 4);
    std::string bits(18, '\0');
    bits[0] = '\x2f';
    put_le(bits, 1, (w - 1) | ((h - 1) << 14), 4);
    return b + bits;
}

// A progressive JPEG whose last scan is repeated until there are at least `scans` scans in all.
std::string jpeg_with_repeated_scan(const qr::GrayImage& img, int scans) {
    const std::string bytes = qrtest::jpeg_bytes(img, true);
    // Entropy-coded data never holds FF DA (a data byte FF is followed by 00): this is the last scan.
    const std::size_t last = bytes.rfind("\xFF\xDA");
    const std::string scan = bytes.substr(last, bytes.size() - 2 - last);
    std::string file = bytes.substr(0, bytes.size() - 2);
    for (int i = 0; i < scans; ++i) file += scan;
    return file + "\xFF\xD9";
}

}  // namespace

TEST(HostilePictures, RefusedWithAReasonBeforeTheirDeclaredSizeIsMade) {
    const auto picture = qrtest::code("x", 4);
    const std::string jpeg = qrtest::jpeg_bytes(picture);
    const std::string webp = [&] {
        const auto path = (qrtest::temp_dir("hostile") / "p.webp").string();
        qrtest::write_webp(path, picture);
        return qrtest::read_bytes(path);
    }();
    struct Case {
        const char* what;
        PictureKind kind;
        std::string bytes;
        std::string error;  // the reason, or its start when it ends with the library's own words
    };
    const std::vector<Case> cases = {
        {"Huffman table counting over 256 codes", PictureKind::Jpeg, std::string("\xff\xd8\xff\xc4\x7d\xa2\x01\xff\x7d", 9),
         "JPEG 資料損壞（"},
        {"JPEG cut in half", PictureKind::Jpeg, jpeg.substr(0, jpeg.size() / 2), "JPEG 資料損壞（"},
        {"JPEG without its end marker only", PictureKind::Jpeg, jpeg.substr(0, jpeg.size() - 2), ""},
        {"progressive JPEG repeating a scan 600 times", PictureKind::Jpeg, jpeg_with_repeated_scan(picture, 600),
         "JPEG 資料損壞（more than 500 scans）"},
        {"BMP of 62 bytes declaring 6000 x 6000", PictureKind::Bmp, bmp_header_only(6000, 6000, "12345678"),
         "BMP 格式不支援或資料不完整（只讀 8、24、32 位元未壓縮的圖）"},
        {"BMP one byte short", PictureKind::Bmp, bmp_header_only(3, -2, std::string(23, '\x7f')),
         "BMP 格式不支援或資料不完整（只讀 8、24、32 位元未壓縮的圖）"},
        {"BMP over the pixel bound", PictureKind::Bmp, bmp_header_only(8000, -5001, ""),
         "圖片太大（8000x5001，超過 4000 萬像素）"},
        {"BMP at the pixel bound", PictureKind::Bmp, bmp_header_only(8000, -5000, ""),
         "BMP 格式不支援或資料不完整（只讀 8、24、32 位元未壓縮的圖）"},
        {"BMP without pixels", PictureKind::Bmp, bmp_header_only(0, 5, ""), "圖片沒有像素"},
        {"BMP rows said to start inside the file header", PictureKind::Bmp,
         [] {
             auto b = bmp_header_only(1, 1, std::string(4, '\0'));
             put_le(b, 10, 4, 4);
             return b;
         }(),
         "BMP 格式不支援或資料不完整（只讀 8、24、32 位元未壓縮的圖）"},
        {"PNG header declaring 6000 x 6000 and no data", PictureKind::Png, png_header_only(6000, 6000),
         "PNG 資料不完整"},
        {"PNG over the pixel bound", PictureKind::Png, png_header_only(11000, 11000),
         "圖片太大（11000x11000，超過 4000 萬像素）"},
        {"PNG with its header chunk damaged", PictureKind::Png, png_header_only(1, 1).substr(0, 30), "PNG 資料損壞（"},
        {"GIF declaring 6000 x 6000 with a few bytes of data", PictureKind::Gif, gif_header_only(6000, 6000),
         "GIF 資料不完整"},
        {"GIF over the pixel bound", PictureKind::Gif, gif_header_only(60000, 60000),
         "圖片太大（60000x60000，超過 4000 萬像素）"},
        {"GIF ending inside its frame", PictureKind::Gif, gif_header_only(40, 40), "GIF 資料損壞（"},
        {"WebP cut in half", PictureKind::Webp, webp.substr(0, webp.size() / 2), "WebP 資料不完整"},
        {"GIF of 35 bytes whose screen is 6000 x 6000", PictureKind::Gif, gif_big_screen(6000, 6000),
         "GIF 資料不完整"},
        {"GIF of 35 bytes whose screen is 11585 x 11585", PictureKind::Gif, gif_big_screen(11585, 11585),
         "圖片太大（11585x11585，超過 4000 萬像素）"},
        {"GIF cut to 31 bytes whose screen is 6000 x 6000", PictureKind::Gif,
         gif_big_screen(6000, 6000).substr(0, 31), "GIF 資料不完整"},
        {"WebP of 38 bytes declaring 6000 x 6000", PictureKind::Webp, webp_header_only(6000, 6000),
         "WebP 資料不完整"},
        {"WebP of 38 bytes declaring 11585 x 11585", PictureKind::Webp, webp_header_only(11585, 11585),
         "圖片太大（11585x11585，超過 4000 萬像素）"},
        {"JPEG of a few hundred bytes declaring 9209 x 9472", PictureKind::Jpeg, qrtest::jpeg_claiming(9209, 9472),
         "圖片太大（9209x9472，超過 4000 萬像素）"},
    };
    ASSERT_EQ(gif_big_screen(1, 1).size(), 35u);
    ASSERT_EQ(webp_header_only(1, 1).size(), 38u);
    EXPECT_EQ(error_of(qr::decode_picture(gif_big_screen(1, 1), PictureKind::Gif)), "(decoded)")
        << "the small fixture is a well-formed picture";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = error_of(qr::decode_picture(c.bytes, c.kind));
        if (c.error.empty()) {
            EXPECT_EQ(got, "(decoded)");
        } else if (c.error.size() >= 3 && c.error.substr(c.error.size() - 3) == "（") {  // the library's words follow
            EXPECT_EQ(got.rfind(c.error, 0), 0u) << got;
            EXPECT_GT(got.size(), c.error.size() + 3) << got;
        } else {
            EXPECT_EQ(got, c.error);
        }
    }
}

TEST(HostilePictures, BmpRowsStartWhereTheFileHeaderSays) {
    // Two pixels, black then white, behind a gap of 16 bytes that a reader must skip.
    std::string b = bmp_header_only(2, 1, std::string(16, '\x55') + std::string("\0\0\0\xff\xff\xff\0\0", 8));
    put_le(b, 10, 54 + 16, 4);
    auto got = qr::decode_picture(b, PictureKind::Bmp);
    ASSERT_TRUE(std::holds_alternative<qr::GrayImage>(got)) << error_of(got);
    EXPECT_EQ(std::get<qr::GrayImage>(got).pixels, (std::vector<std::uint8_t>{0, 255}));
}
