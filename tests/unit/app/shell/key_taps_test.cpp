// Every key lands: the desktop's inline editors (a group's name, an address's note) opened with
// ✏ and typed into after a pause with the pointer still, and keys pressed and released between
// two frames (in one batch of events, as a quick tap on a busy window arrives) in the import box
// and in the phone's editor. The program's window under Xvfb, driven by real X events. Needs a
// display: tests/key_taps.cmake runs these under one. They wait for the window's own rests, never
// for time to pass (tests/support/window_driver.h); the one pause is the user's.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/state/frame_logic.h"
#include "app/state/phone_prompt.h"
#include "app/widgets/item_log.h"
#include "support/draw_picture.h"
#include "support/window_driver.h"
#include "support/window_test.h"

namespace fs = std::filesystem;
using app::ui::DrawnItem;
using wintest::WindowDriver;

namespace {

// What the script reads of the window, copied after each frame (the application goes with the
// window, and the script runs on a thread of its own).
struct Seen {
    mutable std::mutex mutex;
    std::vector<DrawnItem> items;
    std::string import_text;
    std::vector<store::AddressEntry> addresses;
    std::vector<store::Group> groups;
    std::optional<app::PhonePrompt> prompt;
    bool editing = false;  // a group's name or a note is being edited
    // The text field that has the keyboard: its length and selection, in characters.
    bool field_active = false;
    int text_length = 0, select_from = 0, select_to = 0;
    ImVec2 pointer;
    std::atomic<bool> pictures{false};
    app::RgbaImage picture;  // of the last frame shown, while pictures are taken

    template <class Fn>
    auto read(Fn fn) const {
        std::lock_guard lock(mutex);
        return fn();
    }
    // The `nth` item drawn with this label or id.
    std::optional<DrawnItem> item(std::string_view text, int nth = 0) const {
        std::lock_guard lock(mutex);
        for (const DrawnItem& i : items)
            if ((i.label == text || i.id == text) && nth-- == 0) return i;
        return std::nullopt;
    }
};

class Recorder : public app::Application {
public:
    Recorder(app::Gui& gui, const app::LaunchOptions& options, Seen& seen, const std::function<void(app::App&)>& setup)
        : app_(app::new_app(gui, options)), seen_(seen) {
        if (setup) setup(*app_);
    }
    ~Recorder() override { app::drop_app(std::move(app_)); }
    void logic(app::Gui& gui) override { app::frame_logic(*app_, gui); }
    void ui(app::Gui& gui) override {
        app::ui::ItemLog log;
        app::ui::set_item_log(&log);
        app::frame_ui(*app_, gui);
        app::ui::set_item_log(nullptr);
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        std::lock_guard lock(seen_.mutex);
        seen_.items = std::move(log.items);
        seen_.import_text = app_->import_box.import_text;
        seen_.addresses = app_->records.addresses;
        seen_.groups = app_->records.groups;
        seen_.prompt = app_->view.phone_prompt;
        seen_.editing = app_->view.group_rename.has_value() || app_->view.label_edit.has_value();
        const ImGuiInputTextState& field = g.InputTextState;
        seen_.field_active = g.ActiveId != 0 && g.ActiveId == field.ID;
        seen_.text_length = field.CurLenW;
        seen_.select_from = std::min(field.Stb.select_start, field.Stb.select_end);
        seen_.select_to = std::max(field.Stb.select_start, field.Stb.select_end);
        seen_.pointer = g.IO.MousePos;
        if (seen_.pictures)
            gui.request_screenshot([&seen = seen_](const app::RgbaImage& picture) {
                std::lock_guard lock(seen.mutex);
                seen.picture = picture;
            });
    }

private:
    std::unique_ptr<app::App> app_;
    Seen& seen_;
};

struct Size {
    int width, height;
    bool phone;
    std::string name() const {
        return std::string(phone ? "phone" : "desktop") + "_" + std::to_string(width) + "x" + std::to_string(height);
    }
};

const std::vector<store::Group> GROUPS = {{"我的錢包", 1000000, false}, {"觀察名單", 500000, true}};
const std::vector<store::AddressEntry> ADDRESSES = {
    {"主錢包", "0xfb6916095ca1df60bb79ce92ce3ea74c37c5d359", "我的錢包", false},
    {"", "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", "我的錢包", false},
};

class KeyTaps : public wintest::WindowTest {
protected:
    // Opens the program's window at `size` on an empty data folder with `setup` applied to its
    // state, and runs the script.
    void run(const Size& size, const std::function<void(app::App&)>& setup,
             const std::function<void(WindowDriver&)>& script) {
        app::set_active_layout(size.phone ? app::Layout::Phone : app::Layout::Desktop);
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        app::LaunchOptions options;
        options.data_dir = dir_ / "data";
        options.no_query = true;
        app::WindowSettings ws;
        ws.title = "key taps test";
        ws.width = size.width;
        ws.height = size.height;
        ws.min_width = ws.min_height = 100;
        at_.reset();
        WindowDriver driver;
        auto result = driver.run(
            ws, [&](app::Gui& gui) { return std::make_unique<Recorder>(gui, options, seen_, setup); }, script);
        EXPECT_EQ(result, std::nullopt);
    }

