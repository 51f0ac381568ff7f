// Typing lands where the user taps: the program's window under Xvfb, driven by real X events (a
// tap is a press and a release in one batch, keys are pressed one by one), in the phone and the
// desktop layout: a tap at a line's end in the import box and typing there; a selection left
// behind that a later tap and typing must not replace; the phone's editor keeping the keyboard
// after it refused a value; a whole-number editor refusing a decimal point. Needs a display:
// tests/typing.cmake runs these under one. They wait for the window's own rests, never for time
// to pass (tests/support/window_driver.h).
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/state/phone_prompt.h"
#include "app/views/import_window.h"
#include "app/widgets/item_log.h"
#include "base/utf8.h"
#include "store/addresses.h"
#include "support/recorder.h"
#include "support/window_driver.h"
#include "support/window_test.h"

namespace fs = std::filesystem;
using wintest::WindowDriver;

namespace {

using Rect = std::array<float, 4>;  // x0, y0, x1, y1

// What the script reads of the window, copied after each frame (the application goes with the
// window, and the script runs on a thread of its own).
struct Seen {
    mutable std::mutex mutex;
    std::map<std::string, Rect> items;  // by label and by id
    std::vector<std::pair<std::string, Rect>> shown;  // labels of the items in view, in drawing order
    std::string import_text;
    std::vector<store::AddressEntry> addresses;
    std::vector<store::Group> groups;
    std::optional<app::PhonePrompt> prompt;
    store::Settings settings;
    std::string status;
    std::optional<std::string> typing;  // the text of the field that has the keyboard
    ImVec2 pointer;
    bool import_open = false;

    template <class Fn>
    auto read(Fn fn) const {
        std::lock_guard lock(mutex);
        return fn();
    }
    // The n-th item in view with this label (from 0), for tools every card repeats.
    std::optional<Rect> nth(const std::string& label, std::size_t n) const {
        return read([&]() -> std::optional<Rect> {
            for (const auto& [text, r] : shown)
                if (text == label && n-- == 0) return r;
            return std::nullopt;
        });
    }
    std::optional<Rect> item(const std::string& text) const {
        return read([&]() -> std::optional<Rect> {
            auto it = items.find(text);
            if (it == items.end()) return std::nullopt;
            return it->second;
        });
    }

    // After each frame, on the window's thread (wintest::Recorder).
    void take(const app::App& app, app::Gui&, const std::vector<app::ui::DrawnItem>& drawn) {
        std::lock_guard lock(mutex);
        items.clear();
        shown.clear();
        for (const app::ui::DrawnItem& item : drawn) {
            const Rect r{item.x0, item.y0, item.x1, item.y1};
            items[item.label] = r;
            items[item.id] = r;
            if (item.visible) shown.emplace_back(item.label, r);
        }
        import_text = app.import_box.import_text;
        import_open = app.import_box.import_open;
        addresses = app.records.addresses;
        groups = app.records.groups;
        prompt = app.view.phone_prompt;
        settings = app.records.settings;
        status = app.view.status ? app.view.status->text : std::string();
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        typing.reset();
        if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID)
            typing = g.InputTextState.TextAIsValid ? std::string(g.InputTextState.TextA.Data) : std::string();
        pointer = g.IO.MousePos;
    }
};

struct Layout {
    const char* name;
    bool phone;
    int width, height;
    const char* sample;  // the sample list's button
    float margin;        // the box's inner margin above its first line
    float line;          // the box's line height
};
// The phone box: margin 8, monospace at 13 points; the desktop's: the text field's padding, body text.
const Layout PHONE{"phone", true, 360, 740, "👁 範例：遠古／名人地址（觀察組）", 8, 13};
const Layout DESKTOP{"desktop", false, 1240, 860, "👁 範例：遠古／名人地址", 5.75f, 14.5f};

const std::string SAMPLE(app::SAMPLE_WATCH_LIST);
const std::string TYPED_ADDRESS = "0xfb6916095ca1df60bb79ce92ce3ea74c37c5d359";

