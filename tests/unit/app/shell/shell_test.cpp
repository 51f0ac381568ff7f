// The window shell's frame pacing and close handling. Needs a display: CTest runs these under
// tests/with_xvfb.py (tests/window_shot.cmake); without one they fail. They wait for the
// window's own idle moments, never for time to pass (tests/support/window_driver.h).
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
#include "app/shell/new_app.h"
#include "app/shell/shell.h"
#include "app/widgets/item_log.h"
#include "support/window_driver.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Scripted : app::Application {
    std::function<void(app::Gui&, int)> on_frame;
    int frame = 0;
    void logic(app::Gui&) override {}
    void ui(app::Gui& gui) override { on_frame(gui, ++frame); }
};

app::WindowSettings small_window() {
    app::WindowSettings s;
    s.title = "shell test";
    s.width = 320;
    s.height = 240;
    s.min_width = 100;
    s.min_height = 100;
    return s;
}

}  // namespace

namespace fs = std::filesystem;

// Each test starts with an empty cache folder of its own, so no glyph set saved by another run
// is built ahead.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display: run under tests/with_xvfb.py";
        fs::create_directories(cache_);
        ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CACHE_HOME");
        fs::remove_all(cache_);
    }
    // The program's start options on a copy of the window tests' data folder, with no query.
    app::LaunchOptions window_data() const {
        const fs::path data = cache_ / "data";
        fs::create_directories(data);
        for (const auto& e : fs::directory_iterator(fs::path(AMBERVANE_SOURCE_DIR) / "tests" / "window" / "data"))
            fs::copy_file(e.path(), data / e.path().filename());
        app::LaunchOptions options;
        options.data_dir = data;
        options.no_query = true;
        return options;
    }
    const fs::path cache_ = fs::temp_directory_path() / ("shell_test_cache_" + std::to_string(::getpid()));
};

// After start-up the window goes to sleep with nothing due, so an idle window draws nothing; a
// worker's wake-up brings a frame and the window sleeps again; the first close request is
// cancelled and the second one closes.
TEST_F(Shell, EventDrivenFramesAndCloseCancel) {
    std::atomic<int> closes_seen{0};
    std::optional<std::uint64_t> started, woken, cancelled;
    bool closed_by_request = false;
    wintest::WindowDriver driver;
    auto result = driver.run(
        small_window(),
        [&](app::Gui&) {
            auto a = std::make_unique<Scripted>();
            a->on_frame = [&](app::Gui& g, int) {
                if (g.close_requested() && ++closes_seen == 1) g.cancel_close();
            };
            return a;
        },
        [&](wintest::WindowDriver& d) {
            started = d.settle();
            if (!started) return;
            d.wake();
            woken = d.settle(*started);
            if (!woken) return;
            d.send_close();
            cancelled = d.settle(*woken, [&] { return closes_seen >= 1; });
            if (!cancelled) return;
            d.send_close();
            closed_by_request = !d.settle(*cancelled);  // the window closes instead of idling
        });
    EXPECT_EQ(result, std::nullopt);
    ASSERT_TRUE(started) << "the window never went idle after start-up";
    EXPECT_GE(*started, 1u);
    ASSERT_TRUE(woken) << "a wake-up did not bring a frame, or the window did not go idle after it";
    EXPECT_GT(*woken, *started);
    ASSERT_TRUE(cancelled) << "the close request was not seen";
    EXPECT_TRUE(closed_by_request);
    EXPECT_EQ(closes_seen, 2);
}

// A repaint asked for later comes without any input, and the window does not go to sleep while
// it is due.
TEST_F(Shell, DelayedRepaintComesWithoutInput) {
    Clock::time_point asked{};
    std::atomic<bool> slept_while_due{false}, repainted{false};
    wintest::WindowDriver driver;
    auto result = driver.run(
        small_window(),
        [&](app::Gui&) {
            auto a = std::make_unique<Scripted>();
            a->on_frame = [&](app::Gui& g, int n) {
                if (n == 1) {
                    asked = Clock::now();
                    g.request_repaint_after(250ms);
                } else if (Clock::now() - asked >= 250ms) {
                    repainted = true;
                }
            };
            return a;
        },
        [&](wintest::WindowDriver& d) {
            // The first idle moment comes only once the repaint was drawn.
            if (d.settle() && !repainted) slept_while_due = true;
        });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_FALSE(slept_while_due);
    EXPECT_TRUE(repainted);
}

