// Reading the 4K screenshot of bench/screenshot_4k.h the way the window does when a picture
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
#include "app/import/picture_read.h"
#include "cli/run.h"
#include "qr/picture_reader.h"
#include "qr/pictures/png_write.h"
#include "screenshot_4k.h"
#include "sys/executable.h"

namespace {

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
        const qr::GrayImage img = bench::screenshot_4k();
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
    const bool all = app.import_box.import_text.find("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa") != std::string::npos &&
                     app.import_box.import_text.find("bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq") != std::string::npos;
    std::printf("%.1f %ld %ld %.1f %.1f %s\n", wall, peak_kib(RUSAGE_SELF), peak_kib(RUSAGE_CHILDREN), cpu_ms(RUSAGE_SELF),
                cpu_ms(RUSAGE_CHILDREN), all ? "ok" : "MISSING");
    return all ? 0 : 1;
}