    // Moves the pointer to the item's centre, lets the window see it, and taps there (a press and
    // its release in one batch); then waits for the window's rest with `until` holding.
    bool tap(WindowDriver& d, const DrawnItem& item, const std::function<bool()>& until = {}) {
        pointer_ = {static_cast<int>((item.x0 + item.x1) / 2), static_cast<int>((item.y0 + item.y1) / 2)};
        d.move_pointer(pointer_.first, pointer_.second);
        if (!(at_ = d.quiet(at_.value_or(0)))) return false;
        d.tap();
        return static_cast<bool>(at_ = d.quiet(*at_, until));
    }

    // Sends the events in one batch, then nudges the pointer by a point and waits until the
    // window rests having seen the nudge: X hands a client its events in order, so everything
    // sent before has been handled by then.
    bool send(WindowDriver& d, const std::vector<std::pair<int, bool>>& events) {
        d.keys(events);
        pointer_.first += nudge_;
        nudge_ = -nudge_;
        d.move_pointer(pointer_.first, pointer_.second);
        const ImVec2 target(static_cast<float>(pointer_.first), static_cast<float>(pointer_.second));
        return static_cast<bool>(at_ = d.quiet(at_.value_or(0), [&] {
            return seen_.read([&] { return seen_.pointer.x == target.x && seen_.pointer.y == target.y; });
        }));
    }

    // A press and a release of each key, in order.
    static std::vector<std::pair<int, bool>> taps(std::string_view text) {
        std::vector<std::pair<int, bool>> out;
        for (char c : text) {
            const int key = WindowDriver::key_of(static_cast<KeySym>(c));
            out.insert(out.end(), {{key, true}, {key, false}});
        }
        return out;
    }
    static int key(KeySym sym) { return WindowDriver::key_of(sym); }

    // With AMBERVANE_VIEW_PICTURES set, the last frame shown is left there for a person to look
    // at, as `name`.
    void keep(const std::string& name) {
        const auto folder = viewtest::picture_folder();
        if (!folder) return;
        std::lock_guard lock(seen_.mutex);
        fs::create_directories(*folder);
        viewtest::write_picture_png({seen_.picture.width, seen_.picture.height, seen_.picture.pixels},
                                    *folder / (name + ".png"));
    }

    Seen seen_;
    std::optional<std::uint64_t> at_;  // the window's last rest
    std::pair<int, int> pointer_{10, 10};
    int nudge_ = 1;
};

// What one ✏ editor showed when the window rested after the tap, and what it saved.
struct EditorTry {
    bool active = false, all_selected = false;
    std::string saved;
};

}  // namespace

// ✏ on a group's header and on an address card, the pointer left still, a pause of a second,
// then typing and Enter: the editor has the keyboard with its whole text selected before any key
// comes, and saves exactly what was typed, three times in a row, at the default and the smallest
// desktop size.
TEST_F(KeyTaps, InlineEditorsTakeEveryKeyAfterAPause) {
    struct Editor {
        const char* what;
        int pencil;  // which ✏ of the window: the group header's comes before the cards'
        const char* field;
        std::function<std::string(const Seen&)> saved;
    };
    const std::vector<Editor> editors = {
        {"group_name", 0, "##group_name", [](const Seen& s) { return s.groups[0].name; }},
        {"note", 1, "##label", [](const Seen& s) { return s.addresses[0].label; }},
    };
    for (const Size size : {Size{1240, 860, false}, Size{900, 560, false}}) {
        for (const Editor& editor : editors) {
            SCOPED_TRACE(size.name() + " " + editor.what);
            std::vector<EditorTry> tries;
            auto setup = [](app::App& a) {
                a.records.groups = GROUPS;
                a.records.addresses = ADDRESSES;
            };
            run(size, setup, [&](WindowDriver& d) {
                seen_.pictures = viewtest::picture_folder().has_value();
                if (!(at_ = d.quiet(0, [&] { return seen_.item("✏", editor.pencil).has_value(); }))) return;
                for (const std::string typed : {"xy1", "xy2", "xy3"}) {
                    const std::optional<DrawnItem> pencil = seen_.item("✏", editor.pencil);
                    if (!pencil || !tap(d, *pencil, [&] { return seen_.item(editor.field).has_value(); })) return;
                    EditorTry t;
                    seen_.read([&] {
                        t.active = seen_.field_active;
                        t.all_selected = seen_.select_from == 0 && seen_.select_to == seen_.text_length;
                        return 0;
                    });
                    if (tries.empty()) keep("inline_editor_" + std::string(editor.what) + "_" + size.name());
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    // The characters in one batch (the toolkit queues them); Enter held until it is seen.
                    if (!send(d, taps(typed)) || !send(d, {{key(XK_Return), true}}) || !send(d, {{key(XK_Return), false}}))
                        return;
                    t.saved = seen_.read([&] { return seen_.editing ? std::string("(still editing)") : editor.saved(seen_); });
                    tries.push_back(t);
                    if (t.saved != typed) return;
                }
            });
            ASSERT_FALSE(tries.empty()) << "the editor never opened";
            for (std::size_t i = 0; i < tries.size(); ++i) {
                SCOPED_TRACE("try " + std::to_string(i + 1));
                EXPECT_TRUE(tries[i].active) << "the window rested before the field took the keyboard";
                EXPECT_TRUE(tries[i].all_selected) << "the field did not open with its text selected";
                EXPECT_EQ(tries[i].saved, "xy" + std::to_string(i + 1));
            }
            EXPECT_EQ(tries.size(), 3u);
        }
    }
}

