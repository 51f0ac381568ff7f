// A double-click acts once: a double-click (a press and a release, 120 ms, a press and a release)
// on a button that makes its row go or its window close changes that row only, though another
// control has moved under the pointer by the second press; so does a triple-click (each press
// held 60 ms, 200 ms between), whose third press comes past the double-click time after that
// control came but within it after the second press; a single click on that control after the
// double-click time acts. The program's window under Xvfb, driven by real X events, in both
// layouts. Needs a display: tests/double_clicks.cmake runs these under one. They wait for the
// window's own rests (tests/support/window_driver.h); the pauses are the user's.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/new_app.h"
#include "app/state/phone_prompt.h"
#include "app/widgets/item_log.h"
#include "support/recorder.h"
#include "support/window_driver.h"
#include "support/window_test.h"

using app::ui::DrawnItem;
using wintest::WindowDriver;

namespace {

// What a click can change: the records, and whether a menu, an editor or a prompt opened.
struct State {
    std::vector<store::Group> groups;
    std::vector<store::AddressEntry> addresses;
    int popups = 0;
    bool editing = false, prompt = false, pending = false;
    bool operator==(const State&) const = default;
};

// What the script reads of the window, copied after each frame.
struct Seen {
    mutable std::mutex mutex;
    std::vector<DrawnItem> items;
    State state;
    ImVec2 pointer;

    template <class Fn>
    auto read(Fn fn) const {
        std::lock_guard lock(mutex);
        return fn();
    }
    // The first item with this label drawn after the item `after` (from the start when empty).
    std::optional<DrawnItem> item(std::string_view text, std::string_view after = {}) const {
        std::lock_guard lock(mutex);
        bool seen = after.empty();
        for (const DrawnItem& i : items) {
            seen = seen || i.label == after;
            if (seen && i.visible && (i.label == text || i.id == text)) return i;
        }
        return std::nullopt;
    }
    // The button under a point, if any.
    std::optional<DrawnItem> button_at(ImVec2 p) const {
        std::lock_guard lock(mutex);
        for (const DrawnItem& i : items)
            if (i.kind == app::ui::ItemKind::Button && i.visible && i.x0 <= p.x && p.x < i.x1 && i.y0 <= p.y && p.y < i.y1)
                return i;
        return std::nullopt;
    }

    // After each frame, on the window's thread (wintest::Recorder).
    void take(const app::App& app, app::Gui&, std::vector<DrawnItem> drawn) {
        const app::ViewState& v = app.view;
        std::lock_guard lock(mutex);
        items = std::move(drawn);
        state = State{app.records.groups,
                      app.records.addresses,
                      ImGui::GetCurrentContext()->OpenPopupStack.Size,
                      v.group_rename.has_value() || v.label_edit.has_value(),
                      v.phone_prompt.has_value(),
                      v.pending_address_delete.has_value() || v.pending_group_delete.has_value()};
        pointer = ImGui::GetIO().MousePos;
    }
};

// How the user clicks: how many presses, how long each is held, and the pause after each release.
struct Clicks {
    int presses;
    int held_ms;  // 0: the press and its release in one batch, as a touchpad's tap
    int gap_ms;
};
const Clicks DOUBLE{2, 0, 120}, TRIPLE{3, 60, 200};

struct Case {
    const char* what;
    Clicks clicks;
    bool phone;
    int width, height;
    std::vector<store::Group> groups;
    std::vector<store::AddressEntry> addresses;
    std::optional<std::size_t> prompt;  // a note prompt open on this address
    std::vector<std::pair<std::string, std::string>> arm;  // taps first: a label, drawn after a label
    std::string confirm;                                    // then the clicks on this
    std::function<void(State&)> change;                     // the one change it makes
    ImVec2 aim{0.5f, 0.5f};  // where on the button the user clicks, as parts of its width and height
};

// Where each part of a test ended, for the checks after the window closed.
struct Outcome {
    State before, after_clicks, after_single;
    std::optional<DrawnItem> under;  // the control that came under the pointer
    ImVec2 pointer;
    std::string drawn;  // what was drawn then, for a failure's message
    bool done = false;
};

class DoubleClicks : public wintest::WindowTest {
protected:
    Outcome run(const Case& c) {
        fresh_data_folder();
        auto setup = [&c](app::App& a) {
            a.records.groups = c.groups;
            a.records.addresses = c.addresses;
            a.import_box.import_open = false;
            if (c.prompt) a.view.phone_prompt = app::label_prompt(a.records, *c.prompt);
        };
        Outcome out;
        at_.reset();
        const wintest::TestWindow window{"double click test", c.width, c.height, c.phone, 100, std::nullopt};
        EXPECT_EQ(wintest::run_recorded(window, dir_ / "data", seen_, setup,
                                        [&](WindowDriver& d) { out.done = script(d, c, out); }),
                  std::nullopt);
        return out;
    }

