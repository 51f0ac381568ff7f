#include "qr/pictures/picture_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gif_lib.h>
// After <cstdio>: libjpeg's headers need FILE and size_t declared before them.
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <webp/decode.h>

#include "qr/pictures/dib.h"

namespace qr {
namespace {

using Decoded = std::variant<GrayImage, std::string>;

const char* kind_name(PictureKind kind) {
    switch (kind) {
        case PictureKind::Png: return "PNG";
        case PictureKind::Jpeg: return "JPEG";
        case PictureKind::Gif: return "GIF";
        case PictureKind::Bmp: return "BMP";
        case PictureKind::Webp: return "WebP";
    }
    return "?";
}

std::uint32_t u32le_at(std::string_view d, std::size_t at) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

bool over_pixel_bound(std::uint64_t w, std::uint64_t h) { return w * h > MAX_PICTURE_PIXELS; }

std::string too_large_text(std::uint64_t w, std::uint64_t h) {
    return "圖片太大（" + std::to_string(w) + "x" + std::to_string(h) + "，超過 " +
           std::to_string(MAX_PICTURE_PIXELS / 10000) + " 萬像素）";
}

std::string no_pixels_text() { return "圖片沒有像素"; }

std::string cut_short_text(PictureKind kind) { return std::string(kind_name(kind)) + " 資料不完整"; }

// Whether `pixels` pixels cannot fit in a file of `bytes` bytes when the format packs at most
// `per_byte` pixels into one byte: the file was cut short or lies about the picture's size.
// Checked before any pixel memory is set aside.
bool cannot_hold(std::uint64_t pixels, std::uint64_t per_byte, std::size_t bytes) {
    return pixels / per_byte > bytes;
}

// One pixel laid on white, then reduced to grey; the weights sum to 256.
std::uint8_t gray_on_white(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    auto on_white = [a](unsigned c) { return (c * a + 255u * (255u - a) + 127u) / 255u; };
    return static_cast<std::uint8_t>((on_white(r) * 77u + on_white(g) * 150u + on_white(b) * 29u) >> 8);
}

GrayImage rgba_on_white_to_gray(const unsigned char* rgba, std::size_t w, std::size_t h) {
    GrayImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(w * h);
    for (std::size_t i = 0; i < w * h; ++i) {
        const unsigned char* p = rgba + i * 4;
        img.pixels[i] = gray_on_white(p[0], p[1], p[2], p[3]);
    }
    return img;
}

// ---- PNG (libpng) ----

Decoded decode_png(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::string("PNG 資料損壞（") + image.message + "）";
    std::unique_ptr<png_image, void (*)(png_image*)> release(&image, png_image_free);
    if (image.width == 0 || image.height == 0) return no_pixels_text();
    if (over_pixel_bound(image.width, image.height)) return too_large_text(image.width, image.height);
    // Deflate makes at most 1032 bytes of one, and a pixel takes at least one bit.
    if (cannot_hold(std::uint64_t{image.width} * image.height, 8 * 1032, bytes.size()))
        return cut_short_text(PictureKind::Png);
    image.format = PNG_FORMAT_RGBA;
    // Without gamma information a 16-bit picture is read like an 8-bit one, not as linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return std::string("PNG 資料損壞（") + image.message + "）";
    return rgba_on_white_to_gray(rgba.data(), image.width, image.height);
}

// ---- JPEG (libjpeg-turbo) ----

// Progressive files can ask for any number of passes over the whole picture; real ones use
// about ten. The same bound as the library's own front end applies when asked to limit scans.
constexpr int MAX_JPEG_SCANS = 500;

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool file_ended = false;
};

[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpeg_warning(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    // Past the end of the file the library makes up data. A missing end marker alone is harmless,
    // but once picture data is missing too, the rest of the picture would be invented: the file
    // was cut short (or lies about its size), so it is refused.
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) errors->file_ended = true;
    else if (cinfo->err->msg_code == JWRN_HIT_MARKER && errors->file_ended) jpeg_fail(cinfo);
}

void jpeg_progress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MAX_JPEG_SCANS) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", MAX_JPEG_SCANS);
        std::longjmp(errors->jump, 1);
    }
}

