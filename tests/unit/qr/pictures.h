// Pictures the QR tests make for themselves: canvases with codes pasted, scaled and rotated,
// and files in every format the reader takes.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <webp/encode.h>
#include <zlib.h>

#include "qr/encode.h"
#include "qr/pictures/gray_image.h"
#include "qr/pictures/png_write.h"

namespace qrtest {

inline qr::GrayImage blank(std::size_t w, std::size_t h, std::uint8_t value = 255) {
    qr::GrayImage img;
    img.width = w;
    img.height = h;
    img.pixels.assign(w * h, value);
    return img;
}

inline qr::GrayImage code(const std::string& text, unsigned scale) {
    auto img = qr::render_qr_image(text, scale);
    if (!img) return blank(1, 1);
    return *img;
}

// Copies src onto dst with its top-left corner at (x, y), clipped.
inline void paste(qr::GrayImage& dst, const qr::GrayImage& src, std::size_t x, std::size_t y) {
    for (std::size_t sy = 0; sy < src.height && y + sy < dst.height; ++sy)
        for (std::size_t sx = 0; sx < src.width && x + sx < dst.width; ++sx)
            dst.pixels[(y + sy) * dst.width + x + sx] = src.pixels[sy * src.width + sx];
}

// Turned by the angle about its centre onto a white square big enough to hold it, bilinear.
inline qr::GrayImage rotated(const qr::GrayImage& src, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const std::size_t side = static_cast<std::size_t>(std::ceil(std::hypot(src.width, src.height))) + 2;
    qr::GrayImage out = blank(side, side);
    const double cx = src.width / 2.0, cy = src.height / 2.0, ox = side / 2.0, oy = side / 2.0;
    auto at = [&](long x, long y) -> double {
        if (x < 0 || y < 0 || x >= static_cast<long>(src.width) || y >= static_cast<long>(src.height)) return 255;
        return src.pixels[static_cast<std::size_t>(y) * src.width + static_cast<std::size_t>(x)];
    };
    for (std::size_t y = 0; y < side; ++y)
        for (std::size_t x = 0; x < side; ++x) {
            double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
            double sx = c * dx + s * dy + cx - 0.5, sy = -s * dx + c * dy + cy - 0.5;
            long x0 = static_cast<long>(std::floor(sx)), y0 = static_cast<long>(std::floor(sy));
            double fx = sx - x0, fy = sy - y0;
            double v = at(x0, y0) * (1 - fx) * (1 - fy) + at(x0 + 1, y0) * fx * (1 - fy) +
                       at(x0, y0 + 1) * (1 - fx) * fy + at(x0 + 1, y0 + 1) * fx * fy;
            out.pixels[y * side + x] = static_cast<std::uint8_t>(std::lround(v));
        }
    return out;
}

// Area-averaged shrink to the given width (keeps the aspect ratio).
inline qr::GrayImage scaled_down(const qr::GrayImage& src, std::size_t new_w) {
    const std::size_t new_h = src.height * new_w / src.width;
    qr::GrayImage out = blank(new_w, new_h);
    const double f = static_cast<double>(src.width) / new_w;
    for (std::size_t y = 0; y < new_h; ++y)
        for (std::size_t x = 0; x < new_w; ++x) {
            std::size_t x0 = static_cast<std::size_t>(x * f), x1 = std::max(x0 + 1, static_cast<std::size_t>((x + 1) * f));
            std::size_t y0 = static_cast<std::size_t>(y * f), y1 = std::max(y0 + 1, static_cast<std::size_t>((y + 1) * f));
            unsigned long sum = 0, n = 0;
            for (std::size_t yy = y0; yy < y1 && yy < src.height; ++yy)
                for (std::size_t xx = x0; xx < x1 && xx < src.width; ++xx) sum += src.pixels[yy * src.width + xx], ++n;
            out.pixels[y * new_w + x] = static_cast<std::uint8_t>(n ? sum / n : 255);
        }
    return out;
}

// Grey to RGBA; with see_through, white becomes fully transparent black, so only a reader
// that lays the picture on white sees the code.
inline std::vector<std::uint8_t> to_rgba(const qr::GrayImage& img, bool see_through = false) {
    std::vector<std::uint8_t> rgba(img.width * img.height * 4);
    for (std::size_t i = 0; i < img.width * img.height; ++i) {
        std::uint8_t v = img.pixels[i];
        if (see_through) {
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0;
            rgba[i * 4 + 3] = static_cast<std::uint8_t>(255 - v);
        } else {
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = v;
            rgba[i * 4 + 3] = 255;
        }
    }
    return rgba;
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool write_png(const std::string& path, const qr::GrayImage& img, bool see_through = false) {
    auto rgba = to_rgba(img, see_through);
    return !qr::write_png_file(path, rgba.data(), img.width, img.height);
}

// A greyscale JPEG of quality 85, baseline or progressive.
inline std::string jpeg_bytes(const qr::GrayImage& img, bool progressive = false) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(img.width);
    c.image_height = static_cast<JDIMENSION>(img.height);
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(img.pixels.data() + c.next_scanline * img.width);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

inline std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG chunk of a type and its data ("IHDR..."), with its length and checksum.
inline std::string png_chunk(const std::string& type_and_data) {
    auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(type_and_data.data()), static_cast<uInt>(type_and_data.size())));
    return be32(static_cast<std::uint32_t>(type_and_data.size() - 4)) + type_and_data + be32(crc);
}

