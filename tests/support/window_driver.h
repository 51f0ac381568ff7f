// Driving a real window (GLFW under a private Xvfb, see tests/window_shot.cmake) from a test.
//
// The pattern every window test follows: a test decides from what the window did, never from
// how long it took. The window's loop tells when it goes to sleep with nothing due (no input
// to answer, no repaint asked for); a test that wants the window "settled" waits for that
// moment, and for the state it expects, instead of sleeping a while and hoping the machine was
// fast enough. On a busy machine start-up alone (the glyph atlas, the toolkit's first frames)
// can take longer than any sleep a test would pick, and late X events (exposure, focus) bring
// legitimate frames at any time, so:
//   - wait with `settle(after, until)`: returns once the loop is idle, has drawn more than
//     `after` frames, and `until()` holds; it returns the frame count at that moment. While a
//     text field is active its cursor blinks and the loop never idles: wait with `quiet`, which
//     also takes a sleep that a repaint asked for will end;
//   - compare frame counts between two idle moments, never over a stretch of time: an idle
//     loop draws nothing until something wakes it, and a loop that keeps drawing with nothing to
//     do never becomes idle, which fails the test;
//   - the waits' deadline only guards against a hang (a window that never settles fails the
//     test instead of stalling CTest); it is never the thing a test checks.
// The script runs on a thread of its own while the window runs on the test's thread; when the
// script returns, the window is closed. State the script reads from the window's frames must be
// atomic (or otherwise synchronised), and what the test checks at the end must live outside the
// application object, which goes with the window.
#pragma once

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <imgui.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/shell.h"

namespace wintest {

// Long enough for any machine that works at all; reaching it is a failure, not a measurement.
inline constexpr std::chrono::seconds HANG_GUARD{60};

class WindowDriver {
public:
    WindowDriver() {
        app::set_frame_observer([this](std::uint64_t n) {
            if (on_frame_shown) on_frame_shown(n);
            std::lock_guard lock(mutex_);
            frames_ = n;
            changed_.notify_all();
        });
        app::set_idle_observer([this](std::uint64_t n, bool timed) {
            std::lock_guard lock(mutex_);
            (timed ? quiet_ : idle_) = Rest{n, ++rests_};
            changed_.notify_all();
        });
    }
    ~WindowDriver() {
        app::set_frame_observer(nullptr);
        app::set_idle_observer(nullptr);
    }
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // Called on the window's thread after each frame shown, while its draw data is still there
    // (ImGui::GetDrawData()). Set it before run().
    std::function<void(std::uint64_t frame)> on_frame_shown;

    std::uint64_t frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }

    // Waits until the loop is idle (asleep with nothing due) after more than `after` frames and
    // `until()` holds (checked at each idle moment, so it reads state the frames before it left
    // behind). Returns the frames drawn then; none on a hang or when the window closed first.
    std::optional<std::uint64_t> settle(std::uint64_t after = 0, const std::function<bool()>& until = {}) {
        return wait_rest(after, until, false);
    }

    // The same, also counting a sleep that a repaint asked for will end: while a text field is
    // active its cursor blinks, so the window never becomes idle.
    std::optional<std::uint64_t> quiet(std::uint64_t after = 0, const std::function<bool()>& until = {}) {
        return wait_rest(after, until, true);
    }

    // Wakes the window as a worker does.
    void wake() const {
        if (handle_) handle_->request_repaint();
    }

    // Asks the window to close as the window manager's close button does.
    void send_close() const {
        with_display([&](Display* dpy) {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = x_window_;
            ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent(dpy, x_window_, False, NoEventMask, &ev);
        });
    }

    // Moves the pointer to a point of the window (the server then reports the motion).
    void move_pointer(int x, int y) const {
        with_display([&](Display* dpy) { XWarpPointer(dpy, None, x_window_, 0, 0, 0, 0, x, y); });
    }

    // Presses or releases the left mouse button where the pointer is.
    void left_button(bool down) const {
        with_display([&](Display* dpy) { send_button(dpy, down); });
    }

    // Presses and releases the left mouse button where the pointer is, both sent at once, so
    // they reach the window in one batch of events (as a touchpad's tap does).
    void tap() const {
        with_display([&](Display* dpy) {
            for (bool down : {true, false}) send_button(dpy, down);
        });
    }