class Typing : public wintest::WindowTest {
protected:
    // A key for every character the test types (before the window opens, which reads the
    // keyboard's layout once): the keyboard's own for a lower-case letter, a digit or the like,
    // else a free key given the character, kept for the process (there are few free keys).
    void keys_for(std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            const char32_t c = base::utf8_next(text, i);
            if (c == U'\n' || keys_.contains(c)) continue;
            const bool own = (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U' ' || c == U'.';
            const int key = own ? WindowDriver::key_of(static_cast<KeySym>(c)) : WindowDriver::key_for(c);
            ASSERT_NE(key, 0) << "no key for U+" << std::hex << static_cast<unsigned>(c);
            keys_[c] = key;
        }
    }

    // Opens the program's window on an empty data folder with `setup` applied to its state, and
    // runs the script; false when the window could not run.
    bool run(const Layout& layout, const std::function<void(app::App&)>& setup,
             const std::function<void(WindowDriver&)>& script) {
        const wintest::TestWindow window{"typing test", layout.width, layout.height, layout.phone, 0, "import"};
        const std::optional<std::string> result = wintest::run_recorded(window, dir_ / "data", seen_, setup, script);
        EXPECT_EQ(result, std::nullopt);
        return !result;
    }

    // Moves the pointer to a point, lets the window see it, and taps there (a press and its
    // release in one batch); then waits for `until`. False when the window never got there.
    bool tap_at(WindowDriver& d, float x, float y, const std::function<bool()>& until = {}) {
        pointer_.move(d, static_cast<int>(x), static_cast<int>(y));
        if (!(at_ = d.quiet(at_.value_or(0)))) return false;
        d.tap();
        return static_cast<bool>(at_ = d.quiet(*at_, until));
    }
    // Moves the pointer by a point and waits until the window has shown it there: the input
    // waits in one queue in the order it came, so everything sent before has been handled.
    bool handled(WindowDriver& d) {
        pointer_.nudge(d);
        return static_cast<bool>(at_ = pointer_.seen(d, at_.value_or(0), [&] { return seen_.read([&] { return seen_.pointer; }); }));
    }
    // The presses and releases of a text's keys ("\n" with Return, "\b" with Backspace).
    std::vector<std::pair<int, bool>> key_events(std::string_view text) {
        std::vector<std::pair<int, bool>> events;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t c = base::utf8_next(text, i);
            const int key = c == U'\n' ? WindowDriver::key_of(XK_Return)
                            : c == U'\b' ? WindowDriver::key_of(XK_BackSpace)
                                         : keys_.at(c);
            events.insert(events.end(), {{key, true}, {key, false}});
        }
        return events;
    }
    bool tap(WindowDriver& d, const std::string& label, const std::function<bool()>& until = {}) {
        const std::optional<Rect> r = seen_.item(label);
        EXPECT_TRUE(r) << label << " is not drawn";
        return r && tap_at(d, ((*r)[0] + (*r)[2]) / 2, ((*r)[1] + (*r)[3]) / 2, until);
    }
    bool tap_nth(WindowDriver& d, const std::string& label, std::size_t n, const std::function<bool()>& until = {}) {
        const std::optional<Rect> r = seen_.nth(label, n);
        EXPECT_TRUE(r) << label << " #" << n << " is not in view";
        return r && tap_at(d, ((*r)[0] + (*r)[2]) / 2, ((*r)[1] + (*r)[3]) / 2, until);
    }
    // Presses a key that need not change anything (a caret move), each half seen by the window.
    bool hold(WindowDriver& d, int key) {
        d.key(key, true);
        if (!(at_ = d.quiet(at_.value_or(0)))) return false;
        d.key(key, false);
        return static_cast<bool>(at_ = d.quiet(*at_));
    }
    // A press, a move and a release, each seen by the window.
    bool drag(WindowDriver& d, float x0, float y0, float x1, float y1) {
        d.move_pointer(static_cast<int>(x0), static_cast<int>(y0));
        if (!(at_ = d.quiet(at_.value_or(0)))) return false;
        d.left_button(true);
        if (!(at_ = d.quiet(*at_))) return false;
        d.move_pointer(static_cast<int>(x1), static_cast<int>(y1));
        if (!(at_ = d.quiet(*at_))) return false;
        d.left_button(false);
        return static_cast<bool>(at_ = d.quiet(*at_));
    }
    // Presses a key, waits until what `state` reads has changed, and releases it.
    bool press(WindowDriver& d, int key, const std::function<std::string()>& state) {
        const std::string before = state();
        d.key(key, true);
        at_ = d.quiet(at_.value_or(0), [&] { return state() != before; });
        d.key(key, false);
        return at_ && (at_ = d.quiet(*at_));
    }
    // Types a text key by key ("\n" with Return), each key seen before the next is pressed.
    bool type(WindowDriver& d, std::string_view text, const std::function<std::string()>& state) {
        for (std::size_t i = 0; i < text.size();) {
            const char32_t c = base::utf8_next(text, i);
            if (!press(d, c == U'\n' ? WindowDriver::key_of(XK_Return) : keys_.at(c), state)) return false;
        }
        return true;
    }
    std::string box_text() const {
        return seen_.read([&] { return seen_.import_text; });
    }
    // A point of the import box: `line` lines down (from 0; 0.5 is the middle of the first),
    // `from_right` points left of its right edge, or right of its left edge when negative.
    std::optional<std::array<float, 2>> in_box(const Layout& layout, float line, float from_right) const {
        const std::optional<Rect> box = seen_.item("##import_box");
        if (!box) return std::nullopt;
        const float x = from_right >= 0 ? (*box)[2] - from_right : (*box)[0] - from_right;
        return std::array<float, 2>{x, (*box)[1] + layout.margin + layout.line * line};
    }

    Seen seen_;
    static inline std::map<char32_t, int> keys_;
    std::optional<std::uint64_t> at_;  // the window's last rest
    wintest::ScriptPointer pointer_;
};

}  // namespace

