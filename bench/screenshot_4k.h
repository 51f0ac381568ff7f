// A 3840 x 2160 screenshot that holds three QR codes among window-like clutter: a payment link,
// a token transfer and an address-list page of three entries (five addresses in all).
#pragma once

#include <cstdint>
#include <string>

#include "qr/encode.h"
#include "qr/pictures/gray_image.h"

namespace bench {

inline void fill(qr::GrayImage& img, std::size_t x, std::size_t y, std::size_t w, std::size_t h, std::uint8_t v) {
    for (std::size_t yy = y; yy < y + h && yy < img.height; ++yy)
        for (std::size_t xx = x; xx < x + w && xx < img.width; ++xx) img.pixels[yy * img.width + xx] = v;
}

inline void paste(qr::GrayImage& dst, const qr::GrayImage& src, std::size_t x, std::size_t y) {
    for (std::size_t sy = 0; sy < src.height; ++sy)
        for (std::size_t sx = 0; sx < src.width; ++sx)
            dst.pixels[(y + sy) * dst.width + x + sx] = src.pixels[sy * src.width + sx];
}

inline qr::GrayImage screenshot_4k() {
    qr::GrayImage img;
    img.width = 3840;
    img.height = 2160;
    img.pixels.assign(img.width * img.height, 236);
    // Title bars, panels and rows of "text": short dark dashes on light backgrounds.
    fill(img, 0, 0, 3840, 48, 60);
    fill(img, 0, 48, 620, 2112, 250);
    fill(img, 3200, 48, 640, 2112, 245);
    std::uint32_t seed = 7;
    for (std::size_t row = 80; row < 2100; row += 28) {
        for (std::size_t x = 40; x < 3800;) {
            seed = seed * 1664525u + 1013904223u;
            std::size_t w = 6 + (seed >> 24) % 40;
            fill(img, x, row, w, 14, static_cast<std::uint8_t>(20 + (seed >> 8) % 60));
            x += w + 8 + (seed >> 16) % 30;
        }
    }
    const std::string texts[] = {
        "bitcoin:bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq?amount=0.01",
        "ethereum:0xdAC17F958D2ee523a2206206994597C13D831ec7@1/transfer?address="
        "0x8617E340B3D01FA5F11F306F4090FD50E238070D&uint256=1e6",
        "# 青嵐地址清單 1/1\n# 群組：我的錢包\n冷錢包\t1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa\n"
        "熱錢包\tTR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t\n交易所\trHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh",
    };
    const unsigned scales[] = {6, 4, 5};
    const std::size_t spots[][2] = {{700, 300}, {1900, 900}, {2600, 1500}};
    for (int i = 0; i < 3; ++i) {
        auto code = qr::render_qr_image(texts[i], scales[i]);
        if (code) paste(img, *code, spots[i][0], spots[i][1]);
    }
    return img;
}

}  // namespace bench
