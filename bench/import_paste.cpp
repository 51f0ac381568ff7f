// The import box holding a huge paste: 45,000 address lines (about 1.77 MB) put into the box of
// the open import window (desktop) or import screen (phone, with --mobile), on a list of 30
// addresses.
//
// Run under a display, for example:
//   python3 tests/with_xvfb.py 1240x1000x24 -- ./build/bench_import_paste [--mobile] [lines]
// It opens the real window and drives it with real X events (tests/support/window_driver.h):
//   normal   the window with the empty box, frames back to back;
//   holding  the same frames with the paste in the box;
//   editing  after a tap into the box (its caret blinking), and one typed character;
//   add      the tap on "加入清單", and the 120 frames after it.
// For each frame it measures the UI thread's CPU time of the logic and UI passes and the wall
// time of the whole frame (passes, draw, swap), and prints min / median / max per phase.
#include <cryptopp/sha.h>
#include <imgui.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/shell/shell.h"
#include "app/import/import_box.h"
#include "app/state/launch_options.h"
#include "app/widgets/item_log.h"
#include "store/addresses.h"
#include "store/data_dir.h"
#include "import_window.h"
#include "support/window_driver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::string base58(const std::vector<unsigned char>& bytes) {
    static const char* ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    std::vector<unsigned char> digits;
    for (unsigned char b : bytes) {
        int carry = b;
        for (unsigned char& d : digits) {
            carry += d * 256;
            d = static_cast<unsigned char>(carry % 58);
            carry /= 58;
        }
        while (carry) {
            digits.push_back(static_cast<unsigned char>(carry % 58));
            carry /= 58;
        }
    }
    std::string out;
    for (unsigned char b : bytes) {
        if (b != 0) break;
        out += '1';
    }
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += ALPHABET[*it];
    return out;
}

// A Base58Check address (version 0x00: Bitcoin "1…", 0x41: TRON "T…") of a made-up hash.
std::string base58check(unsigned char version, int i) {
    std::vector<unsigned char> payload{version};
    for (int k = 0; k < 20; ++k) payload.push_back(static_cast<unsigned char>((i * 2654435761u) >> (k % 4 * 8)) ^ k);
    unsigned char h1[32], h2[32];
    CryptoPP::SHA256().CalculateDigest(h1, payload.data(), payload.size());
    CryptoPP::SHA256().CalculateDigest(h2, h1, 32);
    payload.insert(payload.end(), h2, h2 + 4);
    return base58(payload);
}

// Lines as a user pastes them: a third bare Bitcoin addresses, a third TRON addresses with a short
// note, a third bare Ethereum addresses in lower case.
std::string paste_text(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        char buf[64];
        switch (i % 3) {
            case 0: text += base58check(0x00, i); break;
            case 1:
                std::snprintf(buf, sizeof buf, "t%04d ", i % 10000);
                text += buf + base58check(0x41, i);
                break;
            default:
                std::snprintf(buf, sizeof buf, "0x%08x%032x", 0xbeef0000u + static_cast<unsigned>(i), 0x1234u * (i + 7));
                text += buf;
        }
        text += '\n';
    }
    return text;
}

void write_records() {
    std::vector<store::Group> groups{{"我的錢包", 1000000.0, false}, {"交易所", 1000000.0, false},
                                     {"觀察：鯨魚", 1000000.0, true}};
    std::vector<store::AddressEntry> entries;
    for (int i = 0; i < 30; ++i)
        entries.push_back({"地址 " + std::to_string(i + 1) + " 的備註", base58check(0x00, 900000 + i),
                           groups[i % 3].name, i % 7 == 0});
    store::save_groups(groups);
    store::save_addresses(entries);
}

enum Phase { NORMAL, HOLDING, EDITING, TYPED, ADD, AFTER, PHASES };
const char* const PHASE_NAMES[] = {"normal (empty box)", "holding the paste", "editing (caret in the box)",
                                   "the typed character's frame", "the frame of 加入清單", "120 frames after it"};