// The sample list, a tap past the end of its third line and a line typed there: "加入清單" puts
// the sample into its watch group and the typed address, with its note, into the target group.
TEST_F(Typing, TapAtALinesEndAndType) {
    const std::string typed = "\n冷 " + TYPED_ADDRESS;
    keys_for(typed);
    for (const Layout& layout : {PHONE, DESKTOP}) {
        SCOPED_TRACE(layout.name);
        at_.reset();
        fresh_data_folder();
        bool done = false;
        ASSERT_TRUE(run(layout, {}, [&](WindowDriver& d) {
            if (!(at_ = d.quiet(0, [&] { return seen_.item(layout.sample).has_value(); }))) return;
            if (!tap(d, layout.sample, [&] { return box_text() == SAMPLE; })) return;
            const auto end_of_line_3 = in_box(layout, 2.5f, 14);
            if (!end_of_line_3 || !tap_at(d, (*end_of_line_3)[0], (*end_of_line_3)[1])) return;
            if (!type(d, typed, [&] { return box_text(); })) return;
            done = tap(d, "加入清單", [&] { return seen_.read([&] { return seen_.addresses.size() == 3; }); });
        }));
        ASSERT_TRUE(done) << "box: " << box_text();
        const std::vector<store::AddressEntry> listed = seen_.read([&] { return seen_.addresses; });
        ASSERT_EQ(listed.size(), 3u);
        EXPECT_EQ(listed[0].group, "遠古與名人地址");
        EXPECT_EQ(listed[1].group, "遠古與名人地址");
        EXPECT_EQ(listed[1].addr, "0xde0B295669a9FD93d5F28D9Ec85E40f4cb697BAe");
        EXPECT_EQ(listed[2].addr, TYPED_ADDRESS);
        EXPECT_EQ(listed[2].label, "冷");
        EXPECT_EQ(listed[2].group, "遠古與名人地址") << "a line under the sample's header";
        const std::vector<store::Group> groups = seen_.read([&] { return seen_.groups; });
        EXPECT_TRUE(std::any_of(groups.begin(), groups.end(),
                                [](const store::Group& g) { return g.name == "遠古與名人地址" && g.watch; }));
    }
}