    // Turns the mouse wheel by `notches` where the pointer is (positive: down, towards the end
    // of a list), all in one batch of events.
    void wheel(int notches) const {
        with_display([&](Display* dpy) {
            for (int i = 0; i < std::abs(notches); ++i)
                for (bool down : {true, false}) send_button(dpy, down, notches > 0 ? Button5 : Button4);
        });
    }

    // Presses and releases a key (see key_for), both sent at once, as a quick tap on a busy
    // window arrives.
    void press_key(int keycode) const { keys({{keycode, true}, {keycode, false}}); }
    void key(int keycode, bool down) const { keys({{keycode, down}}); }
    // Presses (true) and releases (false) keys in this order, all in one batch of events: a
    // chord such as Ctrl+Home pressed and let go between two frames. The events carry the
    // modifiers held at the time, as the keyboard's would. With `one_moment`, they also carry
    // one time stamp, a millisecond after the last such batch's, as the keys of a scanner or an
    // auto-typer come within one millisecond (else none, as a synthetic event's).
    void keys(const std::vector<std::pair<int, bool>>& events, bool one_moment = false) const {
        static std::atomic<Time> moment{1000};
        const Time at = one_moment ? ++moment : CurrentTime;
        with_display([&](Display* dpy) {
            unsigned held = 0;
            for (const auto& [keycode, down] : events) {
                send_key(dpy, keycode, down, held, at);
                const KeySym sym = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(keycode), 0, 0);
                const unsigned mask = sym == XK_Shift_L || sym == XK_Shift_R         ? ShiftMask
                                      : sym == XK_Control_L || sym == XK_Control_R ? ControlMask
                                                                                   : 0;
                held = down ? held | mask : held & ~mask;
            }
        });
    }

    // A key of the X server's keyboard that types `c`: a key with no symbols is given it. Call
    // it before run(), so the window reads the keyboard's layout with that key on it. 0 when no
    // key is free.
    static int key_for(char32_t c) {
        int found = 0;
        with_display([&](Display* dpy) {
            int first = 0, last = 0, per = 0;
            XDisplayKeycodes(dpy, &first, &last);
            KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(first), last - first + 1, &per);
            if (!map) return;
            for (int k = last; k >= first && !found; --k) {
                bool empty = true;
                for (int i = 0; i < per; ++i) empty = empty && map[(k - first) * per + i] == NoSymbol;
                if (empty) found = k;
            }
            XFree(map);
            if (!found) return;
            KeySym sym = c < 0x100 ? static_cast<KeySym>(c) : static_cast<KeySym>(0x01000000 | c);
            KeySym syms[2] = {sym, sym};
            XChangeKeyboardMapping(dpy, found, 2, syms, 1);
        });
        return found;
    }

    // The key of the X server's keyboard that types `sym` (XK_Return, XK_Escape, ...); 0 when
    // none has it.
    static int key_of(KeySym sym) {
        int found = 0;
        with_display([&](Display* dpy) { found = XKeysymToKeycode(dpy, sym); });
        return found;
    }

    ::Window x_window() const { return x_window_; }

    // Opens the window with the application `create` makes, runs `script` beside it and closes
    // the window when the script is done (unless the script closed it already). Returns
    // run_window's result.
    std::optional<std::string> run(const app::WindowSettings& settings, const app::AppCreator& create,
                                   const std::function<void(WindowDriver&)>& script) {
        auto stop = std::make_shared<std::atomic<bool>>(false);
        std::thread runner;
        auto result = app::run_window(settings, [&](app::Gui& gui) {
            handle_ = gui.repaint_handle();
            x_window_ = glfwGetX11Window(gui.window());
            auto inner = create(gui);
            runner = std::thread([this, stop, &script] {
                script(*this);
                stop->store(true);
                wake();
            });
            return std::unique_ptr<app::Application>(new Closer(std::move(inner), stop));
        });
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            changed_.notify_all();
        }
        if (runner.joinable()) runner.join();
        return result;
    }

