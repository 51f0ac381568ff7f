#include "app/shell/shell.h"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <variant>

#include "app/draw/click_aim.h"
#include "app/draw/fonts.h"
#include "app/draw/settling.h"
#include "app/draw/toolkit_state.h"
#include "app/draw/ui_text.h"
#include "app/shell/event_wait.h"
#include "app/shell/input_events.h"
#include "app/views/run_texts.h"
#include "app/widgets/fields.h"
#include "platform/key_stamps.h"

namespace app {

namespace {

std::mutex error_mutex;
std::string last_glfw_error;
FrameObserver frame_observer;
IdleObserver idle_observer;

void on_glfw_error(int code, const char* text) {
    std::lock_guard lock(error_mutex);
    last_glfw_error = text ? text : "";
    (void)code;
}

std::string glfw_error() {
    std::lock_guard lock(error_mutex);
    return last_glfw_error;
}

// Text copied out of the toolkit gets its emoji back; pasted text gets them mapped in.
const char* (*toolkit_get_clipboard)(void*) = nullptr;
void (*toolkit_set_clipboard)(void*, const char*) = nullptr;

const char* get_clipboard(void* user) {
    static std::string mapped;
    const char* raw = toolkit_get_clipboard ? toolkit_get_clipboard(user) : nullptr;
    if (!raw) return nullptr;
    mapped = ui_text(raw);
    need_glyphs(raw);
    return mapped.c_str();
}

void set_clipboard(void* user, const char* text) {
    if (!toolkit_set_clipboard) return;
    std::string plain = from_ui_text(text ? text : "");
    toolkit_set_clipboard(user, plain.c_str());
}

}  // namespace

void set_frame_observer(FrameObserver observer) { frame_observer = std::move(observer); }
void set_idle_observer(IdleObserver observer) { idle_observer = std::move(observer); }

void Gui::request_repaint() { repaint_at_ = std::chrono::steady_clock::now(); }

void Gui::request_repaint_after(std::chrono::duration<double> delay) {
    auto at = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay);
    if (!repaint_at_ || at < *repaint_at_) repaint_at_ = at;
}

void Gui::focus() {
    if (window_) glfwFocusWindow(window_);
}

void Gui::hide_window() {
    if (window_) glfwHideWindow(window_);
}

void Gui::show_window() {
    if (!window_) return;
    glfwShowWindow(window_);
    if (glfwGetWindowAttrib(window_, GLFW_ICONIFIED)) glfwRestoreWindow(window_);
    glfwFocusWindow(window_);
}

bool Gui::window_visible() const { return window_ && glfwGetWindowAttrib(window_, GLFW_VISIBLE); }

void Gui::request_attention() {
    if (window_) glfwRequestWindowAttention(window_);
}

// The Linux desktop's usual double-click time (the toolkit's own is shorter): also how long a
// control that came under the resting pointer takes no press.
constexpr float DOUBLE_CLICK_TIME = 0.4f;

// Frames in a row the keyboard's input waits for a field that takes the keyboard back.
constexpr int MAX_KEYBOARD_HOLD = 4;

// The event loop's state; GLFW callbacks reach it through the window's user pointer.
struct ShellLoop {
    Gui gui;
    std::vector<std::string> drops;
    InputQueue input;
    PointerState pointer;
    bool close_pending = false;
    bool had_input = false;
    int keyboard_held = 0;  // frames drawn in a row while a field takes the keyboard back
    std::uint64_t frames = 0;
    EventWait* events = nullptr;  // the loop's sleep, which other threads wake

    static ShellLoop* of(GLFWwindow* w) { return static_cast<ShellLoop*>(glfwGetWindowUserPointer(w)); }

    void wait_for_frame(bool draw_now);
    void update_fonts(Fonts& fonts);
    void rebuild_fonts(Fonts& fonts);
    void take_window_input();
    bool feed_input();
    void show_pointer(bool first_drawing);
    bool draw_frame(Application& application, Fonts& fonts);
    void render_frame(GLFWwindow* window);
    bool closing() const { return gui.close_now_ || (gui.close_requested_ && !gui.close_cancelled_); }