// A drag selects (typing replaces what it selected); once the box is left with Escape, a tap on
// another line and typing insert there and replace nothing.
TEST_F(Typing, ASelectionLeftBehindIsNotReplaced) {
    keys_for("qz");
    for (const Layout& layout : {PHONE, DESKTOP}) {
        SCOPED_TRACE(layout.name);
        at_.reset();
        bool done = false;
        ASSERT_TRUE(run(layout, [](app::App& a) { a.import_box.import_text = SAMPLE; }, [&](WindowDriver& d) {
            if (!(at_ = d.quiet(0, [&] { return seen_.item("##import_box").has_value(); }))) return;
            const auto line_2_start = in_box(layout, 1.5f, -2), line_2_end = in_box(layout, 1.5f, 14);
            const auto line_3_end = in_box(layout, 2.5f, 14);
            if (!line_2_start || !line_2_end || !line_3_end) return;
            if (!drag(d, (*line_2_start)[0], (*line_2_start)[1], (*line_2_end)[0], (*line_2_end)[1])) return;
            if (!type(d, "q", [&] { return box_text(); })) return;
            if (!drag(d, (*line_2_start)[0], (*line_2_start)[1], (*line_2_end)[0], (*line_2_end)[1])) return;
            d.key(WindowDriver::key_of(XK_Escape), true);
            if (!(at_ = d.quiet(*at_))) return;
            d.key(WindowDriver::key_of(XK_Escape), false);
            if (!(at_ = d.quiet(*at_))) return;
            if (!tap_at(d, (*line_3_end)[0], (*line_3_end)[1])) return;
            done = type(d, "z", [&] { return box_text(); });
        }));
        ASSERT_TRUE(done);
        EXPECT_EQ(box_text(),
                  "# 觀察：遠古與名人地址\nq\n以太坊基金會\t0xde0B295669a9FD93d5F28D9Ec85E40f4cb697BAez\n");
    }
}

// The import window takes the keyboard as it opens: keys typed right behind the tap on
// "＋ 匯入／新增地址", in the same batch of events, before the window has drawn, land in the box.
// Escape then leaves the box, which holds text; a second Escape closes the window, the text kept.
TEST_F(Typing, TheImportWindowTakesTypingAsItOpens) {
    keys_for("abc");
    const char* const OPEN = "＋ 匯入／新增地址";
    auto state = [&] {
        return seen_.read([&] { return seen_.import_text + "|" + (seen_.typing ? "keyboard" : "left") + "|" +
                                       (seen_.import_open ? "open" : "closed"); });
    };
    std::vector<std::string> steps;
    ASSERT_TRUE(run(DESKTOP, [](app::App& a) { a.import_box.import_open = false; }, [&](WindowDriver& d) {
        if (!(at_ = d.quiet(0, [&] { return seen_.item(OPEN).has_value(); }))) return;
        const Rect r = *seen_.item(OPEN);
        d.move_pointer(static_cast<int>((r[0] + r[2]) / 2), static_cast<int>((r[1] + r[3]) / 2));
        if (!(at_ = d.quiet(*at_))) return;
        std::vector<std::pair<int, bool>> keys;
        for (char32_t c : {U'a', U'b', U'c'})
            for (bool down : {true, false}) keys.emplace_back(keys_.at(c), down);
        d.tap();
        d.keys(keys);
        if (!(at_ = d.quiet(*at_, [&] { return box_text() == "abc"; }))) return;
        steps.push_back(state());
        for (int i = 0; i < 2; ++i) {
            if (!hold(d, WindowDriver::key_of(XK_Escape))) return;
            steps.push_back(state());
        }
    }));
    EXPECT_EQ(steps, (std::vector<std::string>{"abc|keyboard|open", "abc|left|open", "abc|left|closed"}));
}

