// Taps (a press and its release in one batch of events, as a touchpad sends them) on the real
// window with a full data folder (34 addresses on every chain in 7 groups, both alarms, long
// notes), followed by no further event: the picture the window rests on is the settled one.
// Needs a display: CTest runs these under tests/with_xvfb.py (tests/window_shot.cmake); without
// one they fail. They wait for the window's own rests, never for time to pass
// (tests/support/window_driver.h); only the idle check counts the frames of a stretch of time.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/shell/shell.h"
#include "app/state/query/scan_tasks.h"
#include "app/widgets/item_log.h"
#include "chains/chain.h"
#include "store/records.h"
#include "support/data_folder.h"
#include "support/draw_picture.h"
#include "support/window_driver.h"

namespace fs = std::filesystem;
using app::ui::DrawnItem;

namespace {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(const Rect& r) const { return r.x0 >= x0 - 0.5f && r.y0 >= y0 - 0.5f && r.x1 <= x1 + 0.5f && r.y1 <= y1 + 0.5f; }
};

Rect rect_of(const ImGuiWindow* w) { return {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}; }

// What the frames showed, kept for the script, which reads it at the window's rests.
struct Seen {
    std::mutex mutex;
    std::vector<DrawnItem> items;     // of the last frame drawn
    std::vector<Rect> menus;          // menus shown in it
    Rect list;                        // the part of the list in view
    Rect screen;
    app::RgbaImage picture;           // of the last frame shown, while pictures are taken
    std::atomic<bool> pictures{false}, run{false}, ran{false}, cold_alert{false}, dust_alert{false};

    // The first (or the last) item drawn whole in view; in the list, inside its visible part.
    std::optional<DrawnItem> find(std::string_view label, bool last = false) {
        std::lock_guard lock(mutex);
        std::optional<DrawnItem> found;
        for (const DrawnItem& item : items) {
            if ((item.label != label && item.id != label) || !item.visible) continue;
            const Rect r{item.x0, item.y0, item.x1, item.y1};
            const bool in_list = list.contains(Rect{r.x0, list.y0, r.x1, list.y1}) && r.y1 > list.y0;
            if (!screen.contains(r) || (in_list && !list.contains(r))) continue;
            found = item;
            if (!last) break;
        }
        return found;
    }
};

// A run of the real logic pass: every task of the list answers at once, every coin with a
// balance, then the run ends.
void simulate_run(app::App& a) {
    auto [tx, rx] = base::make_channel<app::WorkerMsg>();
    const std::vector<app::ScanTask> tasks = app::scan_tasks(a.records.addresses, {}, true);
    a.query.query_receiver.emplace(std::move(rx));
    a.query.progress_done = 0;
    a.query.progress_total = tasks.size();
    for (const app::ScanTask& task : tasks) {
        app::BalanceReply reply{task.chain, task.addr, std::nullopt, {}};
        for (const chains::CoinRow& coin : chains::coin_rows(task.chain))
            reply.holdings.push_back({std::string(coin.symbol), 123456789, 0, coin.decimals});
        (void)tx.send(std::move(reply));
    }
    (void)tx.send(app::CycleFinished{});
}

class Host : public app::Application {
public:
    Host(std::unique_ptr<app::App> state, Seen& seen) : state_(std::move(state)), seen_(seen) {}
    ~Host() override { app::drop_app(std::move(state_)); }
    void logic(app::Gui& gui) override {
        if (seen_.run.exchange(false)) simulate_run(*state_);
        app::frame_logic(*state_, gui);
    }
    void ui(app::Gui& gui) override {
        app::ui::ItemLog log;
        app::ui::set_item_log(&log);
        app::frame_ui(*state_, gui);
        app::ui::set_item_log(nullptr);
        std::lock_guard lock(seen_.mutex);
        seen_.items = std::move(log.items);
        seen_.menus.clear();
        for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (!w->Active || w->Hidden) continue;
            if (w->Flags & ImGuiWindowFlags_Popup) seen_.menus.push_back(rect_of(w));
            const std::string_view name(w->Name);
            if (name.find("##group_list") != name.npos || name.find("##address_list") != name.npos)
                seen_.list = {w->InnerClipRect.Min.x, w->InnerClipRect.Min.y, w->InnerClipRect.Max.x,
                              w->InnerClipRect.Max.y};
        }
        const ImVec2 screen = ImGui::GetIO().DisplaySize;
        seen_.screen = {0, 0, screen.x, screen.y};
        seen_.cold_alert = state_->records.settings.cold_alert;
        seen_.dust_alert = state_->records.settings.dust_alert;
        seen_.ran = !state_->query.query_receiver && !state_->query.last_query.empty();
        if (seen_.pictures)
            gui.request_screenshot([&seen = seen_](const app::RgbaImage& picture) {
                std::lock_guard lock(seen.mutex);
                seen.picture = picture;
            });
    }