struct Shared {
    std::atomic<int> phase{-1};
    std::atomic<bool> paste{false}, added{false};
    std::atomic<bool> continuous{true};
    std::mutex mutex;
    std::vector<double> cpu[PHASES], wall[PHASES];
    float box[4] = {0, 0, 0, 0}, add[4] = {0, 0, 0, 0};
    std::atomic<bool> box_found{false}, add_found{false};
    std::atomic<std::size_t> box_bytes{0};
    std::atomic<std::size_t> addresses{0};
} shared;

std::string big;

class BenchApp : public app::Application {
public:
    BenchApp(app::Gui& gui, const app::LaunchOptions& options) : app_(app::new_app(gui, options)) {}
    void logic(app::Gui& gui) override {
        frame_start_ = Clock::now();
        cpu_start_ = thread_cpu_ms();
        app::frame_logic(*app_, gui);
    }
    void ui(app::Gui& gui) override {
        if (shared.paste.exchange(false)) app::append_import_text(*app_, big);  // as the clipboard's paste does
        // The controls are found by their texts between the measured phases only: keeping the log
        // costs time of its own.
        app::ui::ItemLog log;
        const bool find = shared.phase < 0;
        if (find) app::ui::set_item_log(&log);
        app::frame_ui(*app_, gui);
        app::ui::set_item_log(nullptr);
        const double cpu = thread_cpu_ms() - cpu_start_;
        for (const app::ui::DrawnItem& item : log.items) {
            // The box, recorded under its hint, its empty text, its id or the whole text it shows.
            const bool box = item.label == "把地址貼在這裡" || item.label == "（空的）" ||
                             item.id.find("import_box") != std::string::npos ||
                             (!app_->import_box.import_text.empty() && item.label.size() == app_->import_box.import_text.size());
            if (box) {
                std::lock_guard lock(shared.mutex);
                shared.box[0] = item.x0, shared.box[1] = item.y0, shared.box[2] = item.x1, shared.box[3] = item.y1;
                shared.box_found = true;
            }
            if (item.label == "加入清單") {
                std::lock_guard lock(shared.mutex);
                shared.add[0] = item.x0, shared.add[1] = item.y0, shared.add[2] = item.x1, shared.add[3] = item.y1;
                shared.add_found = true;
            }
        }
        // The frame that took the typed character, and the one that added the paste, are told by
        // what they changed; the frames after them count as the phase that follows.
        pending_phase_ = shared.phase;
        if (pending_phase_ == TYPED && app_->import_box.import_text.size() != shared.box_bytes) shared.phase = -1;
        if (pending_phase_ == ADD && app_->records.addresses.size() != shared.addresses) shared.phase = AFTER;
        if (pending_phase_ != TYPED && pending_phase_ != ADD) pending_phase_ = shared.phase;
        shared.box_bytes = app_->import_box.import_text.size();
        shared.addresses = app_->records.addresses.size();
        pending_cpu_ = cpu;
        if (shared.continuous) gui.request_repaint();
    }
    // Called when the frame is shown: the wall time covers the draw and the swap too.
    void shown() {
        const int phase = pending_phase_;
        if (phase < 0 || phase >= PHASES) return;
        std::lock_guard lock(shared.mutex);
        shared.cpu[phase].push_back(pending_cpu_);
        shared.wall[phase].push_back(ms_since(frame_start_));
    }

private:
    std::unique_ptr<app::App> app_;
    Clock::time_point frame_start_;
    double cpu_start_ = 0, pending_cpu_ = 0;
    int pending_phase_ = -1;
};

BenchApp* bench_app = nullptr;