// The phone's editor refuses a value with Enter and keeps the keyboard: what is typed next goes
// on in the field, and the corrected value commits. A whole-number editor refuses a decimal
// point instead of rounding what was typed.
TEST_F(Typing, ARefusedValueKeepsTheKeyboard) {
    struct Case {
        const char* what;
        std::function<app::PhonePrompt(app::App&)> open;
        std::string first;    // typed over the value the editor opens with
        std::string refusal;  // shown for it
        int erase;            // Backspaces before the second typing
        std::string second;
        std::function<bool(const std::vector<store::Group>&)> saved;
    };
    const std::vector<Case> cases = {
        {"a taken group name, then one more character",
         [](app::App&) { return app::group_name_prompt("我的錢包"); }, "觀察名單", "已經有叫「觀察名單」的群組", 0, "二",
         [](const std::vector<store::Group>& g) { return g[0].name == "觀察名單二"; }},
        {"a decimal threshold, then a whole one",
         [](app::App& a) { return app::group_big_prompt(a.records.groups[1]); }, "12abc.5", "只能填整數，可填 0～10000000000000", 7,
         "13", [](const std::vector<store::Group>& g) { return g[1].big == 13; }},
    };
    for (const Case& c : cases) keys_for(c.first + c.second);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        at_.reset();
        auto prompt_state = [&] {
            return seen_.read([&] { return seen_.prompt ? seen_.prompt->text + "|" + seen_.prompt->refusal : "closed"; });
        };
        std::string refused_with, groups_after_refusal;
        bool done = false;
        auto setup = [&](app::App& a) {
            a.import_box.import_open = false;
            a.records.groups = {{"我的錢包", 1000000, false}, {"觀察名單", 500000, true}};
            a.view.phone_prompt = c.open(a);
        };
        ASSERT_TRUE(run(PHONE, setup, [&](WindowDriver& d) {
            // The editor opens with the keyboard in it, its text selected: typing replaces it.
            if (!(at_ = d.quiet(0, [&] { return seen_.item("##prompt_text").has_value() || seen_.item("##prompt_number").has_value(); })))
                return;
            if (!type(d, c.first, prompt_state)) return;
            if (!press(d, WindowDriver::key_of(XK_Return), prompt_state)) return;
            refused_with = seen_.read([&] { return seen_.prompt ? seen_.prompt->refusal : std::string("closed"); });
            for (int i = 0; i < c.erase; ++i)
                if (!press(d, WindowDriver::key_of(XK_BackSpace), prompt_state)) return;
            if (!type(d, c.second, prompt_state)) return;
            done = press(d, WindowDriver::key_of(XK_Return), prompt_state);
        }));
        EXPECT_EQ(refused_with, c.refusal);
        ASSERT_TRUE(done) << "the editor: " << prompt_state();
        EXPECT_EQ(prompt_state(), "closed");
        EXPECT_TRUE(c.saved(seen_.read([&] { return seen_.groups; })));
    }
}

// A key typed right behind a refused Enter, in the same batch of events (faster than the frames
// in which the field takes the keyboard back), lands in the field.
TEST_F(Typing, AKeyRightBehindARefusedEnterLands) {
    keys_for("觀察名單二");
    auto prompt_state = [&] {
        return seen_.read([&] { return seen_.prompt ? seen_.prompt->text + "|" + seen_.prompt->refusal : "closed"; });
    };
    auto setup = [](app::App& a) {
        a.import_box.import_open = false;
        a.records.groups = {{"我的錢包", 1000000, false}, {"觀察名單", 500000, true}};
        a.view.phone_prompt = app::group_name_prompt("我的錢包");
    };
    std::string after;
    ASSERT_TRUE(run(PHONE, setup, [&](WindowDriver& d) {
        if (!(at_ = d.quiet(0, [&] { return seen_.item("##prompt_text").has_value(); }))) return;
        if (!type(d, "觀察名單", prompt_state)) return;
        const int enter = WindowDriver::key_of(XK_Return), two = keys_.at(U'二');
        d.keys({{enter, true}, {enter, false}, {two, true}, {two, false}});
        at_ = d.quiet(*at_, [&] { return prompt_state() == "觀察名單二|"; });
        after = prompt_state();
    }));
    EXPECT_EQ(after, "觀察名單二|") << "the key behind the refused Enter was lost";
}

