// Start-up to the first frame and CPU use of the idle window.
//
// Run under a display, for example: xvfb-run -a ./build/bench_window_startup [seconds]
// It opens the real window on a temporary data folder with a few records, reports the time from
// entering main to the first frame shown, then measures the process's CPU time (all threads)
// while the window sits idle, and ends.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/shell/shell.h"
#include "cli/run.h"
#include "store/addresses.h"
#include "store/data_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    const double idle_seconds = argc > 1 ? std::atof(argv[1]) : 10.0;

    auto dir = std::filesystem::temp_directory_path() / ("bench_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    store::set_data_dir(dir);
    store::save_groups({{"我的錢包", 1000000, false}, {"觀察名單", 500000, true}});
    store::save_addresses({{"我的 BTC 收款", "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "我的錢包", false},
                           {"冷錢包", "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "我的錢包", true},
                           {"交易所熱錢包", "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7", "觀察名單", false}});

    std::atomic<std::uint64_t> frames{0};
    std::atomic<bool> first_seen{false};
    app::set_frame_observer([&](std::uint64_t n) {
        frames = n;
        if (n == 1 && !first_seen.exchange(true)) {
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            std::printf("start-up to first frame: %.1f ms\n", ms);
            std::fflush(stdout);
        }
    });

    std::thread watcher([&] {
        while (!first_seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::seconds(1));  // let the follow-up frames settle
        std::uint64_t f0 = frames;
        double c0 = cpu_seconds();
        auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        double cpu = cpu_seconds() - c0;
        std::printf("idle %.1f s: CPU %.3f s = %.2f%% of one core, %llu frames drawn\n", wall, cpu,
                    100.0 * cpu / wall, static_cast<unsigned long long>(frames - f0));
        std::fflush(stdout);
        std::filesystem::remove_all(dir);
        std::_Exit(0);
    });
    watcher.detach();

    std::string data_arg = dir.string();
    const char* args[] = {argv[0], "--data", data_arg.c_str(), "--noquery"};
    return cli::open_window(cli::Args(args, args + 4));
}
