/*
 * Checks a picture's first bytes against the kind it is said to be, then decodes it to 8-bit grey:
 * WebP through libwebp, every other kind through stb_image. Both paths first read only the header
 * to learn the size, and they refuse pictures whose RGBA buffer would exceed MAX_DECODED_BYTES
 * before any pixel memory is taken. The pixels are then blended onto white and turned to grey.
 * Failures come back as ready-to-show text rather than as exceptions.
 */
#include "qr/picture_decode.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <stb_image.h>
#include <webp/decode.h>

namespace qr {
namespace {

const char* kind_name(PictureKind kind) {
    switch (kind) {
        case PictureKind::Png: return "PNG";
        case PictureKind::Jpeg: return "JPEG";
        case PictureKind::Gif: return "GIF";
        case PictureKind::Bmp: return "BMP";
        case PictureKind::Webp: return "WebP";
    }
    // Reached only for a value outside the listed kinds.
    return "?";
}

bool starts_with(std::string_view bytes, std::string_view sig) {
    return bytes.size() >= sig.size() && std::memcmp(bytes.data(), sig.data(), sig.size()) == 0;
}

std::string too_large_text(std::uint64_t w, std::uint64_t h) {
    return "圖片太大（" + std::to_string(w) + "x" + std::to_string(h) + "，解碼後超過 512 MiB）";
}

// RGBA rows (not premultiplied) laid on white, then reduced to grey with the decoder library's
// own luminance weights.
GrayImage rgba_on_white_to_gray(const unsigned char* rgba, std::size_t w, std::size_t h) {
    GrayImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(w * h);
    for (std::size_t i = 0; i < w * h; ++i) {
        const unsigned char* p = rgba + i * 4;
        unsigned a = p[3];
        unsigned c[3];
        // Alpha blend onto white with rounding: a fully transparent pixel gives (0 + 255 x 255 +
        // 127) / 255 = 255, which is white whatever its colour.
        for (int k = 0; k < 3; ++k) c[k] = (p[k] * a + 255u * (255u - a) + 127u) / 255u;
        // The weights sum to 256, so a white pixel stays white: (255 x 256) >> 8 = 255.
        img.pixels[i] = static_cast<std::uint8_t>((c[0] * 77u + c[1] * 150u + c[2] * 29u) >> 8);
    }
    return img;
}

std::variant<GrayImage, std::string> decode_with_stb(std::string_view bytes) {
    // stb_image takes the length as an int, so longer inputs cannot be passed to it.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::string("檔案太大，解碼器讀不了");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &n)) {
        const char* why = stbi_failure_reason();
        return std::string(why ? why : "unknown error");
    }
    if (w <= 0 || h <= 0) return std::string("圖片沒有像素");
    // The size is widened to 64 bits before multiplying, because 46341 x 46341 x 4 would already
    // wrap a 32-bit int.
    if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4 > MAX_DECODED_BYTES)
        return too_large_text(w, h);
    // Asking for 4 channels makes stb_image expand grey, grey-alpha and RGB sources to RGBA,
    // whatever n reports.
    stbi_uc* rgba = stbi_load_from_memory(data, len, &w, &h, &n, 4);
    if (!rgba) {
        const char* why = stbi_failure_reason();
        return std::string(why ? why : "unknown error");
    }
    GrayImage img = rgba_on_white_to_gray(rgba, static_cast<std::size_t>(w), static_cast<std::size_t>(h));
    stbi_image_free(rgba);
    return img;
}

std::string webp_status_text(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY: return "WebP 解碼時記憶體不足";
        case VP8_STATUS_INVALID_PARAM: return "WebP 參數不對";
        case VP8_STATUS_BITSTREAM_ERROR: return "WebP 資料損壞";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "不支援的 WebP 功能（例如動畫）";
        case VP8_STATUS_SUSPENDED: return "WebP 解碼中斷";
        case VP8_STATUS_USER_ABORT: return "WebP 解碼被取消";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "WebP 資料不完整";
        default: return "WebP 解碼失敗";
    }
}

std::variant<GrayImage, std::string> decode_webp(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    WebPBitstreamFeatures features;
    VP8StatusCode status = WebPGetFeatures(data, bytes.size(), &features);
    if (status != VP8_STATUS_OK) return webp_status_text(status);
    // An animated WebP is refused with the unsupported-feature text even though its header read
    // fine.
    if (features.has_animation) return webp_status_text(VP8_STATUS_UNSUPPORTED_FEATURE);
    if (features.width <= 0 || features.height <= 0) return std::string("圖片沒有像素");
    if (static_cast<std::uint64_t>(features.width) * static_cast<std::uint64_t>(features.height) * 4 >
        MAX_DECODED_BYTES)
        return too_large_text(features.width, features.height);
    int w = 0, h = 0;
    std::uint8_t* rgba = WebPDecodeRGBA(data, bytes.size(), &w, &h);
    // WebPDecodeRGBA gives no status code, so any failure here is reported as damaged data.
    if (!rgba) return webp_status_text(VP8_STATUS_BITSTREAM_ERROR);
    GrayImage img = rgba_on_white_to_gray(rgba, static_cast<std::size_t>(w), static_cast<std::size_t>(h));
    WebPFree(rgba);
    return img;
}

}  // namespace

std::optional<PictureKind> sniff_picture_kind(std::string_view bytes) {
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return PictureKind::Png;
    if (starts_with(bytes, "\xFF\xD8\xFF")) return PictureKind::Jpeg;
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return PictureKind::Gif;
    if (starts_with(bytes, "BM")) return PictureKind::Bmp;
    // The size check keeps substr(8, 4) in range; "RIFF" alone could begin another RIFF format,
    // such as WAV.
    if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") return PictureKind::Webp;
    return std::nullopt;
}

std::variant<GrayImage, std::string> decode_picture(std::string_view bytes, PictureKind kind) {
    // Each kind has its own decoder: bytes of another format are not this kind's picture,
    // even though the general-purpose loader would sniff and accept them.
    auto actual = sniff_picture_kind(bytes);
    // A missing or mismatched signature is refused before any decoder sees the bytes, and the
    // message names the expected kind.
    if (!actual || *actual != kind) return std::string("不是 ") + kind_name(kind) + " 格式的內容";
    try {
        if (kind == PictureKind::Webp) return decode_webp(bytes);
        return decode_with_stb(bytes);
    } catch (const std::bad_alloc&) {
        return std::string("記憶體不足");
    }
}

}  // namespace qr