// Every phone editor opens with its whole text selected, whatever an earlier editor of the same
// kind was left with: a caret moved and the editor cancelled, or a new group's name typed and
// committed. What is typed next replaces the text instead of landing where that caret stood.
TEST_F(Typing, AnEditorOpensAsEveryEditorDoes) {
    keys_for("xyz");
    bool done = false;
    auto prompt_open = [&] { return seen_.read([&] { return seen_.prompt.has_value(); }); };
    auto prompt_closed = [&] { return !prompt_open(); };
    auto prompt_state = [&] {
        return seen_.read([&] { return seen_.prompt ? seen_.prompt->text : std::string("closed"); });
    };
    auto setup = [](app::App& a) {
        a.import_box.import_open = false;
        a.records.groups = {{"我的錢包", 1000000, false}};
        a.records.addresses = {{"冷錢包一號", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "我的錢包", false},
                               {"主錢包：日常", "bc1qxy2kgdygjrsqtzq2n0yrf2493p83kkfjhx0wlh", "我的錢包", false}};
    };
    std::string step;  // the script's last step begun
    ASSERT_TRUE(run(PHONE, setup, [&](WindowDriver& d) {
        step = "the cards";
        if (!(at_ = d.quiet(0, [&] { return seen_.nth("✏ 備註", 1).has_value(); }))) return;
        // The first card's note: the caret moved to the third character, then 取消.
        step = "the first note";
        if (!tap_nth(d, "✏ 備註", 0, prompt_open)) return;
        step = "the caret moved";
        for (KeySym k : {XK_Home, XK_Right, XK_Right})
            if (!hold(d, WindowDriver::key_of(k))) return;
        step = "取消";
        if (!tap(d, "取消", prompt_closed)) return;
        // The second card's note, typed over.
        step = "the second note";
        if (!tap_nth(d, "✏ 備註", 1, prompt_open)) return;
        if (!type(d, "x\n", prompt_state)) return;
        // A new group named with Enter, then another group's name typed over.
        step = "a new group";
        if (!tap(d, "＋ 新群組", prompt_open)) return;
        if (!type(d, "y\n", prompt_state)) return;
        step = "a group's name";
        if (!tap_nth(d, "✏ 名稱", 0, prompt_open)) return;
        done = type(d, "z\n", prompt_state);
    }));
    ASSERT_TRUE(done) << "at " << step << "; the editor: " << prompt_state();
    const std::vector<store::AddressEntry> listed = seen_.read([&] { return seen_.addresses; });
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].label, "冷錢包一號");
    EXPECT_EQ(listed[1].label, "x");
    const std::vector<store::Group> groups = seen_.read([&] { return seen_.groups; });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "z");
    EXPECT_EQ(groups[1].name, "y");
}