void print(const char* name, std::vector<double> v) {
    if (v.empty()) {
        std::printf("  %-8s -\n", name);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("  %-8s min %8.3f  median %8.3f  max %8.3f ms  (%zu frames)\n", name, v.front(), v[v.size() / 2],
                v.back(), v.size());
}

// Waits until `n` more frames were shown.
void frames(wintest::WindowDriver& d, std::uint64_t n) {
    const std::uint64_t until = d.frames() + n;
    const auto guard = Clock::now() + std::chrono::seconds(120);
    while (d.frames() < until && Clock::now() < guard) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

int main(int argc, char** argv) {
    bool mobile = false;
    int lines = 45000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mobile") == 0) mobile = true;
        else lines = std::max(1, std::atoi(argv[i]));
    }
    app::set_active_layout(mobile ? app::Layout::Phone : app::Layout::Desktop);
    big = paste_text(lines);
    const int key = wintest::WindowDriver::key_for(U'q');

    // The phone is taller than its usual 740 points so that "加入清單" is on screen under the box
    // without scrolling the page.
    const bench::ImportWindow window = bench::import_window("bench_import_paste", mobile, 1000);
    const fs::path& dir = window.dir;
    const app::LaunchOptions& options = window.options;
    const app::WindowSettings& ws = window.settings;
    write_records();

    wintest::WindowDriver driver;
    driver.on_frame_shown = [](std::uint64_t) {
        if (bench_app) bench_app->shown();
    };
    double add_click_ms = -1;
    long typed_bytes = 0;
    auto result = driver.run(
        ws,
        [&](app::Gui& gui) {
            auto a = std::make_unique<BenchApp>(gui, options);
            bench_app = a.get();
            return a;
        },
        [&](wintest::WindowDriver& d) {
            frames(d, 60);
            shared.phase = NORMAL;
            frames(d, 200);
            shared.phase = -1;
            shared.paste = true;
            frames(d, 30);
            shared.phase = HOLDING;
            frames(d, 200);
            shared.phase = -1;
            if (!shared.box_found) {
                std::printf("the box was not found\n");
                return;
            }
            // A tap on the box's third line from the top, near its left edge.
            {
                std::lock_guard lock(shared.mutex);
                d.move_pointer(static_cast<int>(shared.box[0] + 40), static_cast<int>(shared.box[1] + 45));
            }
            frames(d, 5);
            d.tap();
            frames(d, 10);
            shared.phase = EDITING;
            frames(d, 200);
            shared.phase = TYPED;
            const std::size_t before = shared.box_bytes;
            d.press_key(key);
            auto guard = Clock::now() + std::chrono::seconds(60);
            while (shared.phase == TYPED && Clock::now() < guard) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            typed_bytes = static_cast<long>(shared.box_bytes) - static_cast<long>(before);
            shared.phase = -1;
            frames(d, 10);
            if (!shared.add_found) {
                std::printf("加入清單 was not found\n");
                return;
            }
            {
                std::lock_guard lock(shared.mutex);
                d.move_pointer(static_cast<int>((shared.add[0] + shared.add[2]) / 2),
                               static_cast<int>((shared.add[1] + shared.add[3]) / 2));
            }
            frames(d, 5);
            guard = Clock::now() + std::chrono::seconds(60);
            shared.phase = ADD;
            const auto clicked = Clock::now();
            d.tap();
            while (shared.phase == ADD && Clock::now() < guard) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            add_click_ms = ms_since(clicked);
            frames(d, 121);
            shared.phase = -1;
        });
    if (result) std::fprintf(stderr, "%s\n", result->c_str());
    std::printf("%s layout, %d lines pasted (%zu bytes); %zu addresses listed at the end\n",
                mobile ? "phone" : "desktop", lines, big.size(), shared.addresses.load());
    std::printf("typed character: the box grew by %ld bytes\n", typed_bytes);
    std::printf("tap on 加入清單 until the addresses were listed: %.1f ms (wall)\n", add_click_ms);
    for (int p = 0; p < PHASES; ++p) {
        std::printf("%s\n", PHASE_NAMES[p]);
        print("passes", shared.cpu[p]);
        print("frame", shared.wall[p]);
    }
    fs::remove_all(dir);
    std::fflush(stdout);
    std::_Exit(0);
}