private:
    std::unique_ptr<app::App> state_;
    Seen& seen_;
};

// Pixels that differ between two pictures of the same size (all of them when the sizes differ).
std::size_t differing_pixels(const app::RgbaImage& a, const app::RgbaImage& b) {
    if (a.width != b.width || a.height != b.height) return std::max(a.pixels.size(), b.pixels.size()) / 4;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4)
        n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
    return n;
}

std::pair<int, int> centre(const DrawnItem& item) {
    return {static_cast<int>((item.x0 + item.x1) / 2), static_cast<int>((item.y0 + item.y1) / 2)};
}

// A window size, in the desktop or the phone layout.
struct Size {
    int width, height;
    bool phone;
    std::string name() const {
        return std::string(phone ? "phone" : "desktop") + "_" + std::to_string(width) + "x" + std::to_string(height);
    }
};

class SettledFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display: run under tests/with_xvfb.py";
        fs::remove_all(home_);
        fs::create_directories(home_ / "cache");
        ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CACHE_HOME");
        app::set_active_layout(app::Layout::Desktop);
        fs::remove_all(home_);
        testsupport::remove_data_folder(data_);
    }

    enum class Balances { Stored, AllZero };

    // The full data folder, with the settings changed by `settings`, and with its stored
    // balances or with a zero balance stored for every coin of every address (so that the cards
    // show no coin rows). The folder is fixed once a process: every test fills the same.
    app::LaunchOptions busy_data(const nlohmann::json& settings = nlohmann::json::object(),
                                 Balances balances = Balances::Stored) const {
        const fs::path& data = data_;
        testsupport::remove_data_folder(data);
        fs::create_directories(data);
        for (const auto& e : fs::directory_iterator(fs::path(AMBERVANE_SOURCE_DIR) / "tests" / "window" / "busy_data"))
            fs::copy_file(e.path(), data / e.path().filename());
        nlohmann::json stored;
        std::ifstream(data / "settings.json") >> stored;
        stored.update(settings);
        std::ofstream(data / "settings.json") << stored.dump(2);
        if (balances == Balances::AllZero) {
            nlohmann::json entries, zeros = nlohmann::json::object();
            std::ifstream(data / "addresses.json") >> entries;
            std::vector<store::AddressEntry> list;
            for (const nlohmann::json& e : entries) list.push_back({"", e.at("addr").get<std::string>(), "", false});
            for (const app::ScanTask& task : app::scan_tasks(list, {}, true))
                for (const chains::CoinRow& coin : chains::coin_rows(task.chain))
                    zeros[task.addr + "|" + std::string(chains::chain_key(task.chain)) + "|" + std::string(coin.symbol)] = "0";
            std::ofstream(data / "snapshot.json") << zeros.dump(2);
        }
        app::LaunchOptions options;
        options.data_dir = data;
        options.no_query = true;
        return options;
    }

    // Runs `script` beside the window showing the folder of `options` at the given size.
    void run(const Size& size, const app::LaunchOptions& options, const std::function<void(wintest::WindowDriver&)>& script) {
        app::set_active_layout(size.phone ? app::Layout::Phone : app::Layout::Desktop);
        app::WindowSettings ws;
        ws.title = "settle test";
        ws.width = size.width;
        ws.height = size.height;
        ws.min_width = ws.min_height = 100;
        wintest::WindowDriver driver;
        auto result = driver.run(
            ws, [&](app::Gui& gui) { return std::make_unique<Host>(app::new_app(gui, options), seen); }, script);
        EXPECT_EQ(result, std::nullopt);
    }

    // Taps the item, then waits until the window rests with `until` holding; the frame count
    // then, none when it never did.
    std::optional<std::uint64_t> tap(wintest::WindowDriver& d, std::uint64_t after, const DrawnItem& item,
                                     const std::function<bool()>& until = {}) {
        auto [x, y] = centre(item);
        d.move_pointer(x, y);
        auto hovered = d.quiet(after);
        if (!hovered) return std::nullopt;
        d.tap();
        return d.quiet(*hovered, until);
    }

    // With AMBERVANE_VIEW_PICTURES set, the picture of the last frame shown (while pictures are
    // taken) is left there for a person to look at, named after the situation, the size and the
    // theme (ZQ_THEME).
    void keep(const std::string& situation, const Size& size) {
        const auto folder = viewtest::picture_folder();
        if (!folder) return;
        std::lock_guard lock(seen.mutex);
        const char* theme = std::getenv("ZQ_THEME");
        fs::create_directories(*folder);
        viewtest::write_picture_png({seen.picture.width, seen.picture.height, seen.picture.pixels},
                                    *folder / (situation + "_" + size.name() + "_theme" + (theme ? theme : "3") + ".png"));
    }

    Seen seen;
    const fs::path home_ = fs::temp_directory_path() / ("settle_test_home_" + std::to_string(::getpid()));
    const fs::path data_ = fs::temp_directory_path() / ("settle_test_data_" + std::to_string(::getpid()));
};

}  // namespace