    bool script(WindowDriver& d, const Case& c, Outcome& out) {
        const std::string first = c.arm.empty() ? c.confirm : c.arm[0].first;
        const std::string first_after = c.arm.empty() ? std::string() : c.arm[0].second;
        if (!(at_ = d.quiet(0, [&] { return seen_.item(first, first_after).has_value(); }))) return false;
        for (const auto& [label, after] : c.arm) {
            const std::optional<DrawnItem> item = seen_.item(label, after);
            if (!item || !point_at(d, *item)) return false;
            d.tap();
            if (!nudge(d)) return false;
        }
        const std::optional<DrawnItem> confirm = seen_.item(c.confirm);
        if (!confirm || !point_at(d, *confirm, c.aim)) return false;
        out.before = state();
        for (int i = 0; i < c.clicks.presses; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.clicks.gap_ms));
            if (c.clicks.held_ms == 0) {
                d.tap();
                continue;
            }
            d.left_button(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.clicks.held_ms));
            d.left_button(false);
        }
        if (!nudge(d)) return false;
        out.after_clicks = state();
        out.pointer = seen_.read([&] { return seen_.pointer; });
        out.under = seen_.button_at(out.pointer);
        seen_.read([&] {
            for (const DrawnItem& i : seen_.items)
                if (i.visible)
                    out.drawn += "\n  " + i.label + " " + std::to_string(int(i.x0)) + "," + std::to_string(int(i.y0)) + "-" +
                                 std::to_string(int(i.x1)) + "," + std::to_string(int(i.y1));
            return 0;
        });
        // The user's pause, past the double-click time, before a click on what is there now.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        d.tap();
        if (!nudge(d)) return false;
        out.after_single = state();
        return true;
    }

    State state() const {
        return seen_.read([&] { return seen_.state; });
    }

    // Moves the pointer to the item's centre and waits until the window has seen it there.
    bool point_at(WindowDriver& d, const DrawnItem& item, ImVec2 aim = {0.5f, 0.5f}) {
        pointer_.move(d, static_cast<int>(item.x0 + (item.x1 - item.x0) * aim.x), static_cast<int>(item.y0 + (item.y1 - item.y0) * aim.y));
        return wait_for_pointer(d);
    }

    // Moves the pointer by a point, well within a double-click's reach, and waits until the
    // window rests having seen it: X hands a client its events in order, so every click sent
    // before has been handled by then.
    bool nudge(WindowDriver& d) {
        pointer_.nudge(d);
        return wait_for_pointer(d);
    }

    bool wait_for_pointer(WindowDriver& d) {
        return static_cast<bool>(at_ = pointer_.seen(d, at_.value_or(0), [&] { return seen_.read([&] { return seen_.pointer; }); }));
    }

    Seen seen_;
    std::optional<std::uint64_t> at_;
    wintest::ScriptPointer pointer_;
};

store::AddressEntry entry(const char* label, const char* addr, const char* group) { return {label, addr, group, false}; }

const char* const A1 = "0xfb6916095ca1df60bb79ce92ce3ea74c37c5d359";
const char* const A2 = "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa";
const char* const A3 = "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7";
const char* const A4 = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
const char* const A6 = "DEa7damK8MsbdCJztidBasZKVsDLJifWfE";
const char* const A7 = "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh";