namespace {

// The toolkit window the test applications draw in, filling the shell's window.
void begin_main_window() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
}

// A text drawn as the shared text widgets draw it: noted for the glyph atlas, emoji mapped.
void text(const std::string& s) {
    app::need_glyphs(s);
    ImGui::TextUnformatted(app::ui_text(s).c_str());
}

struct Box {
    std::atomic<int> x0{0}, y0{0}, x1{0}, y1{0};
    void set_from_item() {
        x0 = static_cast<int>(ImGui::GetItemRectMin().x);
        y0 = static_cast<int>(ImGui::GetItemRectMin().y);
        x1 = static_cast<int>(ImGui::GetItemRectMax().x);
        y1 = static_cast<int>(ImGui::GetItemRectMax().y);
    }
};

// Pixels of `box` in `shot` that differ clearly from the box's top-left pixel (its background).
int ink(const app::RgbaImage& shot, int x0, int y0, int x1, int y1) {
    auto px = [&](int x, int y) { return &shot.pixels[(static_cast<std::size_t>(y) * shot.width + x) * 4]; };
    const std::uint8_t* bg = px(x0, y0);
    int n = 0;
    for (int y = y0; y < y1 && y < shot.height; ++y)
        for (int x = x0; x < x1 && x < shot.width; ++x) {
            const std::uint8_t* p = px(x, y);
            int d = std::max({std::abs(p[0] - bg[0]), std::abs(p[1] - bg[1]), std::abs(p[2] - bg[2])});
            if (d > 64) ++n;
        }
    return n;
}

}  // namespace

// A character typed into a text field after start-up, one the program's texts never use, is in
// the atlas before the frame that shows it: no frame ever shows the replacement mark, and the
// screenshot shows the character's strokes.
TEST_F(Shell, TypedCharacterIsDrawnFromTheFirstFrameShowingIt) {
    const int key = wintest::WindowDriver::key_for(U'龘');
    ASSERT_NE(key, 0) << "no free key on the test server's keyboard";
    // What the test reads lives outside the application, which goes with the window.
    struct Seen {
        std::atomic<bool> has_char{false}, want_shot{false}, shot_taken{false};
        bool drawn_with_glyph = false, drawn_without = false;  // by the last drawing
        app::RgbaImage shot;
        Box field, mark;
        std::atomic<int> text_x{0}, advance{0};
    } seen;
    struct Field : app::Application {
        Seen& seen;
        char buf[64] = "";
        int frame = 0;
        explicit Field(Seen& s) : seen(s) {}
        void logic(app::Gui&) override {}
        void ui(app::Gui& gui) override {
            begin_main_window();
            app::need_glyphs(buf);
            if (++frame <= 2) ImGui::SetKeyboardFocusHere();
            if (seen.want_shot) ImGui::ClearActiveID();  // no text cursor in the picture
            ImGui::InputText("##field", buf, sizeof buf);
            seen.field.set_from_item();
            seen.text_x = seen.field.x0 + static_cast<int>(ImGui::GetStyle().FramePadding.x);
            seen.advance = static_cast<int>(ImGui::GetFont()->GetCharAdvance(static_cast<ImWchar>(U'龘')));
            text("?");
            seen.mark.set_from_item();
            ImGui::End();
            bool typed = std::strstr(buf, "龘") != nullptr;
            bool built = app::fonts()->set().body->FindGlyphNoFallback(static_cast<ImWchar>(U'龘')) != nullptr;
            seen.drawn_with_glyph = typed && built;
            seen.drawn_without = typed && !built;
            seen.has_char = typed;
            if (seen.want_shot && !seen.shot_taken && typed)
                gui.request_screenshot([this](const app::RgbaImage& img) {
                    seen.shot = img;
                    seen.shot_taken = true;
                });
        }
    };
    int frames_with_glyph = 0, frames_without = 0;
    wintest::WindowDriver driver;
    driver.on_frame_shown = [&](std::uint64_t) {
        frames_with_glyph += seen.drawn_with_glyph;
        frames_without += seen.drawn_without;
    };
    std::optional<std::uint64_t> typed, shot;
    auto result = driver.run(
        small_window(), [&](app::Gui&) { return std::make_unique<Field>(seen); },
        [&](wintest::WindowDriver& d) {
            auto started = d.quiet();
            if (!started) return;
            d.press_key(key);
            typed = d.quiet(*started, [&] { return seen.has_char.load(); });
            if (!typed) return;
            seen.want_shot = true;
            d.wake();
            shot = d.quiet(*typed, [&] { return seen.shot_taken.load(); });
        });
    EXPECT_EQ(result, std::nullopt);
    ASSERT_TRUE(typed) << "the typed character never reached the field";
    EXPECT_GE(frames_with_glyph, 1);
    EXPECT_EQ(frames_without, 0);
    ASSERT_TRUE(shot);
    // The field's first character cell against a drawn "?" (what a missing glyph would look like
    // at best): the ideograph's strokes leave far more ink.
    int field_ink = ink(seen.shot, seen.text_x, seen.field.y0 + 1, seen.text_x + seen.advance - 1, seen.field.y1 - 1);
    int mark_ink = ink(seen.shot, seen.mark.x0, seen.mark.y0, seen.mark.x1, seen.mark.y1);
    std::printf("ink: typed character %d, \"?\" %d\n", field_ink, mark_ink);
    EXPECT_GT(mark_ink, 5);
    EXPECT_GT(field_ink, 2 * mark_ink);
}

