/*
 * Reads QR codes from a grayscale picture with ZXing, and makes a resized copy of a picture.
 * decode_all returns each distinct text that is valid UTF-8, in the order the reader reports them;
 * rescaled_copy averages blocks of a very large picture down, or doubles a smaller one by
 * repeating pixels.
 */
#include "qr/decode.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <new>

#include <ZXing/ReadBarcode.h>

#include "base/utf8.h"

namespace qr {

std::vector<std::string> decode_all(const GrayImage& image) {
    std::vector<std::string> texts;
    // Guards the int casts below and the reader's use of width × height bytes; an empty or short
    // picture gives no texts instead of an error.
    if (image.width == 0 || image.height == 0 || image.width > INT_MAX || image.height > INT_MAX ||
        image.pixels.size() < image.width * image.height)
        return texts;
    try {
        ZXing::ImageView view(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                              ZXing::ImageFormat::Lum);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        hints.setTryDownscale(true);
        ZXing::Results results = ZXing::ReadBarcodes(view, hints);
        for (const auto& r : results) {
            if (!r.isValid()) continue;
            const ZXing::ByteArray& bytes = r.bytes();
            // The code's raw bytes; a text that is not valid UTF-8 is skipped.
            std::string text(bytes.begin(), bytes.end());
            if (!base::is_valid_utf8(text)) continue;
            // A text read more than once is kept once, at its first place.
            if (std::find(texts.begin(), texts.end(), text) != texts.end()) continue;
            texts.push_back(std::move(text));
        }
    } catch (const std::bad_alloc&) {
        throw;  // not "no code": the caller says that memory ran out
    } catch (const std::exception&) {
        // A picture the reader chokes on simply holds no readable code.
    }
    return texts;
}

GrayImage rescaled_copy(const GrayImage& image) {
    GrayImage out;
    const std::size_t w = image.width, h = image.height;
    if (w == 0 || h == 0 || image.pixels.size() < w * h) return out;
    // Above 4,000,000 pixels the picture shrinks by a whole block size; otherwise it doubles in
    // both directions.
    if (static_cast<std::uint64_t>(w) * h > 4'000'000) {
        // The block is at least 2, else the longer side over 1600: 4000×3000 gets block 2 and
        // becomes 2000×1500, 8000×6000 gets block 5 and becomes 1600×1200. Edge pixels short of a
        // whole block are dropped.
        const std::size_t block = std::max<std::size_t>(2, std::max(w, h) / 1600);
        out.width = w / block;
        out.height = h / block;
        out.pixels.resize(out.width * out.height);
        const std::uint64_t area = static_cast<std::uint64_t>(block) * block;
        // One running total per output column, summed over the block's rows and reset for each
        // output row.
        std::vector<std::uint64_t> sums(out.width);
        for (std::size_t oy = 0; oy < out.height; ++oy) {
            std::fill(sums.begin(), sums.end(), 0);
            for (std::size_t dy = 0; dy < block; ++dy) {
                const std::uint8_t* row = image.pixels.data() + (oy * block + dy) * w;
                for (std::size_t ox = 0; ox < out.width; ++ox) {
                    const std::uint8_t* p = row + ox * block;
                    std::uint64_t s = 0;
                    for (std::size_t dx = 0; dx < block; ++dx) s += p[dx];
                    sums[ox] += s;
                }
            }
            for (std::size_t ox = 0; ox < out.width; ++ox)
                out.pixels[oy * out.width + ox] = static_cast<std::uint8_t>(sums[ox] / area);
        }
    } else {
        // Each input pixel becomes a 2×2 square: 100×80 becomes 200×160.
        out.width = w * 2;
        out.height = h * 2;
        out.pixels.resize(out.width * out.height);
        for (std::size_t y = 0; y < out.height; ++y) {
            const std::uint8_t* src = image.pixels.data() + (y / 2) * w;
            std::uint8_t* dst = out.pixels.data() + y * out.width;
            for (std::size_t x = 0; x < out.width; ++x) dst[x] = src[x / 2];
        }
    }
    return out;
}

}  // namespace qr