    void install_callbacks(GLFWwindow* w) {
        glfwSetWindowUserPointer(w, this);
        // Window events (close requests, focus, exposure) each wake the loop for one frame; input
        // (dropped files too) starts frames until it and what it caused have settled.
        glfwSetDropCallback(w, [](GLFWwindow* win, int n, const char** paths) {
            ShellLoop* s = of(win);
            for (int i = 0; i < n; ++i) s->drops.emplace_back(paths[i]);
            s->had_input = true;
        });
        glfwSetWindowCloseCallback(w, [](GLFWwindow* win) {
            // The application decides in its next frame whether the close goes ahead.
            glfwSetWindowShouldClose(win, GLFW_FALSE);
            of(win)->close_pending = true;
        });
        glfwSetWindowFocusCallback(w, [](GLFWwindow* win, int focused) { of(win)->gui.focused_ = focused != 0; });
        glfwSetFramebufferSizeCallback(w, [](GLFWwindow* win, int, int) { of(win)->had_input = true; });
    }

    // Keys, typed characters and the pointer's moves, buttons and wheel wait in one queue rather
    // than go to the toolkit as they come (installed after the toolkit's own, which they replace).
    void take_input(GLFWwindow* w) {
        glfwSetKeyCallback(w, [](GLFWwindow* win, int key, int, int action, int mods) {
            // A held key's repeats only bring frames: the toolkit repeats a held key itself.
            of(win)->had_input = true;
            if (action == GLFW_REPEAT || key < 0 || key >= IM_ARRAYSIZE(ImGuiIO::KeysDown)) return;
            of(win)->input.key(key, action == GLFW_PRESS, mods);
        });
        glfwSetCharCallback(w, [](GLFWwindow* win, unsigned int c) {
            of(win)->input.character(c);
            of(win)->had_input = true;
        });
        glfwSetCursorPosCallback(w, [](GLFWwindow* win, double x, double y) {
            of(win)->input.move(static_cast<float>(x), static_cast<float>(y));
            of(win)->had_input = true;
        });
        glfwSetCursorEnterCallback(w, [](GLFWwindow* win, int entered) {
            double x = NO_POINTER, y = NO_POINTER;
            if (entered) glfwGetCursorPos(win, &x, &y);
            of(win)->input.move(static_cast<float>(x), static_cast<float>(y));
            of(win)->had_input = true;
        });
        glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int button, int action, int) {
            of(win)->input.button(button, action == GLFW_PRESS);
            of(win)->had_input = true;
        });
        glfwSetScrollCallback(w, [](GLFWwindow* win, double x, double y) {
            of(win)->input.wheel(static_cast<float>(x), static_cast<float>(y));
            of(win)->had_input = true;
        });
        // A pointer already over the window when it opens is there before it first moves.
        if (glfwGetWindowAttrib(w, GLFW_HOVERED)) {
            double x = 0, y = 0;
            glfwGetCursorPos(w, &x, &y);
            input.move(static_cast<float>(x), static_cast<float>(y));
        }
    }
};

namespace {

// The application id (X11 class) is the title, as on the system the program was made for.
void common_hints(const WindowSettings& s) {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, s.title.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, s.title.c_str());
}

GLFWwindow* open_gl_window(const WindowSettings& s, const char*& glsl) {
    glfwDefaultWindowHints();
    common_hints(s);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glsl = "#version 330 core";
    GLFWwindow* w = glfwCreateWindow(s.width, s.height, s.title.c_str(), nullptr, nullptr);
    if (w) return w;
    glfwDefaultWindowHints();
    common_hints(s);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glsl = "#version 130";
    return glfwCreateWindow(s.width, s.height, s.title.c_str(), nullptr, nullptr);
}

// Reads the frame into one buffer and turns it the right way up in place.
void read_back(GLFWwindow* w, const ScreenshotCallback& cb) {
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(w, &fw, &fh);
    RgbaImage img;
    img.width = std::max(fw, 0);
    img.height = std::max(fh, 0);
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    if (!img.pixels.empty()) {
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    }
    // OpenGL counts rows from the bottom; the picture's rows start at the top.
    const std::size_t row = static_cast<std::size_t>(img.width) * 4;
    std::vector<std::uint8_t> spare(row);
    for (int y = 0; y < img.height / 2; ++y) {
        std::uint8_t* top = &img.pixels[static_cast<std::size_t>(y) * row];
        std::uint8_t* bottom = &img.pixels[static_cast<std::size_t>(img.height - 1 - y) * row];
        std::memcpy(spare.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, spare.data(), row);
    }
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    cb(img);
}

}  // namespace