// A frame that drew a character its font lacked is drawn again at once. What it did stands and
// is not done twice: a click handled in it is applied once, the logic pass runs once per frame
// shown, and the frame shown has the new characters.
TEST_F(Shell, FrameDrawnAgainForNewGlyphsAppliesItsClickOnce) {
    struct Seen {
        std::atomic<int> applied{0}, logic_calls{0}, ui_calls{0};
        Box button;
    } seen;
    struct Clicker : app::Application {
        Seen& seen;
        std::vector<int> actions;
        explicit Clicker(Seen& s) : seen(s) {}
        void logic(app::Gui&) override { ++seen.logic_calls; }
        void ui(app::Gui&) override {
            ++seen.ui_calls;
            begin_main_window();
            app::need_glyphs("加入");
            if (ImGui::Button(app::ui_text("加入").c_str(), ImVec2(120, 40))) actions.push_back(1);
            seen.button.set_from_item();
            // Queued actions are applied at the end of the pass, and their outcome drawn at once.
            for (int a : actions) seen.applied += a;
            actions.clear();
            if (seen.applied > 0) text("已加入：鱻靐齉 🧊");
            ImGui::End();
        }
    };
    std::atomic<int> frames_shown_missing{0};
    wintest::WindowDriver driver;
    driver.on_frame_shown = [&](std::uint64_t) {
        const app::FontSet& s = app::fonts()->set();
        frames_shown_missing += wintest::replacement_glyphs_drawn({s.body, s.small, s.heading, s.bold, s.mono}) > 0;
    };
    std::optional<std::uint64_t> clicked;
    std::uint64_t frames = 0;
    auto result = driver.run(
        small_window(), [&](app::Gui&) { return std::make_unique<Clicker>(seen); },
        [&](wintest::WindowDriver& d) {
            auto started = d.settle();
            if (!started) return;
            d.move_pointer((seen.button.x0 + seen.button.x1) / 2, (seen.button.y0 + seen.button.y1) / 2);
            auto hovered = d.settle(*started);
            if (!hovered) return;
            d.left_button(true);
            auto pressed = d.settle(*hovered);
            if (!pressed) return;
            d.left_button(false);
            clicked = d.settle(*pressed, [&] { return seen.applied > 0; });
        });
    frames = driver.frames();
    EXPECT_EQ(result, std::nullopt);
    ASSERT_TRUE(clicked) << "the click was not handled";
    EXPECT_EQ(seen.applied, 1);
    EXPECT_EQ(seen.logic_calls, static_cast<int>(frames));
    EXPECT_GT(seen.ui_calls, static_cast<int>(frames)) << "no frame was drawn again";
    EXPECT_EQ(frames_shown_missing, 0);
}

