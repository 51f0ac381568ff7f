// Start-up of the window against a bare GLFW + ImGui window, side by side in one run.
//
// Run under a display, for example:
//   python3 tests/with_xvfb.py -- build/bench_window_startup [runs] [idle seconds] [data folder]
// Each run starts three fresh processes, in an order that turns from run to run: this program's
// window with the glyph set a start before it saved (a cached start, the common one), the same
// window after that glyph set was deleted (a first start; the other caches, such as the OpenGL
// driver's shaders, stay for all three), and bench_bare_window (GLFW, an OpenGL 3 context and Dear
// ImGui with its built-in font, drawing one frame; built with the benchmark, see
// bench/bare_window/). The program's windows use the same entry point as the program, on a copy
// of the data folder (tests/window/busy_data for a realistic one; without it a few records), no
// query. For each it takes the time from starting the process to its first frame shown, and its
// peak resident memory, and prints the minimum, median and maximum of each and of the program's
// ratios to the bare window of the same run. At its first rest the program's window saves its
// glyph set, as closing it does. Last, one program run sits idle and reports its CPU use.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/draw/fonts.h"
#include "app/shell/shell.h"
#include "child_process.h"
#include "cli/run.h"
#include "store/addresses.h"
#include "store/data_dir.h"
#include "sys/executable.h"