namespace {

std::string with_reason(std::string text, const std::string& why) {
    return why.empty() ? text : text + "（" + why + "）";
}

// The window with its OpenGL context current, or the ready-to-show reason it could not open.
std::variant<GLFWwindow*, std::string> open_main_window(const WindowSettings& settings, const char*& glsl) {
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) return with_reason("無法開啟視窗：沒有可用的顯示器", glfw_error());
    GLFWwindow* window = open_gl_window(settings, glsl);
    if (!window) {
        std::string why = glfw_error();
        glfwTerminate();
        return with_reason("無法開啟視窗：沒有可用的 OpenGL 3", why);
    }
    glfwSetWindowSizeLimits(window, settings.min_width, settings.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
    if (settings.icon_rgba.size() == static_cast<std::size_t>(settings.icon_size) * settings.icon_size * 4) {
        GLFWimage icon{settings.icon_size, settings.icon_size, const_cast<unsigned char*>(settings.icon_rgba.data())};
        glfwSetWindowIcon(window, 1, &icon);
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    platform::keep_quick_key_strokes();
    return window;
}

void close_main_window(GLFWwindow* window) {
    glfwDestroyWindow(window);
    glfwTerminate();
}

// The toolkit on the window, with the fonts' atlas (already built); null when its renderer
// cannot start.
ImGuiContext* start_toolkit(GLFWwindow* window, const char* glsl, ImFontAtlas* atlas) {
    IMGUI_CHECKVERSION();
    ImGuiContext* ctx = ImGui::CreateContext(atlas);
    aim_clicks(ctx, glfwGetTime);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the shell keeps no state between runs
    io.MouseDoubleClickTime = DOUBLE_CLICK_TIME;
    io.LogFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(window, true);  // chains the callbacks installed before
    if (!ImGui_ImplOpenGL3_Init(glsl)) {
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext(ctx);
        return nullptr;
    }
    toolkit_get_clipboard = io.GetClipboardTextFn;
    toolkit_set_clipboard = io.SetClipboardTextFn;
    io.GetClipboardTextFn = get_clipboard;
    io.SetClipboardTextFn = set_clipboard;
    return ctx;
}

void stop_toolkit(ImGuiContext* ctx) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(ctx);
}

// Workers may outlive the window: once it is gone their wake-ups are dropped, not sent to a
// closed display.
struct WakeGate {
    std::mutex mutex;
    bool open = true;
    EventWait events;
    void close() {
        std::lock_guard lock(mutex);
        open = false;
    }
};

GuiHandle gated_waker(const std::shared_ptr<WakeGate>& gate) {
    return std::make_shared<const RepaintHandle>([gate] {
        std::lock_guard lock(gate->mutex);
        if (gate->open) gate->events.wake();
    });
}

}  // namespace

// Sleeps until something calls for a frame: input, a worker's wake-up or a repaint that is due.
void ShellLoop::wait_for_frame(bool draw_now) {
    had_input = false;
    if (draw_now) {
        glfwPollEvents();
    } else if (gui.repaint_at_) {
        double wait = std::chrono::duration<double>(*gui.repaint_at_ - std::chrono::steady_clock::now()).count();
        if (wait > 0) {
            // The logic pass keeps a timed repaint due, so a rest until then also ends start-up.
            if (gui.fonts_) gui.fonts_->remember_first_screen();
            if (idle_observer) idle_observer(frames, true);
            events->wait(wait);
        } else {
            glfwPollEvents();
        }
    } else {
        // What start-up drew is the first screen: the next start builds its glyphs ahead.
        if (gui.fonts_) gui.fonts_->remember_first_screen();
        if (idle_observer) idle_observer(frames, false);
        events->wait(std::nullopt);
    }
    if (gui.repaint_at_ && *gui.repaint_at_ <= std::chrono::steady_clock::now()) gui.repaint_at_.reset();
}

// Typed characters join the glyph set before the frame that shows them is built.
void ShellLoop::update_fonts(Fonts& fonts) {
    ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < io.InputQueueCharacters.Size; ++i) {
        std::string s;
        base::utf8_append(s, io.InputQueueCharacters[i]);
        fonts.note_text(s);
    }
    if (fonts.dirty()) rebuild_fonts(fonts);
}