// A whole, valid 8-bit grey PNG of one colour: a few kilobytes for millions of pixels.
inline std::string plain_png(std::uint32_t w, std::uint32_t h) {
    std::string raw(static_cast<std::size_t>(w + 1) * h, '\xff');
    for (std::size_t y = 0; y < h; ++y) raw[y * (w + 1)] = '\0';  // each row: filter type 0
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    return "\x89PNG\r\n\x1a\n" + png_chunk("IHDR" + be32(w) + be32(h) + std::string("\x08\x00\0\0\0", 5)) +
           png_chunk("IDAT" + packed) + png_chunk("IEND");
}

// A small JPEG whose frame header claims another size: a few hundred bytes that a decoder
// without a bound would turn into w x h pixels.
inline std::string jpeg_claiming(std::uint16_t w, std::uint16_t h) {
    std::string bytes = jpeg_bytes(blank(16, 16));
    const std::size_t sof = bytes.find("\xFF\xC0");
    bytes[sof + 5] = static_cast<char>(h >> 8), bytes[sof + 6] = static_cast<char>(h & 0xFF);
    bytes[sof + 7] = static_cast<char>(w >> 8), bytes[sof + 8] = static_cast<char>(w & 0xFF);
    return bytes;
}

inline bool write_jpeg(const std::string& path, const qr::GrayImage& img) {
    write_bytes(path, jpeg_bytes(img));
    return true;
}

// A 24-bit BMP file, rows stored bottom first.
inline std::string bmp_bytes(const qr::GrayImage& img) {
    const std::size_t row_bytes = (img.width * 3 + 3) / 4 * 4;
    std::string b = "BM";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u32(static_cast<std::uint32_t>(54 + row_bytes * img.height));
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<std::uint32_t>(img.width));
    u32(static_cast<std::uint32_t>(img.height));
    u32(1 | (24 << 16));  // one plane, 24 bits a pixel
    for (int i = 0; i < 6; ++i) u32(0);
    for (std::size_t y = img.height; y-- > 0;) {
        std::string row(row_bytes, '\0');
        for (std::size_t x = 0; x < img.width; ++x) row.replace(x * 3, 3, 3, static_cast<char>(img.pixels[y * img.width + x]));
        b += row;
    }
    return b;
}

inline bool write_bmp(const std::string& path, const qr::GrayImage& img) {
    write_bytes(path, bmp_bytes(img));
    return true;
}

inline bool write_webp(const std::string& path, const qr::GrayImage& img, bool see_through = false) {
    auto rgba = to_rgba(img, see_through);
    std::uint8_t* out = nullptr;
    std::size_t n = WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(img.width), static_cast<int>(img.height),
                                           static_cast<int>(img.width * 4), &out);
    if (!n) return false;
    write_bytes(path, std::string(reinterpret_cast<char*>(out), n));
    WebPFree(out);
    return true;
}

// A GIF with a 256-grey palette; its LZW stream holds only literal codes, with a clear code
// often enough that the code width stays at 9 bits.
inline bool write_gif(const std::string& path, const qr::GrayImage& img) {
    std::string g = "GIF89a";
    auto u16 = [&](unsigned v) { g.push_back(static_cast<char>(v & 0xFF)), g.push_back(static_cast<char>(v >> 8)); };
    u16(static_cast<unsigned>(img.width));
    u16(static_cast<unsigned>(img.height));
    g.push_back(static_cast<char>(0xF7));  // global colour table of 256 entries
    g.push_back(0);
    g.push_back(0);
    for (int i = 0; i < 256; ++i) g.append(3, static_cast<char>(i));
    g.push_back(',');
    u16(0), u16(0), u16(static_cast<unsigned>(img.width)), u16(static_cast<unsigned>(img.height));
    g.push_back(0);
    g.push_back(8);  // minimum code size
    std::string data;
    unsigned long bits = 0;
    int nbits = 0;
    auto emit = [&](unsigned code) {
        bits |= static_cast<unsigned long>(code) << nbits;
        nbits += 9;
        while (nbits >= 8) data.push_back(static_cast<char>(bits & 0xFF)), bits >>= 8, nbits -= 8;
    };
    std::size_t since_clear = 0;
    emit(256);
    for (std::uint8_t px : img.pixels) {
        if (since_clear == 200) emit(256), since_clear = 0;
        emit(px);
        ++since_clear;
    }
    emit(257);
    if (nbits > 0) data.push_back(static_cast<char>(bits & 0xFF));
    for (std::size_t i = 0; i < data.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, data.size() - i);
        g.push_back(static_cast<char>(n));
        g.append(data, i, n);
    }
    g.push_back(0);
    g.push_back(';');
    write_bytes(path, g);
    return true;
}

// A fresh folder for one test's files.
inline std::filesystem::path temp_dir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("ambervane_qrtest_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace qrtest

namespace qrtest {

// A path as a file URI writes it: bytes other than unreserved characters and '/' as %XX.
inline std::string percent_path(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') out.push_back(static_cast<char>(c));
        else out += {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

}  // namespace qrtest
