#include "app/shell/host.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/browser.h"
#include "platform/file_dialog.h"

namespace app {

namespace {

bool ends_with_csv(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".csv";
}

void put_u32(std::FILE* f, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    std::fwrite(b, 1, 4, f);
}

void put_chunk(std::FILE* f, const char* type, const unsigned char* data, std::size_t size) {
    put_u32(f, static_cast<std::uint32_t>(size));
    std::fwrite(type, 1, 4, f);
    if (size) std::fwrite(data, 1, size, f);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    put_u32(f, static_cast<std::uint32_t>(crc));
}

unsigned char paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Writes an 8-bit RGBA PNG, compressing row by row: besides the frame itself it holds a few rows
// and the compressor's window, never a second frame-size buffer. False when compressing failed.
bool write_png(std::FILE* f, const RgbaImage& img) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::fwrite(signature, 1, 8, f);
    unsigned char header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(img.width) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(img.height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    put_chunk(f, "IHDR", header, sizeof header);

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    std::vector<unsigned char> out(1 << 16);
    auto pump = [&](int flush) {
        int rc = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, flush);
            std::size_t n = out.size() - z.avail_out;
            if (n) put_chunk(f, "IDAT", out.data(), n);
        } while (rc == Z_OK && z.avail_out == 0);
        return rc != Z_STREAM_ERROR;
    };
    // Each row goes with the filter that leaves the smallest bytes, as PNG writers usually choose.
    const std::size_t stride = static_cast<std::size_t>(img.width) * 4;
    std::array<std::vector<unsigned char>, 5> rows;
    for (auto& r : rows) r.resize(stride + 1);
    bool ok = true;
    for (int y = 0; y < img.height && ok; ++y) {
        const unsigned char* cur = &img.pixels[static_cast<std::size_t>(y) * stride];
        const unsigned char* up = y > 0 ? cur - stride : nullptr;
        std::size_t best = 0;
        long best_cost = -1;
        for (int kind = 0; kind < 5; ++kind) {
            unsigned char* r = rows[static_cast<std::size_t>(kind)].data();
            r[0] = static_cast<unsigned char>(kind);
            long cost = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                int a = i >= 4 ? cur[i - 4] : 0, b = up ? up[i] : 0, c = i >= 4 && up ? up[i - 4] : 0;
                int predicted = kind == 1 ? a : kind == 2 ? b : kind == 3 ? (a + b) / 2 : kind == 4 ? paeth(a, b, c) : 0;
                r[i + 1] = static_cast<unsigned char>(cur[i] - predicted);
                cost += std::abs(static_cast<signed char>(r[i + 1]));
            }
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best = static_cast<std::size_t>(kind);
            }
        }
        z.next_in = rows[best].data();
        z.avail_in = static_cast<uInt>(stride + 1);
        ok = pump(Z_NO_FLUSH);
    }
    ok = ok && pump(Z_FINISH);
    deflateEnd(&z);
    put_chunk(f, "IEND", nullptr, 0);
    return ok;
}

HostFacilities& facilities() {
    static HostFacilities f = real_host_facilities();
    return f;
}

}  // namespace

HostFacilities real_host_facilities() {
    return {[](const platform::FileDialogRequest& r) { return platform::file_dialog(r); },
            [](std::string_view url) { return platform::open_url(url); }};
}

HostFacilities set_host_facilities(HostFacilities f) {
    HostFacilities previous = facilities();
    facilities() = std::move(f);
    return previous;
}

void shell_open(std::string_view target) {
    if (platform::is_openable_url(target)) facilities().open_url(target);
}

std::string no_file_dialog_text() {
    return "沒有可用的檔案對話框（需要 xdg-desktop-portal、zenity 或 kdialog）";
}

PickResult pick_open_file_result(std::string_view kind) {
    platform::FileDialogRequest req;
    if (kind == "img") {
        req.title = "選擇 QR 碼圖片";
        req.filters = {{"圖片", {"png", "jpg", "jpeg", "bmp", "gif", "webp"}}};
    } else {
        req.title = "選擇地址清單";
        req.filters = {{"文字檔", {"txt", "csv"}}, {"全部檔案", {"*"}}};
    }
    platform::DialogResult r = facilities().file_dialog(req);
    PickResult out;
    if (r.outcome == platform::DialogOutcome::Chosen) out.path = r.path;
    out.unavailable = r.outcome == platform::DialogOutcome::Unavailable;
    return out;
}

std::optional<std::filesystem::path> pick_open_file(std::string_view kind) { return pick_open_file_result(kind).path; }

std::optional<std::string> write_text_with_bom(const std::filesystem::path& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string(std::strerror(errno));
    static const unsigned char bom[] = {0xEF, 0xBB, 0xBF};
    bool ok = std::fwrite(bom, 1, 3, f) == 3 && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return std::string(std::strerror(err));
    return std::nullopt;
}

std::optional<std::string> save_text_with_dialog(std::string_view default_name, std::string_view text) {
    bool csv = ends_with_csv(default_name);
    platform::FileDialogRequest req;
    req.save = true;
    req.title = csv ? "匯出每月結算" : "匯出地址清單";
    req.default_name = std::string(default_name);
    req.filters = {csv ? platform::FileFilter{"CSV（Excel 可開）", {"csv"}} : platform::FileFilter{"文字檔", {"txt"}}};
    platform::DialogResult r = facilities().file_dialog(req);
    if (r.outcome == platform::DialogOutcome::Unavailable) return no_file_dialog_text();
    if (r.outcome != platform::DialogOutcome::Chosen) return std::nullopt;
    if (auto err = write_text_with_bom(r.path, text)) return "匯出失敗：" + *err;
    return "已匯出：" + r.path.string();
}

void write_screenshot_png(const ScreenshotJob& job, const RgbaImage& frame) {
    std::string error;
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height * 4) {
        error = "畫面是空的";
    } else if (std::FILE* f = std::fopen(job.path.c_str(), "wb"); !f) {
        error = std::strerror(errno);
    } else {
        bool ok = write_png(f, frame);
        bool write_error = std::ferror(f) != 0;
        int err = errno;
        bool closed = std::fclose(f) == 0;
        if (!ok) error = "PNG 編碼失敗";
        else if (write_error || !closed) error = std::strerror(err);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "截圖存檔失敗：%s\n", error.c_str());
        std::fflush(stderr);
        if (job.failed) job.failed->store(true);
    }
    if (job.done) job.done->store(true);
}

}  // namespace app