void ShellLoop::rebuild_fonts(Fonts& fonts) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    fonts.build(io.Fonts);
    ImGui_ImplOpenGL3_CreateFontsTexture();
    fonts.release_build_memory(io.Fonts);
}

// Runs the two passes. A frame that drew a character its font lacked is thrown away and drawn
// again at once with the glyph built, so no replacement mark is ever shown. What the thrown-away
// frame did stands and is not done twice: the logic pass is not run again, the window input
// (drops, close requests) is not handed over again, and the toolkit has used up its input
// (clicks, releases, typed characters, wheel), so the second drawing shows their outcome
// without repeating them. True when the frame was drawn again.
bool ShellLoop::draw_frame(Application& application, Fonts& fonts) {
    constexpr int MAX_DRAWINGS = 4;  // each one can only add characters; a bound all the same
    for (int drawing = 1;; ++drawing) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        show_pointer(drawing == 1);
        ImGui::NewFrame();
        if (drawing == 1) application.logic(gui);
        application.ui(gui);
        if (!fonts.dirty() || closing() || drawing == MAX_DRAWINGS) return drawing > 1;
        ImGui::EndFrame();
        rebuild_fonts(fonts);
        gui.dropped_.clear();
        gui.close_requested_ = false;
        gui.close_cancelled_ = false;
    }
}

// This frame's window input, handed over to the application.
void ShellLoop::take_window_input() {
    gui.dropped_ = std::move(drops);
    drops.clear();
    gui.close_requested_ = close_pending;
    close_pending = false;
    gui.close_cancelled_ = false;
}

// This frame's share of the waiting input: keys and characters handed to the toolkit as its
// window backend would hand them, the pointer's events kept for show_pointer; true when there
// was any.
bool ShellLoop::feed_input() {
    pointer.wheel = pointer.wheel_h = 0;
    if (!input.waiting()) return false;
    ImGuiIO& io = ImGui::GetIO();
    // A field that asked for the keyboard back in the frame before (a refused value) has it only
    // a frame or two later: the keys typed meanwhile wait for it rather than reach no field. A
    // few frames at most, should it never come.
    const bool hold = ui::keyboard_on_its_way() && keyboard_held < MAX_KEYBOARD_HOLD;
    keyboard_held = hold ? keyboard_held + 1 : 0;
    input.feed_frame([&io, this](const InputEvent& e) {
        if (e.kind == InputKind::Character) {
            io.AddInputCharacter(static_cast<unsigned int>(e.character));
            return;
        }
        if (e.kind != InputKind::Key) {
            apply_pointer_event(pointer, e);
            return;
        }
        io.KeysDown[e.code] = e.down;
        if (is_modifier(e.code)) {
            io.KeyCtrl = io.KeysDown[GLFW_KEY_LEFT_CONTROL] || io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
            io.KeyShift = io.KeysDown[GLFW_KEY_LEFT_SHIFT] || io.KeysDown[GLFW_KEY_RIGHT_SHIFT];
            io.KeyAlt = io.KeysDown[GLFW_KEY_LEFT_ALT] || io.KeysDown[GLFW_KEY_RIGHT_ALT];
            io.KeySuper = io.KeysDown[GLFW_KEY_LEFT_SUPER] || io.KeysDown[GLFW_KEY_RIGHT_SUPER];
            return;
        }
        // Any other key is read with the modifiers its own event says were held, also one held
        // down before the window had the keyboard.
        io.KeyCtrl = (e.mods & GLFW_MOD_CONTROL) != 0;
        io.KeyShift = (e.mods & GLFW_MOD_SHIFT) != 0;
        io.KeyAlt = (e.mods & GLFW_MOD_ALT) != 0;
        io.KeySuper = (e.mods & GLFW_MOD_SUPER) != 0;
    }, !hold);
    return true;
}

// The pointer as the queue has shown it so far, over what the window backend read for this frame
// (the pointer where it is now, buttons pressed since: input the queue has not reached). A frame
// drawn again for new glyphs has had its wheel turn already.
void ShellLoop::show_pointer(bool first_drawing) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(pointer.x, pointer.y);
    for (int i = 0; i < IM_ARRAYSIZE(pointer.down); ++i) io.MouseDown[i] = pointer.down[i];
    io.MouseWheel = first_drawing ? pointer.wheel : 0;
    io.MouseWheelH = first_drawing ? pointer.wheel_h : 0;
}