// The program's first screen, drawn from its records with no glyph set saved: no frame shown
// draws the replacement mark, and the emoji are drawn from colour glyphs.
TEST_F(Shell, FirstScreenShowsEveryCharacter) {
    const app::LaunchOptions options = window_data();
    std::atomic<int> frames_with_mark{0}, colour_quads{0};
    wintest::WindowDriver driver;
    driver.on_frame_shown = [&](std::uint64_t) {
        const app::FontSet& s = app::fonts()->set();
        frames_with_mark += wintest::replacement_glyphs_drawn({s.body, s.small, s.heading, s.bold, s.mono}) > 0;
        int colour = 0;
        for (char32_t e : {U'👁', U'🧊'}) {
            for (ImFont* font : {s.body, s.bold}) {
                const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(app::ui_char(e)));
                if (!g || !g->Colored) continue;
                const ImDrawData* d = ImGui::GetDrawData();
                for (int l = 0; l < d->CmdListsCount; ++l)
                    for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer) colour += v.uv.x == g->U0 && v.uv.y == g->V0;
            }
        }
        colour_quads = colour;
    };
    std::optional<std::uint64_t> settled;
    app::WindowSettings ws = small_window();
    ws.width = 800;
    ws.height = 600;
    auto result = driver.run(
        ws, [&](app::Gui& gui) { return app::make_application(gui, options); },
        // The program's own timers keep a repaint due (the logic pass asks for one within a
        // minute), so the window rests with a timed repaint pending rather than idly.
        [&](wintest::WindowDriver& d) { settled = d.quiet(); });
    EXPECT_EQ(result, std::nullopt);
    ASSERT_TRUE(settled);
    EXPECT_EQ(frames_with_mark, 0);
    EXPECT_GE(colour_quads, 2) << "👁 and 🧊 drawn from colour glyphs";
    EXPECT_TRUE(fs::exists(cache_ / "青嵐-數位資產地址巡檢器" / "glyphs.txt")) << "the first screen's glyphs saved";
}