// The desktop's whole-number drag fields read typed text as the phone's editor does: Ctrl+click
// (as a double-click) makes one a text field, and when the typing ends with Enter anything but
// a whole number within its range is refused on the status line with the editor's reasons, the
// value kept, and the field stays with what was typed and the keyboard; Escape closes it. A
// whole number in range is taken.
TEST_F(Typing, ADragFieldRefusesWhatIsNoWholeNumberInRange) {
    struct Typed {
        std::string text;
        const char* refusal;  // its reason; empty: taken
    };
    struct Field {
        const char* id;
        std::function<double(const Seen&)> value;
        std::string range;
        std::vector<Typed> typed;
    };
    const std::vector<Typed> minutes = {{"12abc.5", "只能填整數，"}, {"3", "超出範圍，"}, {"99999", "超出範圍，"}, {"45", ""}};
    const std::vector<Field> fields = {
        {"##minutes", [](const Seen& s) { return double(s.settings.minutes); }, "可填 5～1440", minutes},
        {"##dust", [](const Seen& s) { return s.settings.dust_twd; }, "可填 0～100000",
         {{"12abc.5", "只能填整數，"}, {"3", ""}, {"100001", "超出範圍，"}, {"99999", ""}}},
        {"##watch_minutes", [](const Seen& s) { return double(s.settings.watch_minutes); }, "可填 5～1440", minutes},
        {"##big", [](const Seen& s) { return s.groups.size() > 1 ? s.groups[1].big : -1.0; }, "可填 0～10000000000000",
         {{"12abc.5", "只能填整數，"}, {"10000000000001", "超出範圍，"}, {"3", ""}}},
    };
    for (const Field& f : fields)
        for (const Typed& t : f.typed) keys_for(t.text);
    const int ctrl = WindowDriver::key_of(XK_Control_L);
    auto setup = [](app::App& a) {
        a.import_box.import_open = false;
        a.records.groups = {{"我的錢包", 1000000, false}, {"觀察名單", 500000, true}};
        a.records.addresses = {{"鯨魚", "0xde0B295669a9FD93d5F28D9Ec85E40f4cb697BAe", "觀察名單", false}};
        a.records.settings.minutes = 30;
        a.records.settings.dust_twd = 30;
        a.records.settings.watch_minutes = 60;
    };
    // "{field} {typed}: kept, {status}, typing {text}" or "{field} {typed}: {value}".
    auto outcome = [](const Field& f, const Typed& t, bool kept, double value, const std::string& status,
                      const std::string& typing) {
        std::ostringstream line;
        line << f.id << " " << t.text << ": ";
        if (kept) line << "kept, " << status << ", typing " << typing;
        else line << std::fixed << std::setprecision(0) << value;
        return line.str();
    };
    std::vector<std::string> outcomes, expected;
    for (const Field& f : fields)
        for (const Typed& t : f.typed)
            expected.push_back(outcome(f, t, *t.refusal, std::stod(t.text), t.refusal + f.range, t.text));
    bool done = false;
    ASSERT_TRUE(run(DESKTOP, setup, [&](WindowDriver& d) {
        if (!(at_ = d.quiet(0, [&] { return seen_.item("##big").has_value(); }))) return;
        for (const Field& f : fields) {
            for (const Typed& t : f.typed) {
                const double before = seen_.read([&] { return f.value(seen_); });
                // Ctrl held while the field is clicked: it takes the keyboard as a text field.
                const std::optional<Rect> r = seen_.item(f.id);
                if (!r) return;
                d.key(ctrl, true);
                if (!(at_ = d.quiet(*at_))) return;
                if (!tap_at(d, ((*r)[0] + (*r)[2]) / 2, ((*r)[1] + (*r)[3]) / 2,
                            [&] { return seen_.read([&] { return seen_.typing.has_value(); }); }))
                    return;
                d.key(ctrl, false);
                if (!(at_ = d.quiet(*at_))) return;
                auto typing = [&] { return seen_.read([&] { return seen_.typing.value_or("(left)"); }); };
                if (!type(d, t.text, typing)) return;
                // Taken (the field gone), or refused and the field typed in again.
                if (!hold(d, WindowDriver::key_of(XK_Return))) return;
                if (!(at_ = d.quiet(*at_, [&] {
                          return seen_.read([&] { return f.value(seen_) != before; }) || typing() == t.text;
                      })))
                    return;
                const auto [after, status] = seen_.read([&] { return std::make_pair(f.value(seen_), seen_.status); });
                outcomes.push_back(outcome(f, t, after == before, after, status, typing()));
                if (after != before) continue;
                if (!hold(d, WindowDriver::key_of(XK_Escape))) return;
                if (!(at_ = d.quiet(*at_, [&] { return typing() == "(left)" && seen_.item(f.id).has_value(); }))) return;
            }
        }
        done = true;
    }));
    EXPECT_TRUE(done) << "a field did not take the keyboard or the keys";
    EXPECT_EQ(outcomes, expected);
}

// The editor's field steps over a flag and a keycap whole, as the import box does: one Backspace
// takes a keycap, Left steps over a flag, and what is typed lands before it.
TEST_F(Typing, AFlagOrAKeycapIsOneCharacterInTheEditor) {
    keys_for("b");
    const std::string tw = "🇹🇼", keycap = "1\uFE0F\u20E3";
    auto prompt_state = [&] {
        return seen_.read([&] { return seen_.prompt ? seen_.prompt->text : std::string("closed"); });
    };
    auto setup = [&](app::App& a) {
        a.import_box.import_open = false;
        a.records.groups = {{"我的錢包", 1000000, false}};
        a.records.addresses = {{"A" + tw + keycap, "0xde0B295669a9FD93d5F28D9Ec85E40f4cb697BAe", "我的錢包", false}};
        a.view.phone_prompt = app::label_prompt(a.records, 0);
    };
    std::vector<std::string> steps;
    ASSERT_TRUE(run(PHONE, setup, [&](WindowDriver& d) {
        if (!(at_ = d.quiet(0, [&] { return seen_.item("##prompt_text").has_value(); }))) return;
        if (!hold(d, WindowDriver::key_of(XK_End))) return;
        if (!press(d, WindowDriver::key_of(XK_BackSpace), prompt_state)) return;
        steps.push_back(prompt_state());
        if (!hold(d, WindowDriver::key_of(XK_Left))) return;
        if (!type(d, "b", prompt_state)) return;
        steps.push_back(prompt_state());
    }));
    EXPECT_EQ(steps, (std::vector<std::string>{"A" + tw, "Ab" + tw}));
}