// Keys pressed and released between two frames, each batch as one burst of events: characters
// and a Backspace in order ("ab", Backspace, "c"), Ctrl+Home and Shift+End with the character
// typed after them, Home and Delete. In the import box of both layouts, and in the phone's
// editor, which Enter then commits.
TEST_F(KeyTaps, KeysPressedBetweenTwoFramesAllLand) {
    using Events = std::vector<std::pair<int, bool>>;
    auto chord = [](KeySym modifier, KeySym k, std::string_view then) {
        Events e = {{key(modifier), true}, {key(k), true}, {key(k), false}, {key(modifier), false}};
        for (const auto& t : taps(then)) e.push_back(t);
        return e;
    };
    auto tap_key = [](KeySym k) { return Events{{key(k), true}, {key(k), false}}; };
    Events typed = taps("ab");
    for (const auto& e : tap_key(XK_BackSpace)) typed.push_back(e);
    for (const auto& e : taps("c")) typed.push_back(e);
    struct Step {
        Events events;
        std::string expected;
    };
    // From an empty box with the caret in it.
    const std::vector<Step> box_steps = {
        {typed, "ac"},
        {chord(XK_Control_L, XK_Home, "z"), "zac"},
        {chord(XK_Shift_L, XK_End, "q"), "zq"},
        {tap_key(XK_Home), "zq"},
        {tap_key(XK_Delete), "q"},
    };
    for (const Size size : {Size{1240, 860, false}, Size{360, 740, true}}) {
        SCOPED_TRACE("import box " + size.name());
        std::vector<std::string> texts;
        run(size, [](app::App& a) { a.import_box.import_open = true; }, [&](WindowDriver& d) {
            if (!(at_ = d.quiet(0, [&] { return seen_.item("##import_box").has_value(); }))) return;
            if (!tap(d, *seen_.item("##import_box"), [&] { return seen_.read([&] { return seen_.field_active; }); }))
                return;
            for (const Step& step : box_steps) {
                if (!send(d, step.events)) return;
                texts.push_back(seen_.read([&] { return seen_.import_text; }));
            }
        });
        std::vector<std::string> expected;
        for (const Step& step : box_steps) expected.push_back(step.expected);
        EXPECT_EQ(texts, expected);
    }

    // The phone's editor on a group's name: End, Backspace, then the same keys as in the box.
    const std::vector<Step> prompt_steps = {
        {tap_key(XK_End), "我的錢包"},
        {tap_key(XK_BackSpace), "我的錢"},
        {typed, "我的錢ac"},
        {chord(XK_Control_L, XK_Home, "z"), "z我的錢ac"},
        {chord(XK_Shift_L, XK_End, "q"), "zq"},
    };
    std::vector<std::string> texts;
    std::string saved;
    auto setup = [](app::App& a) {
        a.import_box.import_open = false;
        a.records.groups = GROUPS;
        a.view.phone_prompt = app::group_name_prompt("我的錢包");
    };
    run(Size{360, 740, true}, setup, [&](WindowDriver& d) {
        if (!(at_ = d.quiet(0, [&] { return seen_.read([&] { return seen_.field_active; }); }))) return;
        const std::optional<DrawnItem> field = seen_.item("##prompt_text");
        if (!field) return;
        pointer_ = {static_cast<int>((field->x0 + field->x1) / 2), static_cast<int>((field->y0 + field->y1) / 2)};
        for (const Step& step : prompt_steps) {
            if (!send(d, step.events)) return;
            texts.push_back(seen_.read([&] { return seen_.prompt ? seen_.prompt->text : std::string("(closed)"); }));
        }
        if (!send(d, tap_key(XK_Return))) return;
        saved = seen_.read([&] { return seen_.prompt ? std::string("(still open)") : seen_.groups[0].name; });
    });
    std::vector<std::string> expected;
    for (const Step& step : prompt_steps) expected.push_back(step.expected);
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(saved, "zq");
}
