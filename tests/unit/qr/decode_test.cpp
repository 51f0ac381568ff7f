/*
 * Checks qr::decode_all on pictures built by the qrtest helpers: several codes at once, rotated
 * and shrunk codes, repeats and payloads that are not UTF-8, and pictures with no code or with
 * fewer pixels than their size claims. It also pins down how qr::rescaled_copy sizes its result:
 * over four million pixels it averages whole blocks, otherwise it doubles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"
#include "qr/decode.h"

namespace {

using Texts = std::vector<std::string>;

// The order decode_all returns is not what is checked here, so the texts are sorted before they
// are compared.
TEST(Decode, SeveralCodesInOnePicture) {
    auto canvas = qrtest::blank(900, 400, 245);
    qrtest::paste(canvas, qrtest::code("first code", 4), 20, 40);
    qrtest::paste(canvas, qrtest::code("second code", 5), 320, 20);
    qrtest::paste(canvas, qrtest::code("第三個", 3), 660, 200);
    Texts got = qr::decode_all(canvas);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Texts{"first code", "second code", "第三個"}));
}

TEST(Decode, RotatedAndScaledDown) {
    const std::string text = "ethereum:0x52908400098527886E0F7030069857D2E4169EE7@1";
    for (double angle : {12.0, 45.0, 90.0, 200.0}) {
        auto picture = qrtest::rotated(qrtest::code(text, 6), angle);
        EXPECT_EQ(qr::decode_all(picture), Texts{text}) << angle;
    }
    // Rendered at 6 pixels a module, then shrunk to about 2.3.
    auto big = qrtest::code(text, 6);
    // width * 10 / 26 turns 6 pixels a module into 60 / 26, about 2.3; scaled_down keeps the
    // aspect ratio, so the height shrinks alike.
    auto small = qrtest::scaled_down(big, big.width * 10 / 26);
    EXPECT_EQ(qr::decode_all(small), Texts{text});
}

TEST(Decode, DropsRepeatsAndPayloadsThatAreNotUtf8) {
    auto canvas = qrtest::blank(700, 250);
    qrtest::paste(canvas, qrtest::code("same", 4), 10, 10);
    qrtest::paste(canvas, qrtest::code("same", 4), 240, 10);
    qrtest::paste(canvas, qrtest::code("\x93\xfa\x96\x7b", 4), 470, 10);  // Shift-JIS bytes
    EXPECT_EQ(qr::decode_all(canvas), Texts{"same"});
}

TEST(Decode, PicturesWithoutCodes) {
    EXPECT_TRUE(qr::decode_all(qr::GrayImage{}).empty());
    EXPECT_TRUE(qr::decode_all(qrtest::blank(300, 200)).empty());
    qr::GrayImage lying;  // claims more pixels than it holds
    lying.width = 100;
    lying.height = 100;
    lying.pixels.assign(10, 0);
    EXPECT_TRUE(qr::decode_all(lying).empty());
    qr::GrayImage noise = qrtest::blank(257, 131);
    unsigned x = 12345;
    // A fixed linear congruential sequence seeded with 12345, each pixel taking bits 16 to 23 of a
    // step, so the noise is the same on every run.
    for (auto& p : noise.pixels) x = x * 1103515245u + 12345u, p = static_cast<std::uint8_t>(x >> 16);
    EXPECT_TRUE(qr::decode_all(noise).empty());
}

TEST(Decode, RescaledCopyShrinksLargePicturesByWholeBlocks) {
    // 5000 x 1000 is over four million pixels: blocks of 3, the last 2 columns and 1 row unused.
    auto big = qrtest::blank(5000, 1000, 0);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 3; ++x) big.pixels[y * 5000 + x] = static_cast<std::uint8_t>(10 * (y * 3 + x));
    auto small = qr::rescaled_copy(big);
    EXPECT_EQ(small.width, 1666u);
    EXPECT_EQ(small.height, 333u);
    // The first output pixel averages the top-left 3 x 3 block: 360 / 9 = 40; the next block is
    // all 0.
    EXPECT_EQ(small.pixels[0], (0 + 10 + 20 + 30 + 40 + 50 + 60 + 70 + 80) / 9);
    EXPECT_EQ(small.pixels[1], 0);

    // Exactly four million pixels is doubled instead.
    auto edge = qr::rescaled_copy(qrtest::blank(2000, 2000));
    EXPECT_EQ(edge.width, 4000u);

    auto tiny = qrtest::blank(2, 1);
    tiny.pixels = {7, 9};
    // Each pixel becomes a 2 x 2 square, so row 0 is 7 7 9 9 and row 1 repeats it.
    auto doubled = qr::rescaled_copy(tiny);
    EXPECT_EQ(doubled.width, 4u);
    EXPECT_EQ(doubled.height, 2u);
    EXPECT_EQ(doubled.pixels, (std::vector<std::uint8_t>{7, 7, 9, 9, 7, 7, 9, 9}));

    // Rounded down, and a block size taken from the longer side.
    auto wide = qrtest::blank(6400, 700, 1);
    wide.pixels[0] = 2;
    // 6400 x 700 is 4,480,000 pixels, shrunk by blocks of 4: 6400 / 4 = 1600 and 700 / 4 = 175.
    auto w = qr::rescaled_copy(wide);
    EXPECT_EQ(w.width, 1600u);
    EXPECT_EQ(w.height, 175u);
    EXPECT_EQ(w.pixels[0], 1);  // (2 + 15 * 1) / 16
}

}  // namespace