// A name typed at a scanner's speed, every key in one batch of events stamped with one moment:
// 45 characters, Return (refused: too long), five Backspaces and Return. The field takes the keyboard back after the
// refusal while the keys behind it wait, and they land in the order they came: the name of 40
// characters is saved. On the desktop's inline field and in the phone's editor.
TEST_F(Typing, KeysAtAScannersSpeedLandAfterARefusal) {
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghi";
    keys_for(name);
    struct Case {
        const Layout& layout;
        const char* open;  // the button that opens the name's editor
    };
    for (const Case& c : {Case{DESKTOP, "✏"}, Case{PHONE, "✏ 名稱"}}) {
        SCOPED_TRACE(c.layout.name);
        at_.reset();
        fresh_data_folder();
        auto setup = [](app::App& a) {
            a.import_box.import_open = false;
            a.records.groups = {{"我的錢包", 1000000, false}};
        };
        auto typing = [&] { return seen_.read([&] { return seen_.typing.has_value(); }); };
        std::string after;
        bool done = false;
        ASSERT_TRUE(run(c.layout, setup, [&](WindowDriver& d) {
            if (!(at_ = d.quiet(0, [&] { return seen_.item(c.open).has_value(); }))) return;
            if (!tap(d, c.open, typing)) return;
            d.keys(key_events(name + "\n\b\b\b\b\b\n"), true);
            if (!handled(d)) return;
            after = seen_.read([&] {
                return seen_.groups[0].name + (seen_.typing ? " (still typing: " + *seen_.typing + ")" : "") + (seen_.prompt ? " (editor open)" : "");
            });
            done = true;
        }));
        ASSERT_TRUE(done);
        EXPECT_EQ(after, name.substr(0, 40)) << "keys behind the refused Return were lost";
    }
}

// A double-click on the phone's "✏ 名稱" or "✏ 備註" opens the editor with the first click; the
// second lands beside the new editor, which keeps the keyboard: what is typed next is saved.
TEST_F(Typing, AnEditorOpenedByADoubleClickKeepsTheKeyboard) {
    keys_for("xyz");
    struct Case {
        const char* open;
        int gap_ms;  // between the two clicks
        std::string typed;
        std::function<std::string(const Seen&)> saved;
    };
    const std::vector<Case> cases = {
        {"✏ 名稱", 80, "x", [](const Seen& s) { return s.groups[0].name; }},
        {"✏ 名稱", 200, "y", [](const Seen& s) { return s.groups[0].name; }},
        {"✏ 備註", 120, "z", [](const Seen& s) { return s.addresses[0].label; }},
    };
    auto setup = [](app::App& a) {
        a.import_box.import_open = false;
        a.records.groups = {{"我的錢包", 1000000, false}};
        a.records.addresses = {{"冷錢包一號", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "我的錢包", false}};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " " + std::to_string(c.gap_ms) + " ms");
        at_.reset();
        fresh_data_folder();
        std::string after;
        bool done = false;
        ASSERT_TRUE(run(PHONE, setup, [&](WindowDriver& d) {
            if (!(at_ = d.quiet(0, [&] { return seen_.item(c.open).has_value(); }))) return;
            const std::optional<Rect> r = seen_.item(c.open);
            if (!r) return;
            pointer_.move(d, static_cast<int>(((*r)[0] + (*r)[2]) / 2), static_cast<int>(((*r)[1] + (*r)[3]) / 2));
            if (!handled(d)) return;
            d.tap();
            std::this_thread::sleep_for(std::chrono::milliseconds(c.gap_ms));
            d.tap();
            if (!handled(d)) return;
            d.keys(key_events(c.typed + "\n"));
            if (!handled(d)) return;
            after = seen_.read([&] { return c.saved(seen_) + (seen_.prompt ? " (editor open)" : ""); });
            done = true;
        }));
        ASSERT_TRUE(done);
        EXPECT_EQ(after, c.typed) << "what was typed after the double-click went nowhere";
    }
}
