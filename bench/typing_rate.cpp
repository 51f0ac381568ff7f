// How fast the window takes typing that comes faster than its frames, as a QR scanner or an
// auto-typing tool sends it: xdotool types a line of 100 characters at 1 ms a key (real key
// events through the X server's input devices) into the import box of the desktop window (the
// phone's import screen with --mobile). Prints the characters a second from the first key to the
// frame that shows the whole line, how long after the last key that frame came (xdotool itself
// takes longer than 1 ms a key on a busy machine), and the frames that took it, over a few rounds.
//
// Run under a display, for example:
//   python3 tests/with_xvfb.py 1240x900x24 -- ./build/bench_typing_rate [--mobile] [rounds]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/shell/shell.h"
#include "app/widgets/item_log.h"
#include "import_window.h"
#include "support/window_driver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Shared {
    std::mutex mutex;
    float box[4] = {0, 0, 0, 0};
    std::atomic<bool> box_found{false};
    std::atomic<bool> clear{false};
    std::atomic<std::size_t> bytes{0};
    std::atomic<std::uint64_t> frames{0};
    // When the box first held `want` bytes.
    std::atomic<std::size_t> want{0};
    std::atomic<std::int64_t> done_at{0};
} shared;

std::int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

class BenchApp : public app::Application {
public:
    BenchApp(app::Gui& gui, const app::LaunchOptions& options) : app_(app::new_app(gui, options)) {}
    void logic(app::Gui& gui) override { app::frame_logic(*app_, gui); }
    void ui(app::Gui& gui) override {
        if (shared.clear.exchange(false)) app_->import_box.import_text.clear();
        app::ui::ItemLog log;
        app::ui::set_item_log(&log);
        app::frame_ui(*app_, gui);
        app::ui::set_item_log(nullptr);
        for (const app::ui::DrawnItem& item : log.items) {
            if (item.id.find("import_box") == std::string::npos) continue;
            std::lock_guard lock(shared.mutex);
            shared.box[0] = item.x0, shared.box[1] = item.y0, shared.box[2] = item.x1, shared.box[3] = item.y1;
            shared.box_found = true;
        }
        shared.bytes = app_->import_box.import_text.size();
        ++shared.frames;
        if (shared.want > 0 && shared.bytes >= shared.want && shared.done_at == 0) shared.done_at = now_us();
    }

private:
    std::unique_ptr<app::App> app_;
};

void wait_until(const std::function<bool()>& cond) {
    const auto guard = Clock::now() + std::chrono::seconds(120);
    while (!cond() && Clock::now() < guard) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int main(int argc, char** argv) {
    bool mobile = false;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mobile") == 0) mobile = true;
        else rounds = std::max(1, std::atoi(argv[i]));
    }
    app::set_active_layout(mobile ? app::Layout::Phone : app::Layout::Desktop);
    const bench::ImportWindow window = bench::import_window("bench_typing_rate", mobile);
    const app::LaunchOptions& options = window.options;

    // Letters and digits only: each has a key of its own on the server's keyboard.
    std::string line;
    const std::string chars = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 100; ++i) line += chars[(i * 7) % chars.size()];

    std::vector<double> rates;
    std::vector<std::uint64_t> frame_counts;
    std::vector<double> sent;  // seconds xdotool took to send the line
    wintest::WindowDriver driver;
    auto result = driver.run(
        window.settings, [&](app::Gui& gui) { return std::make_unique<BenchApp>(gui, options); },
        [&](wintest::WindowDriver& d) {
            auto at = d.quiet(0, [] { return shared.box_found.load(); });
            if (!at) return;
            {
                std::lock_guard lock(shared.mutex);
                d.move_pointer(static_cast<int>((shared.box[0] + shared.box[2]) / 2),
                               static_cast<int>(shared.box[1] + 12));
            }
            if (!(at = d.quiet(*at))) return;
            d.tap();
            if (!(at = d.quiet(*at))) return;
            for (int r = 0; r < rounds; ++r) {
                shared.clear = true;
                d.wake();
                wait_until([] { return shared.bytes == 0; });
                shared.done_at = 0;
                shared.want = line.size();
                const std::uint64_t frames_before = shared.frames;
                const std::int64_t start = now_us();
                const std::string command = "xdotool type --delay 1 " + line;
                if (std::system(command.c_str()) != 0) return;
                sent.push_back(static_cast<double>(now_us() - start) / 1e6);
                wait_until([] { return shared.done_at != 0; });
                if (shared.done_at == 0) return;
                const double seconds = static_cast<double>(shared.done_at - start) / 1e6;
                rates.push_back(static_cast<double>(line.size()) / seconds);
                frame_counts.push_back(shared.frames - frames_before);
                shared.want = 0;
                at = d.quiet(*at);
            }
        });
    if (result) std::fprintf(stderr, "%s\n", result->c_str());
    std::printf("%s layout, %zu characters at 1 ms a key, %zu rounds\n", mobile ? "phone" : "desktop", line.size(),
                rates.size());
    for (std::size_t i = 0; i < rates.size(); ++i)
        std::printf("  round %zu: %.0f characters a second (sent in %.3f s, whole %.0f ms after the last key), %llu frames\n",
                    i + 1, rates[i], sent[i], (100.0 / rates[i] - sent[i]) * 1000,
                    static_cast<unsigned long long>(frame_counts[i]));
    if (!rates.empty()) {
        std::sort(rates.begin(), rates.end());
        std::printf("median: %.0f characters a second\n", rates[rates.size() / 2]);
    }
    fs::remove_all(window.dir);
    std::fflush(stdout);
    std::_Exit(0);
}
