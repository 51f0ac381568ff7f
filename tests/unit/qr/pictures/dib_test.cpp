/*
 * Builds device-independent bitmaps (a BITMAPINFOHEADER followed by masks or palette and pixel
 * rows) byte by byte and checks what qr::dib_to_gray makes of them. The checks cover row order,
 * grey levels, palettes, row padding, and the shapes and sizes it refuses with the one notice held
 * in BAD.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qr/pictures/dib.h"

namespace {

const char* BAD = "剪貼簿裡的圖片格式看不懂";

// Fields of the header that bytes_of writes. The defaults describe one 32-bit uncompressed pixel
// with no palette.
struct Dib {
    std::uint32_t header_size = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bits = 32;
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 0;
    std::string extra;    // masks and palette
    std::string rows;     // pixel rows as stored
};

// Writes v little-endian into four bytes already present in s; it does not grow the string.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The header is header_size zero bytes with the size, sides, one plane, bit count, compression and
// colours-used count placed at their standard offsets. A 124-byte header therefore has zeros in
// all its later fields.
std::string bytes_of(const Dib& d) {
    std::string s(d.header_size, '\0');
    put32(s, 0, d.header_size);
    put32(s, 4, static_cast<std::uint32_t>(d.width));
    put32(s, 8, static_cast<std::uint32_t>(d.height));
    s[12] = 1;
    s[14] = static_cast<char>(d.bits & 0xFF);
    s[15] = static_cast<char>(d.bits >> 8);
    put32(s, 16, d.compression);
    put32(s, 32, d.colours_used);
    return s + d.extra + d.rows;
}

std::string bgrx(unsigned char b, unsigned char g, unsigned char r) { return {char(b), char(g), char(r), 0}; }

// An error result gives an empty vector, so a refused bitmap fails any comparison with expected
// pixels.
std::vector<std::uint8_t> grey(const qr::PictureResult& r) {
    auto* img = std::get_if<qr::GrayImage>(&r);
    return img ? img->pixels : std::vector<std::uint8_t>{};
}

TEST(Dib, RowOrderFollowsTheSignOfTheHeight) {
    Dib d;
    d.height = 2;
    d.rows = bgrx(0, 0, 0) + bgrx(255, 255, 255);  // first stored row black, second white
    auto up = qr::dib_to_gray(bytes_of(d));
    EXPECT_EQ(grey(up), (std::vector<std::uint8_t>{255, 0}));  // bottom row first: last stored row on top
    d.height = -2;
    EXPECT_EQ(grey(qr::dib_to_gray(bytes_of(d))), (std::vector<std::uint8_t>{0, 255}));
}

TEST(Dib, ColoursGiveTheirLuminance) {
    Dib d;
    d.width = 4;
    d.rows = bgrx(0, 0, 255) + bgrx(0, 255, 0) + bgrx(255, 0, 0) + bgrx(255, 255, 255);
    // The expected values are the grey levels the converter gives pure red, green and blue; white
    // stays 255.
    EXPECT_EQ(grey(qr::dib_to_gray(bytes_of(d))), (std::vector<std::uint8_t>{76, 149, 29, 255}));
}

// With compression 3 and a 40-byte header, twelve bytes of masks sit between the header and the
// rows. A 124-byte header holds them itself. Both give red's 76, as an unmasked pixel does.
TEST(Dib, MasksFollowOnlyTheShortHeader) {
    Dib d;
    d.compression = 3;
    d.extra = std::string(12, '\xff');
    d.rows = bgrx(0, 0, 255);
    EXPECT_EQ(grey(qr::dib_to_gray(bytes_of(d))), std::vector<std::uint8_t>{76});
    Dib v5 = d;
    v5.header_size = 124;
    v5.extra.clear();
    EXPECT_EQ(grey(qr::dib_to_gray(bytes_of(v5))), std::vector<std::uint8_t>{76});
}

TEST(Dib, EightBitPalettes) {
    Dib d;
    d.bits = 8;
    d.width = 4;
    d.colours_used = 2;
    d.extra = bgrx(255, 255, 255) + bgrx(0, 0, 255);
    d.rows = std::string("\x00\x01\x02\xff", 4);
    // Indices 2 and 255 lie past the two palette entries and come out as 0 rather than being
    // refused.
    EXPECT_EQ(grey(qr::dib_to_gray(bytes_of(d))), (std::vector<std::uint8_t>{255, 76, 0, 0}));

    Dib full = d;  // biClrUsed 0 means all 256 entries
    full.colours_used = 0;
    full.extra.clear();
    for (int i = 0; i < 256; ++i) full.extra += bgrx(static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                                                    static_cast<unsigned char>(i));
    EXPECT_EQ(grey(qr::dib_to_gray(bytes_of(full))), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    full.extra.pop_back();  // one byte short of the rows
    EXPECT_EQ(std::get<std::string>(qr::dib_to_gray(bytes_of(full))), BAD);
}

TEST(Dib, TwentyFourBitRowsArePadded) {
    Dib d;
    d.bits = 24;
    d.width = 3;
    d.height = 2;
    // Three 3-byte pixels (black, white, red) fill 9 bytes, and the row is padded to 12, a
    // multiple of four. The 0x7f padding must not appear in the output.
    std::string row = std::string("\x00\x00\x00\xff\xff\xff\x00\x00\xff", 9) + std::string(3, '\x7f');
    d.rows = row + row;
    EXPECT_EQ(grey(qr::dib_to_gray(bytes_of(d))), (std::vector<std::uint8_t>{0, 255, 76, 0, 255, 76}));
    d.rows.pop_back();
    EXPECT_EQ(std::get<std::string>(qr::dib_to_gray(bytes_of(d))), BAD);
}

TEST(Dib, RefusedShapes) {
    auto refused = [](Dib d) {
        auto r = qr::dib_to_gray(bytes_of(d));
        return std::holds_alternative<std::string>(r) && std::get<std::string>(r) == BAD;
    };
    Dib ok;
    ok.rows = bgrx(1, 2, 3);
    EXPECT_FALSE(refused(ok));
    for (std::uint16_t bits : {1, 4, 16}) {
        Dib d = ok;
        d.bits = bits;
        EXPECT_TRUE(refused(d)) << bits;
    }
    Dib rle = ok;
    rle.compression = 1;
    EXPECT_TRUE(refused(rle));
    for (std::int32_t w : {0, 20001, -1}) {
        Dib d = ok;
        d.width = w;
        EXPECT_TRUE(refused(d)) << w;
    }
    for (std::int32_t h : {0, -20001, 20001}) {
        Dib d = ok;
        d.height = h;
        EXPECT_TRUE(refused(d)) << h;
    }
    Dib short_header = ok;
    short_header.header_size = 39;
    EXPECT_TRUE(refused(short_header));
    // Thirty-nine zero bytes are too short even to hold the header.
    EXPECT_EQ(std::get<std::string>(qr::dib_to_gray(std::string(39, '\0'))), BAD);
    Dib short_rows = ok;
    short_rows.rows.pop_back();
    EXPECT_TRUE(refused(short_rows));
}

TEST(Dib, LargestAcceptedSides) {
    // 20000 wide, and 20000 high stored top row first (-20000), one pixel across the other way.
    for (auto [w, h] : {std::pair<std::int32_t, std::int32_t>{20000, 1}, {1, -20000}}) {
        Dib d;
        d.bits = 8;
        d.width = w;
        d.height = h;
        d.colours_used = 1;
        d.extra = bgrx(255, 255, 255);
        // Rows are padded to four bytes. At 8 bits, 20000 wide gives (160000+31)/32*4 = 20000
        // bytes, and 1 wide gives 4 bytes for each of the 20000 rows.
        const std::size_t row = (static_cast<std::size_t>(w) * 8 + 31) / 32 * 4;
        d.rows = std::string(row * static_cast<std::size_t>(h < 0 ? -h : h), '\0');
        auto r = qr::dib_to_gray(bytes_of(d));
        auto* img = std::get_if<qr::GrayImage>(&r);
        ASSERT_NE(img, nullptr) << w << "x" << h;
        EXPECT_EQ(img->pixels.size(), 20000u);
        // All indices are 0, which maps to the single white palette entry.
        EXPECT_EQ(img->pixels.back(), 255);
    }
}

}  // namespace