void ShellLoop::render_frame(GLFWwindow* window) {
    ImGui::Render();
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window, &fw, &fh);
    glViewport(0, 0, fw, fh);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (gui.screenshot_) {
        ScreenshotCallback cb = std::move(gui.screenshot_);
        gui.screenshot_ = nullptr;
        read_back(window, cb);
    }
    glfwSwapBuffers(window);
}

namespace {

// Frames drawn in a row only because the one before had not settled, at most. Settling takes a
// few: a press and its release that arrive together take a frame each, the click's action
// applies at the end of the second, and what it changed is measured in the third (a window or a
// menu drawn unseen, a panel's new height) and placed by that measure in the fourth. The bound
// only keeps a layout that never settles from drawing for ever.
constexpr int SETTLE_FRAMES = 24;

}  // namespace

std::optional<std::string> run_window(const WindowSettings& settings, const AppCreator& create) {
    // The fonts are found and their atlas built on a thread of their own while the window and
    // its OpenGL context open.
    Fonts fonts;
    ImFontAtlas atlas;
    fonts.build_ahead(texts_a_run_can_show());
    fonts.start_building(&atlas);
    const char* glsl = nullptr;
    auto opened = open_main_window(settings, glsl);
    fonts.wait();
    if (auto* error = std::get_if<std::string>(&opened)) return *error;
    GLFWwindow* window = std::get<GLFWwindow*>(opened);

    auto loop = std::make_unique<ShellLoop>();
    loop->install_callbacks(window);
    ImGuiContext* ctx = start_toolkit(window, glsl, &atlas);
    if (!ctx || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        if (ctx) stop_toolkit(ctx);
        close_main_window(window);
        return std::string("無法開啟視窗：OpenGL 著色器無法建立");
    }
    fonts.release_build_memory(&atlas);
    loop->take_input(window);

    set_fonts(&fonts);
    Gui& gui = loop->gui;
    gui.window_ = window;
    gui.imgui_ = ctx;
    gui.fonts_ = &fonts;
    auto gate = std::make_shared<WakeGate>();
    gui.handle_ = gated_waker(gate);
    loop->events = &gate->events;

    std::unique_ptr<Application> application = create(gui);

    bool draw_now = true;
    int settle_run = 0;  // frames drawn in a row only to settle
    settling::Layout last_layout;
    for (;;) {
        const bool woken = !draw_now;
        loop->wait_for_frame(draw_now);
        const bool keys_fed = loop->feed_input();
        bool after_input = loop->had_input || keys_fed;
        settle_run = woken || after_input ? 0 : settle_run + 1;
        loop->update_fonts(fonts);
        loop->take_window_input();
        bool drawn_again = loop->draw_frame(*application, fonts);
        settling::Layout layout = settling::frame_layout();
        const bool moved = layout != last_layout;
        last_layout = std::move(layout);
        loop->render_frame(window);
        ++loop->frames;
        if (frame_observer) frame_observer(loop->frames);

        if (loop->closing()) break;
        // The first frame and each one drawn again for new glyphs are followed by one more, where
        // the toolkit's new windows and sizes measured with the new glyphs settle. Input, and
        // what it caused (a click handled, an action applied, a window measured, a panel or a
        // list that changed size), bring frames until a frame leaves the layout as it found it.
        // A blinking text cursor (when it changes) and the application's own requests ask for
        // theirs.
        const bool asked = std::exchange(gui.follow_up_, false);
        const bool unsettled = after_input || asked || settling::take_another_frame_request() || moved ||
                               toolkit_unsettled();
        // Input still waiting is input the toolkit has not seen: its frame comes at once.
        draw_now = loop->frames == 1 || drawn_again || fonts.dirty() || loop->input.waiting() ||
                   (unsettled && settle_run < SETTLE_FRAMES);
        if (auto blink = next_cursor_blink()) gui.request_repaint_after(*blink);
        if (auto later = settling::take_frame_after_request()) gui.request_repaint_after(std::chrono::duration<double>(*later));
    }

    fonts.save_glyph_set();
    gate->close();
    application.reset();
    set_fonts(nullptr);
    stop_toolkit(ctx);
    close_main_window(window);
    return std::nullopt;
}

}  // namespace app
