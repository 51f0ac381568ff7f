/*
 * Checks the QR encoder: qr::qr_matrix builds a square of modules stored row by row in dark, and
 * qr::render_qr_image draws it as grey pixels, dark 0 and white 255, inside a quiet zone of four
 * modules. The tests look for the three finder patterns, the smallest and largest sizes and the
 * byte limit, the drawn picture module by module, and that qr::decode_all reads rendered texts
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qr/decode.h"
#include "qr/encode.h"

namespace {

// Modules are stored row by row, size to a row: (x, y) is at y * size + x.
bool dark(const qr::QrMatrix& m, std::size_t x, std::size_t y) { return m.dark[y * m.size + x]; }

// A 7 x 7 finder: dark outer ring, light ring, dark 3 x 3 centre.
bool finder_at(const qr::QrMatrix& m, std::size_t x0, std::size_t y0) {
    for (std::size_t y = 0; y < 7; ++y)
        for (std::size_t x = 0; x < 7; ++x) {
            // ring is the distance to the nearest edge of the 7 x 7 square: at (1, 3) it is min(1,
            // 3, 5, 3) = 1, so that module must be light; at (3, 3) it is 3, so dark.
            std::size_t ring = std::min(std::min(x, y), std::min(6 - x, 6 - y));
            bool want = ring != 1;
            if (dark(m, x0 + x, y0 + y) != want) return false;
        }
    return true;
}

TEST(Encode, MatrixHasItsFinderPatterns) {
    auto m = qr::qr_matrix("0x52908400098527886E0F7030069857D2E4169EE7");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->dark.size(), m->size * m->size);
    EXPECT_TRUE(finder_at(*m, 0, 0));
    EXPECT_TRUE(finder_at(*m, m->size - 7, 0));
    EXPECT_TRUE(finder_at(*m, 0, m->size - 7));
    // The bottom-right corner holds no finder, so its 7 x 7 square must not match.
    EXPECT_FALSE(finder_at(*m, m->size - 7, m->size - 7));
}

TEST(Encode, SizesAndLimits) {
    auto empty = qr::qr_matrix("");
    ASSERT_TRUE(empty);
    // 21 modules a side is the smallest symbol, version 1.
    EXPECT_EQ(empty->size, 21u);

    // Version 40 at level L holds 2953 bytes; the page texts stay far below.
    EXPECT_TRUE(qr::qr_matrix(std::string(2953, 'x')));
    EXPECT_FALSE(qr::qr_matrix(std::string(2954, 'x')));
    EXPECT_FALSE(qr::render_qr_image(std::string(2954, 'x'), 3));
    auto page = qr::qr_matrix("# 青嵐地址清單 1/1\n# 群組：我的錢包\n" + std::string(650, 'a'));
    ASSERT_TRUE(page);
    // 177 modules is the side of version 40, the largest.
    EXPECT_LE(page->size, 177u);

    // A NUL byte does not end the text.
    auto with_nul = qr::render_qr_image(std::string("a\0b", 3), 3);
    ASSERT_TRUE(with_nul);
    EXPECT_EQ(qr::decode_all(*with_nul), std::vector<std::string>{std::string("a\0b", 3)});
}

TEST(Encode, RenderedPictureLayout) {
    auto one = qr::render_qr_image("A", 1);
    ASSERT_TRUE(one);
    // 21 modules plus four white modules of quiet zone on each side: 21 + 8 = 29 pixels at scale
    // 1.
    ASSERT_EQ(one->width, 29u);
    ASSERT_EQ(one->height, 29u);
    for (std::size_t i = 0; i < 29; ++i)
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(one->pixels[k * 29 + i], 255);
            EXPECT_EQ(one->pixels[(28 - k) * 29 + i], 255);
            EXPECT_EQ(one->pixels[i * 29 + k], 255);
            EXPECT_EQ(one->pixels[i * 29 + 28 - k], 255);
        }
    EXPECT_EQ(one->pixels[4 * 29 + 4], 0);  // the finder's corner

    auto four = qr::render_qr_image("A", 4);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->width, 116u);
    auto m = qr::qr_matrix("A");  // same modules: level L is raised to M and beyond for so short a text
    ASSERT_TRUE(m);
    for (std::size_t y = 0; y < 116; ++y)
        for (std::size_t x = 0; x < 116; ++x) {
            // Pixel to module: x / 4 is the module column in the picture, less the 4 quiet-zone
            // modules; x = 17 gives 4 - 4 = 0, the code's first column.
            long mx = static_cast<long>(x / 4) - 4, my = static_cast<long>(y / 4) - 4;
            bool inside = mx >= 0 && my >= 0 && mx < 21 && my < 21;
            bool want_dark = inside && dark(*m, static_cast<std::size_t>(mx), static_cast<std::size_t>(my));
            ASSERT_EQ(four->pixels[y * 116 + x], want_dark ? 0 : 255) << x << "," << y;
        }
}

TEST(Encode, RenderedTextsReadBack) {
    const std::string texts[] = {"1234567890", "HELLO WORLD $%*+-./:", "https://example.org/a?b=c",
                                 "# 青嵐地址清單 1/2\n# 觀察：鯨魚\n冷錢包\tbc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq"};
    for (const auto& t : texts) {
        for (unsigned scale : {3u, 4u}) {
            auto img = qr::render_qr_image(t, scale);
            ASSERT_TRUE(img);
            EXPECT_EQ(qr::decode_all(*img), std::vector<std::string>{t}) << t << " @" << scale;
        }
        // One pixel a module is read at the latest from the doubled copy.
        auto img = qr::render_qr_image(t, 1);
        ASSERT_TRUE(img);
        auto texts = qr::decode_all(*img);
        // rescaled_copy doubles a picture this small, giving two pixels a module.
        if (texts.empty()) texts = qr::decode_all(qr::rescaled_copy(*img));
        EXPECT_EQ(texts, std::vector<std::string>{t}) << t << " @1";
    }
}

}  // namespace