// A tap on each alarm card's acknowledge button, then no further event: the picture the window
// rests on is the one any later frame draws, with no band left where the card was.
TEST_F(SettledFrames, AcknowledgingAnAlarmCardLeavesASettledPicture) {
    for (const Size size : {Size{900, 560, false}, Size{1240, 860, false}, Size{360, 740, true}}) {
        SCOPED_TRACE(size.name());
        std::vector<std::size_t> changed;
        std::vector<bool> gone;
        std::uint64_t woken_frames = 0;
        run(size, busy_data(), [&](wintest::WindowDriver& d) {
            seen.pictures = true;
            auto rest = d.quiet();
            keep("alarm_cards", size);
            // Settled: a wake-up brings its frame and little more.
            const std::uint64_t before = rest.value_or(0);
            d.wake();
            rest = rest ? d.quiet(*rest) : std::nullopt;
            woken_frames = rest.value_or(before) - before;
            for (const auto& [button, alarm, name] :
                 {std::tuple{"知道了（停止警報）", &seen.cold_alert, "after_cold_card"},
                  std::tuple{"知道了", &seen.dust_alert, "after_both_cards"}}) {
                std::optional<DrawnItem> item = rest ? seen.find(button) : std::nullopt;
                if (!item) return;
                rest = tap(d, *rest, *item, [alarm] { return !alarm->load(); });
                if (!rest) return;
                app::RgbaImage settled;
                {
                    std::lock_guard lock(seen.mutex);
                    settled = seen.picture;
                }
                keep(name, size);
                d.wake();
                rest = d.quiet(*rest);
                if (!rest) return;
                std::lock_guard lock(seen.mutex);
                changed.push_back(differing_pixels(settled, seen.picture));
                gone.push_back(!alarm->load());
            }
        });
        EXPECT_GE(woken_frames, 1u);
        EXPECT_LE(woken_frames, 3u) << "the first screen had not settled";
        ASSERT_EQ(changed.size(), 2u) << "a tap was not handled, or the window never rested";
        EXPECT_EQ(changed[0], 0u) << "the cold-wallet card left the window unsettled";
        EXPECT_EQ(changed[1], 0u) << "the suspicious-transaction card left the window unsettled";
        EXPECT_EQ(gone, (std::vector<bool>{true, true}));
    }
}