private:
    // Runs `fn` on a connection of its own to the display, as another program would: a round
    // trip on the window's connection from this thread could read the window's events off the
    // socket while the UI thread waits on it.
    template <class Fn>
    static void with_display(Fn&& fn) {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) return;
        fn(dpy);
        XSync(dpy, False);
        XCloseDisplay(dpy);
    }

    void send_key(Display* dpy, int keycode, bool down, unsigned held = 0, Time at = CurrentTime) const {
        XEvent ev{};
        ev.xkey.type = down ? KeyPress : KeyRelease;
        ev.xkey.time = at;
        ev.xkey.window = x_window_;
        ev.xkey.root = DefaultRootWindow(dpy);
        ev.xkey.keycode = static_cast<unsigned>(keycode);
        ev.xkey.state = held;
        ev.xkey.same_screen = True;
        XSendEvent(dpy, x_window_, True, down ? KeyPressMask : KeyReleaseMask, &ev);
    }

    void send_button(Display* dpy, bool down, unsigned button = Button1) const {
        XEvent ev{};
        ev.xbutton.type = down ? ButtonPress : ButtonRelease;
        ev.xbutton.window = x_window_;
        ev.xbutton.root = DefaultRootWindow(dpy);
        ev.xbutton.button = button;
        ev.xbutton.same_screen = True;
        ev.xbutton.state = down ? 0 : Button1Mask << (button - Button1);
        XSendEvent(dpy, x_window_, True, down ? ButtonPressMask : ButtonReleaseMask, &ev);
    }

    // Closes the window once the script has finished.
    struct Closer : app::Application {
        std::unique_ptr<app::Application> inner;
        std::shared_ptr<std::atomic<bool>> stop;
        Closer(std::unique_ptr<app::Application> a, std::shared_ptr<std::atomic<bool>> s)
            : inner(std::move(a)), stop(std::move(s)) {}
        void logic(app::Gui& gui) override { inner->logic(gui); }
        void ui(app::Gui& gui) override {
            inner->ui(gui);
            if (stop->load()) gui.close();
        }
    };

    // A moment the loop went to sleep: after how many frames, and its number among such moments.
    struct Rest {
        std::uint64_t frames = 0, count = 0;
    };

    std::optional<std::uint64_t> wait_rest(std::uint64_t after, const std::function<bool()>& until, bool timed_too) {
        std::unique_lock lock(mutex_);
        std::uint64_t seen = 0;  // the last moment already checked
        const auto deadline = std::chrono::steady_clock::now() + HANG_GUARD;
        for (;;) {
            Rest last = idle_;
            if (timed_too && quiet_.count > last.count) last = quiet_;
            if (last.count > seen) {
                seen = last.count;
                if (last.frames > after && (!until || until())) return last.frames;
            }
            if (closed_) return std::nullopt;
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t frames_ = 0;
    Rest idle_, quiet_;
    std::uint64_t rests_ = 0;
    bool closed_ = false;
    app::GuiHandle handle_;
    ::Window x_window_ = 0;
};

// Where a script put the pointer, and a mark that the window has handled all it was sent: a move
// by a point (one way, then back, well within a double-click's reach), which the window shows
// only after every event sent before it, as X hands a client its events in order and the window
// takes its input in that order.
class ScriptPointer {
public:
    void move(WindowDriver& d, int x, int y) {
        place(x, y);
        d.move_pointer(x, y);
    }
    // Where the pointer is, without moving it (it is there already).
    void place(int x, int y) {
        x_ = x;
        y_ = y;
    }
    void nudge(WindowDriver& d) { move(d, x_ + std::exchange(step_, -step_), y_); }
    // Waits until the window rests, after more than `after` frames, with the pointer where the
    // script put it as `shown()` reads it from the last frame; the frames drawn then, none on a
    // hang.
    std::optional<std::uint64_t> seen(WindowDriver& d, std::uint64_t after, const std::function<ImVec2()>& shown) const {
        const ImVec2 target(static_cast<float>(x_), static_cast<float>(y_));
        return d.quiet(after, [&] {
            const ImVec2 p = shown();
            return p.x == target.x && p.y == target.y;
        });
    }

private:
    int x_ = 10, y_ = 10, step_ = 1;
};

// Glyphs drawn as the font's replacement mark in the current draw data (call it from
// on_frame_shown): a text drawn with a character its font lacks. Every text quad carries its
// glyph's texture corners, so a quad of the replacement glyph is found by them.
inline int replacement_glyphs_drawn(const std::vector<ImFont*>& fonts) {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return 0;
    int n = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawVert& v : list->VtxBuffer)
            for (ImFont* f : fonts)
                if (f && f->FallbackGlyph && v.uv.x == f->FallbackGlyph->U0 && v.uv.y == f->FallbackGlyph->V0) ++n;
    }
    return n;
}

}  // namespace wintest
