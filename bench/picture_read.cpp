// Reading a 3840 x 2160 screenshot with three QR codes the way the window does when a picture
// file is chosen: the import host's file reader, the picture's reading off the UI thread, and
// polling for the result (here every millisecond; the window polls every 100 ms).
//
//   ./build/bench_picture_read --make DIR     writes DIR/screenshot.png
//   ./build/bench_picture_read --one FILE     reads it once and prints: wall ms, this process's
//                                             peak resident KiB, the reader processes' peak
//                                             resident KiB, CPU ms of this process and of its children
// Run "--one" many times, each in a fresh process, for the figures of one read.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/host.h"
#include "app/state/import/picture_read.h"
#include "cli/run.h"
#include "qr/encode.h"
#include "qr/picture_reader.h"
#include "qr/pictures/png_write.h"
#include "sys/executable.h"

namespace {

void fill(qr::GrayImage& img, std::size_t x, std::size_t y, std::size_t w, std::size_t h, std::uint8_t v) {
    for (std::size_t yy = y; yy < y + h && yy < img.height; ++yy)
        for (std::size_t xx = x; xx < x + w && xx < img.width; ++xx) img.pixels[yy * img.width + xx] = v;
}

// The screenshot of bench/qr_decode.cpp: window-like clutter and three codes.
qr::GrayImage screenshot() {
    qr::GrayImage img;
    img.width = 3840;
    img.height = 2160;
    img.pixels.assign(img.width * img.height, 236);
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
        if (!code) continue;
        for (std::size_t y = 0; y < code->height; ++y)
            for (std::size_t x = 0; x < code->width; ++x)
                img.pixels[(spots[i][1] + y) * img.width + spots[i][0] + x] = code->pixels[y * code->width + x];
    }
    return img;
}

double cpu_ms(int who) {
    rusage ru{};
    getrusage(who, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

long peak_kib(int who) {
    rusage ru{};
    getrusage(who, &ru);
    return ru.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    // The reader process is this program, as it is the window's.
    if (auto mode = cli::run_command_line_mode(args)) return *mode;
    if (args.size() == 3 && args[1] == "--make") {
        const qr::GrayImage img = screenshot();
        std::vector<std::uint8_t> rgba(img.pixels.size() * 4, 255);
        for (std::size_t i = 0; i < img.pixels.size(); ++i) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = img.pixels[i];
        auto failed = qr::write_png_file(std::filesystem::path(args[2]) / "screenshot.png", rgba.data(), img.width, img.height);
        if (failed) std::fprintf(stderr, "%s\n", failed->c_str());
        return failed ? 1 : 0;
    }
    if (args.size() != 3 || args[1] != "--one") {
        std::fprintf(stderr, "usage: %s --make DIR | --one FILE\n", argv[0]);
        return 2;
    }
    qr::set_own_program(sys::running_program());
    const std::string file = args[2];
    app::App app;
    const app::ImportHost host = app::real_import_host();
    const auto start = std::chrono::steady_clock::now();
    app::read_picture(app, host, [&] { return host.load_image_file(file); }, "圖片裡");
    while (app::poll_picture_reads(app)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const bool all = app.import_text.find("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa") != std::string::npos &&
                     app.import_text.find("bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq") != std::string::npos;
    std::printf("%.1f %ld %ld %.1f %.1f %s\n", wall, peak_kib(RUSAGE_SELF), peak_kib(RUSAGE_CHILDREN), cpu_ms(RUSAGE_SELF),
                cpu_ms(RUSAGE_CHILDREN), all ? "ok" : "MISSING");
    return all ? 0 : 1;
}