// A press and its release that reach the window in one batch (a touchpad's tap) on
// "＋ 匯入／新增地址": with no further event the window draws the import window, whole and
// centred, before it goes to rest; the same again after the import window was closed and
// reopened.
TEST_F(Shell, TapInOneBatchIsDrawnWithoutFurtherInput) {
    const app::LaunchOptions options = window_data();
    // What the frames showed, read by the script at the window's rests.
    struct Seen {
        Box import_button, close_button;
        std::atomic<bool> drawn{false}, shown{false};  // the import window, in the frame drawn / last shown
        std::atomic<int> off_centre{0};                // its centre's distance from the screen's, last shown
    } seen;
    struct Recorder : app::Application {
        std::unique_ptr<app::Application> inner;
        Seen& seen;
        Recorder(std::unique_ptr<app::Application> a, Seen& s) : inner(std::move(a)), seen(s) {}
        void logic(app::Gui& gui) override { inner->logic(gui); }
        void ui(app::Gui& gui) override {
            app::ui::ItemLog log;
            app::ui::set_item_log(&log);
            inner->ui(gui);
            app::ui::set_item_log(nullptr);
            auto keep = [&](Box& box, const char* label) {
                for (const app::ui::DrawnItem& item : log.items)
                    if (item.label == label) {
                        box.x0 = static_cast<int>(item.x0), box.y0 = static_cast<int>(item.y0);
                        box.x1 = static_cast<int>(item.x1), box.y1 = static_cast<int>(item.y1);
                    }
            };
            keep(seen.import_button, "＋ 匯入／新增地址");
            keep(seen.close_button, "關閉");
            const ImGuiWindow* w = ImGui::FindWindowByName(app::ui_text("匯入／新增地址").c_str());
            seen.drawn = w && w->Active && !w->Hidden;
            if (seen.drawn) {
                const ImVec2 screen = ImGui::GetIO().DisplaySize;
                seen.off_centre = static_cast<int>(std::lround(std::max(std::abs(w->Pos.x + w->Size.x / 2 - screen.x / 2),
                                                                        std::abs(w->Pos.y + w->Size.y / 2 - screen.y / 2))));
            }
        }
    };
    wintest::WindowDriver driver;
    driver.on_frame_shown = [&](std::uint64_t) { seen.shown = seen.drawn.load(); };
    auto centre = [](const Box& b) { return std::pair((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2); };
    std::optional<std::uint64_t> opened, closed, reopened;
    bool shown_at_open = false, shown_at_reopen = false;
    int off_centre_at_open = -1, off_centre_at_reopen = -1;
    app::WindowSettings ws = small_window();
    ws.width = 900;
    ws.height = 560;
    auto result = driver.run(
        ws,
        [&](app::Gui& gui) { return std::make_unique<Recorder>(app::make_application(gui, options), seen); },
        [&](wintest::WindowDriver& d) {
            // The program's own timers keep a repaint due, so its rests are timed ones.
            auto started = d.quiet();
            if (!started) return;
            auto [bx, by] = centre(seen.import_button);
            d.move_pointer(bx, by);
            auto hovered = d.quiet(*started);
            if (!hovered) return;
            d.tap();
            opened = d.quiet(*hovered);
            if (!opened) return;
            shown_at_open = seen.shown;
            off_centre_at_open = seen.off_centre;
            if (!shown_at_open) return;
            auto [cx, cy] = centre(seen.close_button);
            d.move_pointer(cx, cy);
            auto on_close = d.quiet(*opened);
            if (!on_close) return;
            d.tap();
            closed = d.quiet(*on_close, [&] { return !seen.shown; });
            if (!closed) return;
            d.move_pointer(bx, by);
            auto back = d.quiet(*closed);
            if (!back) return;
            d.tap();
            reopened = d.quiet(*back);
            shown_at_reopen = seen.shown;
            off_centre_at_reopen = seen.off_centre;
        });
    EXPECT_EQ(result, std::nullopt);
    ASSERT_TRUE(opened) << "the window never rested after the tap";
    EXPECT_TRUE(shown_at_open) << "the import window was not drawn before the window rested";
    EXPECT_LE(off_centre_at_open, 1);
    ASSERT_TRUE(closed) << "the tap on 關閉 did not close the import window";
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(shown_at_reopen);
    EXPECT_LE(off_centre_at_reopen, 1) << "the reopened window stands centred";
}

// The first tap in a fresh window acts, while the program's threads wake the window as they do
// at start-up: the pointer moves onto a button, rests a quarter of a second and taps. Twenty
// windows, each tap answered without any event after it (the wake-ups stop once the tap is sent):
// a move or a press the window had read off its connection while asleep would wait unanswered.
TEST_F(Shell, FirstTapInAFreshWindowActs) {
    constexpr int WINDOWS = 20;
    int acted = 0;
    for (int n = 0; n < WINDOWS; ++n) {
        SCOPED_TRACE("window " + std::to_string(n + 1));
        Box button;
        std::atomic<int> clicks{0};
        std::optional<std::uint64_t> answered;
        wintest::WindowDriver driver;
        auto result = driver.run(
            small_window(),
            [&](app::Gui&) {
                auto a = std::make_unique<Scripted>();
                a->on_frame = [&](app::Gui&, int) {
                    if (ImGui::Button("知道了", ImVec2(120, 40))) ++clicks;
                    button.set_from_item();
                };
                return a;
            },
            [&](wintest::WindowDriver& d) {
                const auto started = d.settle();
                if (!started) return;
                std::atomic<bool> busy{true};
                std::thread workers([&] {
                    while (busy) {
                        d.wake();
                        std::this_thread::yield();
                    }
                });
                d.move_pointer((button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2);
                std::this_thread::sleep_for(250ms);  // the user's rest
                d.tap();
                busy = false;
                workers.join();
                answered = d.settle(*started, [&] { return clicks > 0; });
            });
        EXPECT_EQ(result, std::nullopt);
        EXPECT_TRUE(answered) << "the tap was not answered";
        EXPECT_LE(clicks, 1);
        acted += clicks > 0;
    }
    EXPECT_EQ(acted, WINDOWS);
}

// The window's side of the tray: hidden, shown again, and asking for attention.
TEST(ShellTray, HiddenWindowKeepsItsFramesAndComesBack) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display: run under tests/with_xvfb.py";
    std::vector<bool> visible;
    auto result = app::run_window(small_window(), [&](app::Gui&) {
        auto a = std::make_unique<Scripted>();
        a->on_frame = [&](app::Gui& g, int n) {
            visible.push_back(g.window_visible());
            g.request_repaint();
            if (n == 1) g.hide_window();
            if (n == 2) {
                g.request_attention();  // nothing to flash while hidden; must not fail
                g.show_window();
            }
            if (n == 3) g.request_attention();
            if (n == 4) g.close();
        };
        return a;
    });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true, true})) << "a hidden window still runs its frames";
}