namespace {

namespace fs = std::filesystem;

// CPU time used by the whole process, or by the calling thread alone.
double cpu_seconds(int who = RUSAGE_SELF) {
    rusage ru{};
    getrusage(who, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void say(const char* format, auto... values) {
    std::printf(format, values...);
    std::fflush(stdout);
}

// ---- the program's side, in a child process ----

// Runs the program's window; reports the first frame's time and ends at the first idle moment
// (or, with `idle_seconds`, after sitting idle that long, reporting the CPU used meanwhile),
// having saved its glyph set as a window that closes does.
int program_child(int argc, char** argv, double idle_seconds) {
    static std::atomic<std::uint64_t> frames{0};
    app::set_frame_observer([](std::uint64_t n) {
        frames = n;
        if (n == 1) say("first_frame_ns %lld\n", static_cast<long long>(bench::now_ns()));
    });
    static double idle_for = idle_seconds;
    // The first rest ends start-up, also one until a timed repaint (the logic pass's clock).
    app::set_idle_observer([](std::uint64_t n, bool) {
        static bool seen = false;
        if (seen) return;
        seen = true;
        if (app::Fonts* fonts = app::fonts()) fonts->save_glyph_set();
        if (idle_for <= 0) std::_Exit(0);
        std::thread([n] {
            // The window's CPU use: the process's less this measuring thread's own.
            double c0 = cpu_seconds() - cpu_seconds(RUSAGE_THREAD);
            auto t0 = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(idle_for));
            double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            double cpu = std::max(0.0, cpu_seconds() - cpu_seconds(RUSAGE_THREAD) - c0);
            say("idle %.1f s: CPU %.4f s = %.2f%% of one core, %llu frames drawn\n", wall, cpu, 100.0 * cpu / wall,
                static_cast<unsigned long long>(frames - n));
            std::_Exit(0);
        }).detach();
    });
    return cli::run(argc, argv);
}

// ---- the parent ----

struct Sample {
    double ms = 0;      // start of the process to its first frame
    double rss_mb = 0;  // peak resident memory
};

// Starts `argv`, reads its report and waits for it. None when it did not report a frame.
std::optional<Sample> measure(const std::vector<std::string>& argv, std::string* output = nullptr) {
    auto run = bench::run_child(argv);
    if (!run) return std::nullopt;
    if (output) *output = run->output;
    auto at = run->output.find("first_frame_ns ");
    if (at == std::string::npos || !run->ok) return std::nullopt;
    long long frame_ns = std::atoll(run->output.c_str() + at + 15);
    return Sample{static_cast<double>(frame_ns - run->started_ns) / 1e6, static_cast<double>(run->usage.ru_maxrss) / 1024.0};
}

struct Spread {
    double min = 0, med = 0, max = 0;
};
Spread spread(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const double med = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return {v.front(), med, v.back()};
}

void make_records(const fs::path& dir) {
    store::set_data_dir(dir);
    store::save_groups({{"我的錢包", 1000000, false}, {"觀察名單", 500000, true}});
    store::save_addresses({{"我的 BTC 收款", "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "我的錢包", false},
                           {"冷錢包", "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "我的錢包", true},
                           {"交易所熱錢包", "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7", "觀察名單", false}});
}

struct Series {
    std::vector<double> ms, mb, ms_ratio, mb_ratio;
};

void report(const char* what, const Series& s) {
    const Spread t = spread(s.ms), m = spread(s.mb), tr = spread(s.ms_ratio), mr = spread(s.mb_ratio);
    say("%-22s first frame %6.1f / %6.1f / %6.1f ms, peak RSS %5.1f / %5.1f / %5.1f MB", what, t.min, t.med, t.max,
        m.min, m.med, m.max);
    if (!s.ms_ratio.empty())
        say("; to the bare window %.2f / %.2f / %.2f x, %.2f / %.2f / %.2f x", tr.min, tr.med, tr.max, mr.min, mr.med,
            mr.max);
    say("\n");
}

int parent(int runs, double idle_seconds, const fs::path& data) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs a display: python3 tests/with_xvfb.py -- %s\n", "build/bench_window_startup");
        return 2;
    }
    auto self = sys::executable_path();
    if (!self) return 2;
    const std::string bare = (self->parent_path() / "bench_bare_window").string();
    const fs::path dir = fs::temp_directory_path() / ("bench_window_" + std::to_string(::getpid()));
    fs::create_directories(dir / "data");
    if (data.empty()) {
        make_records(dir / "data");
    } else {
        std::error_code ec;
        fs::copy(data, dir / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s\n", data.c_str(), ec.message().c_str());
            return 2;
        }
    }
    // The caches go to a folder of the benchmark's own, never the user's.
    const fs::path cache = dir / "cache";
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    auto forget_glyph_set = [&cache] {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename() == "glyphs.txt") fs::remove(it->path(), ec);
    };
    const std::vector<std::string> program = {self->string(), "--program-child", "0", "--",
                                              "--data", (dir / "data").string(), "--noquery"};

    // Not counted: the start that leaves the glyph set for the cached ones.
    if (!measure(program) || !fs::exists(cache)) {
        std::fprintf(stderr, "the window did not start, or saved no glyph set\n");
        fs::remove_all(dir);
        return 1;
    }
    Series cached, first, bare_series;
    for (int i = 0; i < runs; ++i) {
        std::optional<Sample> got[3];
        for (int k = 0; k < 3; ++k) {
            const int which = (i + k) % 3;  // each kind goes first, second and third in turn
            if (which == 1) forget_glyph_set();
            if (which < 2) got[which] = measure(program);
            else got[2] = measure({bare});
        }
        if (!got[0] || !got[1] || !got[2]) {
            std::fprintf(stderr, "a window did not start in run %d\n", i + 1);
            continue;
        }
        Series* series[2] = {&cached, &first};
        for (int k = 0; k < 2; ++k) {
            series[k]->ms.push_back(got[k]->ms);
            series[k]->mb.push_back(got[k]->rss_mb);
            series[k]->ms_ratio.push_back(got[k]->ms / got[2]->ms);
            series[k]->mb_ratio.push_back(got[k]->rss_mb / got[2]->rss_mb);
        }
        bare_series.ms.push_back(got[2]->ms);
        bare_series.mb.push_back(got[2]->rss_mb);
    }
    say("%zu runs (min / median / max), data: %s\n", bare_series.ms.size(), data.empty() ? "a few records" : data.c_str());
    report("cached start", cached);
    report("first start (no cache)", first);
    report("bare window", bare_series);

    std::string out;
    std::vector<std::string> idle = program;
    idle[2] = std::to_string(idle_seconds);
    measure(idle, &out);
    if (auto at = out.find("idle "); at != std::string::npos) say("%s", out.substr(at).c_str());
    fs::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::strcmp(argv[1], "--program-child") == 0 && std::strcmp(argv[3], "--") == 0) {
        // The program sees its own name and the arguments after "--".
        std::vector<char*> args = {argv[0]};
        for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        return program_child(static_cast<int>(args.size()) - 1, args.data(), std::atof(argv[2]));
    }
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    double idle_seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const fs::path data = argc > 3 ? fs::absolute(argv[3]) : fs::path();
    return parent(runs, idle_seconds, data);
}