// Three groups: two addresses, three of one chain each (cards of one height), and a watch group.
const std::vector<store::Group> GROUPS = {
    {"BitoPro 卡 A", 1000000, false}, {"家人代管", 1000000, false}, {"鯨魚觀察", 500000, true}};
const std::vector<store::AddressEntry> ADDRESSES = {
    entry("卡 A 主", A1, "BitoPro 卡 A"), entry("卡 A 備", A2, "BitoPro 卡 A"), entry("主錢包", A4, "家人代管"),
    entry("熱錢包", A6, "家人代管"),       entry("備用錢包", A7, "家人代管"),     entry("鯨魚", A3, "鯨魚觀察"),
};
// The same with the family's group first: its cards stand at the top of the list.
const std::vector<store::Group> FAMILY_FIRST = {GROUPS[1], GROUPS[0], GROUPS[2]};

void drop_group(State& s, const std::string& name) {
    std::erase_if(s.groups, [&](const store::Group& g) { return g.name == name; });
    std::erase_if(s.addresses, [&](const store::AddressEntry& e) { return e.group == name; });
}

void drop_address(State& s, const std::string& label) {
    std::erase_if(s.addresses, [&](const store::AddressEntry& e) { return e.label == label; });
}

}  // namespace

TEST_F(DoubleClicks, OnlyTheConfirmedRowChanges) {
    const std::vector<Case> cases = {
        {"desktop group", DOUBLE, false, 1240, 860, GROUPS, ADDRESSES, std::nullopt, {{"🗑", ""}}, "確定刪除（連同 2 個地址）",
         [](State& s) { drop_group(s, "BitoPro 卡 A"); }},
        {"desktop card", DOUBLE, false, 1240, 860, FAMILY_FIRST, ADDRESSES, std::nullopt, {{"🗑", "熱錢包"}}, "確定移除",
         [](State& s) { drop_address(s, "熱錢包"); }},
        {"phone group", DOUBLE, true, 360, 740, GROUPS, ADDRESSES, std::nullopt, {{"🗑", ""}}, "確定刪除（連同 2 個地址）",
         [](State& s) { drop_group(s, "BitoPro 卡 A"); }, {0.5f, 0.25f}},
        {"phone card", DOUBLE, true, 360, 740, FAMILY_FIRST, ADDRESSES, std::nullopt, {{"🗑 移除", "熱錢包"}}, "確定移除",
         [](State& s) { drop_address(s, "熱錢包"); }},
        {"phone note prompt", DOUBLE, true, 360, 828, FAMILY_FIRST, ADDRESSES, 2, {}, "確定", [](State& s) { s.prompt = false; },
         {0.3f, 0.5f}},
        {"desktop group, triple", TRIPLE, false, 1240, 860, GROUPS, ADDRESSES, std::nullopt, {{"🗑", ""}},
         "確定刪除（連同 2 個地址）", [](State& s) { drop_group(s, "BitoPro 卡 A"); }},
        {"desktop card, triple", TRIPLE, false, 1240, 860, FAMILY_FIRST, ADDRESSES, std::nullopt, {{"🗑", "熱錢包"}},
         "確定移除", [](State& s) { drop_address(s, "熱錢包"); }},
        {"phone note prompt, triple", TRIPLE, true, 360, 828, FAMILY_FIRST, ADDRESSES, 2, {}, "確定",
         [](State& s) { s.prompt = false; }, {0.3f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome out = run(c);
        if (!out.done) {
            ADD_FAILURE() << "the window did not get through the clicks";
            continue;
        }
        State expected = out.before;
        c.change(expected);
        expected.pending = false;
        EXPECT_EQ(out.after_clicks, expected) << "a later press acted on what moved under the pointer";
        if (!out.under) {
            ADD_FAILURE() << "no control came under the pointer at " << out.pointer.x << "," << out.pointer.y << ":"
                          << out.drawn;
            continue;
        }
        SCOPED_TRACE(out.under->label);
        EXPECT_NE(out.after_single, out.after_clicks) << "a click after the double-click time did nothing";
    }
}