// The picture and the row buffer live in the caller's frame: the jump back from an error leaves
// them in a known state, which locals of the function holding setjmp would not be.
struct JpegOutput {
    GrayImage img;
    std::vector<JSAMPLE> row;
    std::string error;
};

bool run_jpeg(std::string_view bytes, JpegOutput* out) {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpeg_fail;
    errors.mgr.emit_message = jpeg_warning;
    progress.progress_monitor = jpeg_progress;
    if (setjmp(errors.jump)) {
        out->error = std::string("JPEG 資料損壞（") + errors.message + "）";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    // Progressive pictures keep all their coefficients in memory: bound that as the pixels are.
    cinfo.mem->max_memory_to_use = static_cast<long>(MAX_DECODED_BYTES);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    if (over_pixel_bound(cinfo.image_width, cinfo.image_height)) {
        out->error = too_large_text(cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t w = cinfo.output_width, channels = static_cast<std::size_t>(cinfo.output_components);
    out->row.resize(w * channels);
    out->img.width = w;
    out->img.height = cinfo.output_height;
    // The picture grows row by row, so a file that ends early never costs the whole picture's memory.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->row.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        std::uint8_t* grey = nullptr;
        try {
            out->img.pixels.resize(out->img.pixels.size() + w);
            grey = out->img.pixels.data() + out->img.pixels.size() - w;
        } catch (const std::bad_alloc&) {
            out->error = std::string(OUT_OF_MEMORY_TEXT);
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        for (std::size_t x = 0; x < w; ++x) {
            const JSAMPLE* p = row + x * channels;
            if (cmyk) {
                // Stored inverted, as the programs that write CMYK files do: ink is the low value.
                const unsigned k = p[3];
                grey[x] = gray_on_white(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
            } else {
                grey[x] = gray_on_white(p[0], p[1], p[2]);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

Decoded decode_jpeg(std::string_view bytes) {
    JpegOutput out;
    if (!run_jpeg(bytes, &out)) return std::move(out.error);
    if (out.img.width == 0 || out.img.height == 0) return no_pixels_text();
    return std::move(out.img);
}

// ---- GIF (giflib), first frame ----

// LZW codes are at least three bits long and stand for at most 4096 pixels each.
constexpr std::uint64_t GIF_PIXELS_PER_BYTE = 4096 * 8 / 3 + 1;

struct GifInput {
    std::string_view bytes;
    std::size_t at = 0;
};

int gif_read(GifFileType* gif, GifByteType* buf, int wanted) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    std::size_t n = std::min(static_cast<std::size_t>(wanted < 0 ? 0 : wanted), in->bytes.size() - in->at);
    std::memcpy(buf, in->bytes.data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

std::string gif_error_text(int code) {
    const char* why = GifErrorString(code);
    return std::string("GIF 資料損壞（") + (why ? why : "unknown error") + "）";
}

Decoded decode_gif(std::string_view bytes) {
    GifInput input{bytes};
    int error = 0;
    GifFileType* opened = DGifOpen(&input, gif_read, &error);
    if (!opened) return gif_error_text(error);
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(opened, [](GifFileType* g) { DGifCloseFile(g, nullptr); });

    const std::size_t sw = static_cast<std::size_t>(gif->SWidth), sh = static_cast<std::size_t>(gif->SHeight);
    if (sw == 0 || sh == 0) return no_pixels_text();
    if (over_pixel_bound(sw, sh)) return too_large_text(sw, sh);
    // The canvas is made at the screen's size, so the screen is bounded by the file as the frame is.
    if (cannot_hold(std::uint64_t{sw} * sh, GIF_PIXELS_PER_BYTE, bytes.size())) return cut_short_text(PictureKind::Gif);
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gif_error_text(gif->Error);
        if (type == TERMINATE_RECORD_TYPE) return std::string("GIF 裡沒有圖");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return gif_error_text(gif->Error);
            GraphicsControlBlock control;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 &&
                DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return gif_error_text(gif->Error);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_error_text(gif->Error);
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!colours) return std::string("GIF 沒有調色盤");
        const std::size_t fw = static_cast<std::size_t>(frame.Width), fh = static_cast<std::size_t>(frame.Height);
        if (fw == 0 || fh == 0) return no_pixels_text();
        if (cannot_hold(std::uint64_t{fw} * fh, GIF_PIXELS_PER_BYTE, bytes.size() - input.at))
            return cut_short_text(PictureKind::Gif);

        // The canvas is the logical screen; what the first frame leaves uncovered stays white.
        GrayImage img;
        img.width = sw;
        img.height = sh;
        img.pixels.assign(sw * sh, 255);
        std::vector<GifPixelType> line(fw);
        // Interlaced frames arrive every 8th row from 0, every 8th from 4, every 4th from 2, then the odd rows.
        const std::size_t starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const std::size_t first = frame.Interlace ? starts[pass] : 0, step = frame.Interlace ? steps[pass] : 1;
            for (std::size_t y = first; y < fh; y += step) {
                if (DGifGetLine(gif.get(), line.data(), static_cast<int>(fw)) == GIF_ERROR)
                    return gif_error_text(gif->Error);
                const std::size_t cy = static_cast<std::size_t>(frame.Top) + y;
                if (cy >= sh) continue;
                for (std::size_t x = 0; x < fw; ++x) {
                    const std::size_t cx = static_cast<std::size_t>(frame.Left) + x;
                    if (cx >= sw || line[x] == transparent) continue;
                    std::uint8_t& out = img.pixels[cy * sw + cx];
                    if (line[x] >= colours->ColorCount) {
                        out = 0;  // an index past the palette has no colour: black
                    } else {
                        const GifColorType& c = colours->Colors[line[x]];
                        out = gray_on_white(c.Red, c.Green, c.Blue);
                    }
                }
            }
        }
        return img;
    }
}

// ---- BMP (the program's own bitmap reader) ----

Decoded decode_bmp(std::string_view bytes) {
    // "BM", file size, two reserved words, then where the pixel rows start; the bitmap follows.
    constexpr std::size_t FILE_HEADER = 14;
    const char* refused = "BMP 格式不支援或資料不完整（只讀 8、24、32 位元未壓縮的圖）";
    if (bytes.size() < FILE_HEADER + 40) return std::string(refused);
    const std::string_view dib = bytes.substr(FILE_HEADER);
    auto magnitude = [](std::uint32_t v) {
        const auto s = static_cast<std::int64_t>(static_cast<std::int32_t>(v));
        return static_cast<std::uint64_t>(s < 0 ? -s : s);
    };
    const std::uint64_t w = magnitude(u32le_at(dib, 4)), h = magnitude(u32le_at(dib, 8));
    if (w == 0 || h == 0) return no_pixels_text();
    if (over_pixel_bound(w, h)) return too_large_text(w, h);
    const std::uint32_t rows_at = u32le_at(bytes, 10);
    if (rows_at < FILE_HEADER) return std::string(refused);
    auto img = dib_to_gray_with_rows_at(dib, rows_at - FILE_HEADER);
    if (!img) return std::string(refused);
    return std::move(*img);
}

// ---- WebP (libwebp) ----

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

// Lossless WebP can spend no bits at all on a pixel, so there is no hard bound as for GIF; this
// one leaves every real picture alone (a 4K picture passes from 127 bytes on).
constexpr std::uint64_t WEBP_PIXELS_PER_BYTE = 1 << 16;

Decoded decode_webp(std::string_view bytes) {
    // The container says how long it is; a shorter file was cut short.
    if (std::uint64_t{u32le_at(bytes, 4)} + 8 > bytes.size()) return webp_status_text(VP8_STATUS_NOT_ENOUGH_DATA);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    WebPBitstreamFeatures features;
    VP8StatusCode status = WebPGetFeatures(data, bytes.size(), &features);
    if (status != VP8_STATUS_OK) return webp_status_text(status);
    if (features.has_animation) return webp_status_text(VP8_STATUS_UNSUPPORTED_FEATURE);
    if (features.width <= 0 || features.height <= 0) return no_pixels_text();
    if (over_pixel_bound(features.width, features.height)) return too_large_text(features.width, features.height);
    // The decoder sets the whole canvas aside before it reads a pixel. A coded picture with a QR code
    // in it takes far more than one byte per WEBP_PIXELS_PER_BYTE pixels: a smaller file is damaged
    // or lies about its size.
    if (cannot_hold(std::uint64_t(features.width) * std::uint64_t(features.height), WEBP_PIXELS_PER_BYTE, bytes.size()))
        return cut_short_text(PictureKind::Webp);
    int w = 0, h = 0;
    std::uint8_t* rgba = WebPDecodeRGBA(data, bytes.size(), &w, &h);
    if (!rgba) return webp_status_text(VP8_STATUS_BITSTREAM_ERROR);
    GrayImage img = rgba_on_white_to_gray(rgba, static_cast<std::size_t>(w), static_cast<std::size_t>(h));
    WebPFree(rgba);
    return img;
}

}  // namespace

std::optional<PictureKind> sniff_picture_kind(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return PictureKind::Png;
    if (bytes.starts_with("\xFF\xD8\xFF")) return PictureKind::Jpeg;
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return PictureKind::Gif;
    if (bytes.starts_with("BM")) return PictureKind::Bmp;
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return PictureKind::Webp;
    return std::nullopt;
}

std::variant<GrayImage, std::string> decode_picture(std::string_view bytes, PictureKind kind) {
    // Each kind has its own decoder: bytes of another format are not this kind's picture.
    auto actual = sniff_picture_kind(bytes);
    if (!actual || *actual != kind) return std::string("不是 ") + kind_name(kind) + " 格式的內容";
    try {
        switch (kind) {
            case PictureKind::Png: return decode_png(bytes);
            case PictureKind::Jpeg: return decode_jpeg(bytes);
            case PictureKind::Gif: return decode_gif(bytes);
            case PictureKind::Bmp: return decode_bmp(bytes);
            case PictureKind::Webp: return decode_webp(bytes);
        }
    } catch (const std::bad_alloc&) {
        return std::string(OUT_OF_MEMORY_TEXT);
    }
    return std::string("不是 ") + kind_name(kind) + " 格式的內容";
}

std::string undecodable_text(const EncodedPicture& picture, std::string_view why) {
    if (picture.from_clipboard) return std::string(UNREADABLE_CLIPBOARD_PICTURE);
    return "看不懂這張圖片：" + std::string(why);
}

PictureResult decode_encoded(const EncodedPicture& picture) {
    auto decoded = decode_picture(picture.bytes, picture.kind);
    if (auto* why = std::get_if<std::string>(&decoded)) return undecodable_text(picture, *why);
    return std::get<GrayImage>(std::move(decoded));
}

std::string_view kind_key(PictureKind kind) {
    switch (kind) {
        case PictureKind::Png: return "png";
        case PictureKind::Jpeg: return "jpeg";
        case PictureKind::Gif: return "gif";
        case PictureKind::Bmp: return "bmp";
        case PictureKind::Webp: return "webp";
    }
    return "";
}

std::optional<PictureKind> kind_from_key(std::string_view key) {
    for (PictureKind kind : {PictureKind::Png, PictureKind::Jpeg, PictureKind::Gif, PictureKind::Bmp, PictureKind::Webp})
        if (kind_key(kind) == key) return kind;
    return std::nullopt;
}

}  // namespace qr