// "移到…" on the lowest card in view, where its menu has no room below it: the menu the window
// rests on stands inside the window, at the default and the smallest desktop size and on the
// phone.
TEST_F(SettledFrames, MoveMenuOfTheLowestCardOpensInsideTheWindow) {
    constexpr float MENU_ROOM = 150;  // the menu lists six groups: taller than this
    for (const Size size : {Size{1240, 860, false}, Size{900, 560, false}, Size{360, 740, true}}) {
        SCOPED_TRACE(size.name());
        std::vector<Rect> menus;
        Rect screen;
        bool tapped = false;
        run(size, busy_data({{"cold_alert", false}, {"dust_alert", false}}), [&](wintest::WindowDriver& d) {
                seen.pictures = viewtest::picture_folder().has_value();
                auto rest = d.quiet();
                std::optional<DrawnItem> button = rest ? seen.find("移到…") : std::nullopt;
                if (!button) return;
                // The menu of the first card, opened and closed again: its characters are drawn
                // from then on, so that no frame is drawn again for new glyphs.
                const auto open = [&] {
                    std::lock_guard lock(seen.mutex);
                    return !seen.menus.empty();
                };
                rest = tap(d, *rest, *button, open);
                if (!rest) return;
                rest = tap(d, *rest, *button, [&] { return !open(); });
                if (!rest) return;
                auto [x, y] = centre(*button);
                d.move_pointer(x, y);
                // The wheel, a notch at a time, until a card's button stands near the list's bottom.
                auto near_bottom = [&]() -> std::optional<DrawnItem> {
                    std::optional<DrawnItem> lowest = seen.find("移到…", true);
                    std::lock_guard lock(seen.mutex);
                    if (lowest && lowest->y1 + MENU_ROOM > seen.screen.y1) return lowest;
                    return std::nullopt;
                };
                for (int notch = 0; notch < 200 && rest && !near_bottom(); ++notch) {
                    d.wheel(1);
                    rest = d.quiet(*rest);
                }
                std::optional<DrawnItem> lowest = rest ? near_bottom() : std::nullopt;
                if (!lowest || lowest->y0 == button->y0) return;
                rest = tap(d, *rest, *lowest, open);
                if (!rest) return;
                tapped = true;
                keep("move_menu_of_the_lowest_card", size);
                std::lock_guard lock(seen.mutex);
                menus = seen.menus;
                screen = seen.screen;
            });
        ASSERT_TRUE(tapped) << "no button near the bottom, the menu did not open, or the window never rested";
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_TRUE(screen.contains(menus[0])) << "the menu stands at " << menus[0].x0 << "," << menus[0].y0 << " to "
                                               << menus[0].x1 << "," << menus[0].y1 << " in a window " << screen.x1
                                               << " x " << screen.y1;
    }
}

// After a query run has changed every card, "＋ 新群組" brings the new group's name field, at the
// end of the list, into view.
TEST_F(SettledFrames, NewGroupAfterARunShowsItsNameField) {
    std::optional<DrawnItem> field;
    Rect list;
    const Size size{900, 560, false};
    run(size, busy_data({{"cold_alert", false}, {"dust_alert", false}}, Balances::AllZero),
        [&](wintest::WindowDriver& d) {
        seen.pictures = viewtest::picture_folder().has_value();
        auto rest = d.quiet();
        if (!rest) return;
        seen.run = true;
        d.wake();
        rest = d.quiet(*rest, [&] { return seen.ran.load(); });
        std::optional<DrawnItem> button = rest ? seen.find("＋ 新群組") : std::nullopt;
        if (!button) return;
        rest = tap(d, *rest, *button, [&] {
            std::lock_guard lock(seen.mutex);
            return std::any_of(seen.items.begin(), seen.items.end(),
                               [](const DrawnItem& i) { return i.id == "##group_name"; });
        });
        if (!rest) return;
        keep("new_group_after_a_run", size);
        std::lock_guard lock(seen.mutex);
        for (const DrawnItem& item : seen.items)
            if (item.id == "##group_name") field = item;
        list = seen.list;
    });
    ASSERT_TRUE(field) << "no name field after the tap";
    EXPECT_TRUE(field->visible);
    EXPECT_TRUE(list.contains(Rect{field->x0, field->y0, field->x1, field->y1}))
        << "the field stands at " << field->y0 << " to " << field->y1 << ", the list shows " << list.y0 << " to "
        << list.y1;
}

// With nothing to do the window draws nothing: no frame in three seconds after it came to rest.
TEST_F(SettledFrames, AnIdleWindowDrawsNoFrames) {
    std::optional<std::uint64_t> rested;
    std::uint64_t later = 0;
    run(Size{900, 560, false}, busy_data({{"cold_alert", false}, {"dust_alert", false}}), [&](wintest::WindowDriver& d) {
        rested = d.quiet();
        if (!rested) return;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        later = d.frames();
    });
    ASSERT_TRUE(rested);
    EXPECT_EQ(later, *rested);
}
