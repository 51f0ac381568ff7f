// The window shell: one GLFW window with an OpenGL 3 context and Dear ImGui, drawing frames only
// when something happened (input, a worker's wake-up, or a repaint that was asked for).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/repaint.h"

struct GLFWwindow;
struct ImGuiContext;

namespace app {

class Fonts;

struct WindowSettings {
    std::string title;
    int width = 0, height = 0;
    int min_width = 0, min_height = 0;
    std::vector<std::uint8_t> icon_rgba;  // icon_size × icon_size, RGBA, rows from the top
    int icon_size = 64;
};

// A captured frame: RGBA, rows from the top, alpha 255.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

using ScreenshotCallback = std::function<void(const RgbaImage&)>;

class Gui;
class Application;
using AppCreator = std::function<std::unique_ptr<Application>(Gui& gui)>;

// What the application sees of the shell: the toolkit's context, this frame's window input, and
// the commands it may give. UI thread only, except the handle from repaint_handle().
class Gui {
public:
    GLFWwindow* window() const { return window_; }
    ImGuiContext* imgui() const { return imgui_; }

    void request_repaint();
    void request_repaint_after(std::chrono::duration<double> delay);
    // This frame changed what the views show after they were drawn (it applied an action): one
    // more frame follows, so the change shows without waiting for the next input. Unlike a
    // repaint, it is bounded: only a few such frames follow one input.
    void request_follow_up() { follow_up_ = true; }
    // A handle that any thread may keep to wake the window for a new frame.
    GuiHandle repaint_handle() const { return handle_; }

    const std::vector<std::string>& dropped_files() const { return dropped_; }
    bool close_requested() const { return close_requested_; }
    void cancel_close() { close_cancelled_ = true; }
    void close() { close_now_ = true; }
    void focus();
    bool focused() const { return focused_; }
    // The tray's side of the window: hidden and shown again (restored when minimised, brought
    // to the front), whether it is shown, and a request for the user's attention (the taskbar
    // button flashes until the window is in front).
    void hide_window();
    void show_window();
    bool window_visible() const;
    void request_attention();
    // The next rendered frame is read back and handed to the callback once.
    void request_screenshot(ScreenshotCallback callback) { screenshot_ = std::move(callback); }

private:
    friend struct ShellLoop;
    friend std::optional<std::string> run_window(const WindowSettings&, const AppCreator&);
    GLFWwindow* window_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    Fonts* fonts_ = nullptr;
    GuiHandle handle_;
    std::optional<std::chrono::steady_clock::time_point> repaint_at_;
    std::vector<std::string> dropped_;
    bool close_requested_ = false, close_cancelled_ = false, close_now_ = false, focused_ = true;
    bool follow_up_ = false;
    ScreenshotCallback screenshot_;
};

// The application object of the window: made once after the window exists, called twice per
// frame (logic, then UI), destroyed when the window closes.
class Application {
public:
    virtual ~Application() = default;
    virtual void logic(Gui& gui) = 0;
    virtual void ui(Gui& gui) = 0;
};

// Observes the frames (benchmarks): called after each frame is shown, with its number from 1.
using FrameObserver = std::function<void(std::uint64_t frame)>;
void set_frame_observer(FrameObserver observer);

// Observes the loop going to sleep until something happens, with the number of frames drawn so
// far; `timed` when a repaint asked for will wake it (a blinking text cursor), false when only
// input or a wake-up can. Tests wait for this instead of for time to pass.
using IdleObserver = std::function<void(std::uint64_t frames, bool timed)>;
void set_idle_observer(IdleObserver observer);

// Opens the window and runs its event loop until it closes. The result is an error text when
// the window could not be opened (no display, no OpenGL 3).
std::optional<std::string> run_window(const WindowSettings& settings, const AppCreator& create);

}  // namespace app
