// Every key lands: the desktop's inline editors (a group's name, an address's note) opened with
// ✏ and typed into after a pause with the pointer still, keys pressed and released between two
// frames (in one batch of events, as a quick tap on a busy window arrives) in the import box and
// in the phone's editor, and typing faster than the frames with a tap right behind it. Lines
// pasted into a one-line field, a refusal on the status line and a refused group name. The program's window under Xvfb, driven by real X events. Needs a
// display: tests/key_taps.cmake runs these under one. They wait for the window's own rests, never
// for time to pass (tests/support/window_driver.h); the user's one pause is counted in blinks of
// the field's cursor.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/phone_prompt.h"
#include "app/widgets/item_log.h"
#include "support/draw_picture.h"
#include "support/recorder.h"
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
    std::optional<std::string> renaming, labelling;  // the inline editors' texts, while open
    std::optional<app::Notice> status;
    std::optional<std::string> clipboard;  // put on the clipboard by the next frame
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

    // After each frame, on the window's thread (wintest::Recorder).
    void take(const app::App& app, app::Gui& gui, std::vector<DrawnItem> drawn) {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        std::lock_guard lock(mutex);
        items = std::move(drawn);
        import_text = app.import_box.import_text;
        addresses = app.records.addresses;
        groups = app.records.groups;
        prompt = app.view.phone_prompt;
        editing = app.view.group_rename.has_value() || app.view.label_edit.has_value();
        renaming.reset();
        labelling.reset();
        if (app.view.group_rename) renaming = app.view.group_rename->second;
        if (app.view.label_edit) labelling = app.view.label_edit->second;
        status = app.view.status;
        if (clipboard) ImGui::SetClipboardText(std::exchange(clipboard, std::nullopt)->c_str());
        const ImGuiInputTextState& field = g.InputTextState;
        field_active = g.ActiveId != 0 && g.ActiveId == field.ID;
        text_length = field.CurLenW;
        select_from = std::min(field.Stb.select_start, field.Stb.select_end);
        select_to = std::max(field.Stb.select_start, field.Stb.select_end);
        pointer = g.IO.MousePos;
        if (pictures)
            gui.request_screenshot([this](const app::RgbaImage& shown) {
                std::lock_guard lock(mutex);
                picture = shown;
            });
    }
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
        fresh_data_folder();
        at_.reset();
        pointer_ = {};
        const wintest::TestWindow window{"key taps test", size.width, size.height, size.phone, 100, std::nullopt};
        EXPECT_EQ(wintest::run_recorded(window, dir_ / "data", seen_, setup, script), std::nullopt);
    }

    // Moves the pointer to the item's centre, lets the window see it, and taps there (a press and
    // its release in one batch); then waits for the window's rest with `until` holding.
    bool tap(WindowDriver& d, const DrawnItem& item, const std::function<bool()>& until = {}) {
        pointer_.move(d, static_cast<int>((item.x0 + item.x1) / 2), static_cast<int>((item.y0 + item.y1) / 2));
        if (!(at_ = d.quiet(at_.value_or(0)))) return false;
        d.tap();
        return static_cast<bool>(at_ = d.quiet(*at_, until));
    }

    // Sends the events in one batch, then nudges the pointer by a point and waits until the
    // window rests having seen the nudge: X hands a client its events in order, so everything
    // sent before has been handled by then.
    bool send(WindowDriver& d, const std::vector<std::pair<int, bool>>& events) {
        d.keys(events);
        return nudge(d);
    }

    // Sends the keys in one batch and, right behind them, a tap on the item's centre (the pointer
    // moved there and a press and release, all sent before the window has drawn the typing);
    // then waits as send does.
    bool send_then_tap(WindowDriver& d, const std::vector<std::pair<int, bool>>& events, const DrawnItem& item) {
        d.keys(events);
        pointer_.move(d, static_cast<int>((item.x0 + item.x1) / 2), static_cast<int>((item.y0 + item.y1) / 2));
        d.tap();
        return nudge(d);
    }

    bool nudge(WindowDriver& d) {
        pointer_.nudge(d);
        return static_cast<bool>(at_ = pointer_.seen(d, at_.value_or(0), [&] { return seen_.read([&] { return seen_.pointer; }); }));
    }

    // A press and a release of each key, in order ("\n" is Return).
    static std::vector<std::pair<int, bool>> taps(std::string_view text) {
        std::vector<std::pair<int, bool>> out;
        for (char c : text) {
            const int key = WindowDriver::key_of(c == '\n' ? XK_Return : static_cast<KeySym>(c));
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
    wintest::ScriptPointer pointer_;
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
                    // The user's pause: the window sleeps through blinks of the field's cursor,
                    // waking for each, before the first key comes.
                    if (!(at_ = d.quiet(*at_ + 2))) return;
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
        pointer_.place(static_cast<int>((field->x0 + field->x1) / 2), static_cast<int>((field->y0 + field->y1) / 2));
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

namespace {

// A text of `n` letters, digits and spaces (no space at either end), as an auto-typing tool or a
// scanner sends it.
std::string long_text(std::size_t n, std::size_t seed) {
    const std::string chars = "abcdefghijklmnopqrstuvwxyz0123456789 ";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += chars[(i * 7 + seed) % (i == 0 || i + 1 == n ? 36 : chars.size())];
    return out;
}

}  // namespace

// Typing that comes faster than the frames (a QR scanner, an auto-typing tool), with a tap right
// behind it: the tap acts only after every character has landed where it was typed. Three
// address lines with Return between them, then 加入清單: all three lines are added, in both
// layouts.
TEST_F(KeyTaps, ATapWaitsForTheTypingBeforeIt) {
    const std::vector<std::string> lines = {"0xfb6916095ca1df60bb79ce92ce3ea74c37c5d359",
                                            "0xde0b295669a9fd93d5f28d9ec85e40f4cb697bae",
                                            "0x00000000219ab540356cbb839cbe05303d7705fa"};
    for (const Size size : {Size{1240, 860, false}, Size{360, 740, true}}) {
        SCOPED_TRACE(size.name());
        std::vector<std::string> added;
        std::string left_in_box = "(never typed)";
        run(size, [](app::App& a) { a.import_box.import_open = true; }, [&](WindowDriver& d) {
            if (!(at_ = d.quiet(0, [&] { return seen_.item("##import_box") && seen_.item("加入清單"); }))) return;
            if (!tap(d, *seen_.item("##import_box"), [&] { return seen_.read([&] { return seen_.field_active; }); }))
                return;
            if (!send_then_tap(d, taps(lines[0] + "\n" + lines[1] + "\n" + lines[2]), *seen_.item("加入清單"))) return;
            seen_.read([&] {
                for (const store::AddressEntry& e : seen_.addresses) added.push_back(e.addr);
                left_in_box = seen_.import_text;
                return 0;
            });
        });
        EXPECT_EQ(added, lines) << "left in the box: " << left_in_box;
    }
}

// A note typed faster than the frames into a card's ✏, then a tap on the group's ✏ at once: the
// whole note is saved and the group's editor opens with its name untouched; then a name typed
// into it and a tap on the card's ✏: the whole name is saved and the note's editor opens. On the
// phone, a note typed into its editor and 確定 tapped at once saves the whole note.
TEST_F(KeyTaps, TypingStaysInTheEditorItWasTypedIn) {
    const std::string note = long_text(105, 3), name = long_text(30, 11);
    auto setup = [](app::App& a) {
        a.records.groups = GROUPS;
        a.records.addresses = ADDRESSES;
    };
    std::string saved_note, saved_name;
    std::optional<std::string> renaming, labelling;
    run(Size{1240, 860, false}, setup, [&](WindowDriver& d) {
        // The group's ✏ comes before the cards'.
        if (!(at_ = d.quiet(0, [&] { return seen_.item("✏", 1).has_value(); }))) return;
        const DrawnItem group_pencil = *seen_.item("✏", 0);
        auto typing_in = [&](const char* field) {
            return [&, field] { return seen_.item(field) && seen_.read([&] { return seen_.field_active; }); };
        };
        if (!tap(d, *seen_.item("✏", 1), typing_in("##label"))) return;
        if (!send_then_tap(d, taps(note), group_pencil)) return;
        if (!(at_ = d.quiet(*at_, typing_in("##group_name")))) return;
        seen_.read([&] {
            saved_note = seen_.addresses[0].label;
            renaming = seen_.renaming;
            return 0;
        });
        const std::optional<DrawnItem> card_pencil = seen_.item("✏", 1);
        if (!card_pencil || !send_then_tap(d, taps(name), *card_pencil)) return;
        if (!(at_ = d.quiet(*at_, typing_in("##label")))) return;
        seen_.read([&] {
            saved_name = seen_.groups[0].name;
            labelling = seen_.labelling;
            return 0;
        });
    });
    EXPECT_EQ(saved_note, note);
    EXPECT_EQ(renaming, std::optional<std::string>("我的錢包"));
    EXPECT_EQ(saved_name, name);
    EXPECT_EQ(labelling, std::optional<std::string>(note));

    std::string saved_on_phone;
    auto phone_setup = [&](app::App& a) {
        setup(a);
        a.import_box.import_open = false;
        a.view.phone_prompt = app::label_prompt(a.records, 0);
    };
    run(Size{360, 740, true}, phone_setup, [&](WindowDriver& d) {
        if (!(at_ = d.quiet(0, [&] { return seen_.read([&] { return seen_.field_active; }) && seen_.item("確定"); })))
            return;
        if (!send_then_tap(d, taps(note), *seen_.item("確定"))) return;
        saved_on_phone = seen_.read([&] { return seen_.prompt ? std::string("(still open)") : seen_.addresses[0].label; });
    });
    EXPECT_EQ(saved_on_phone, note);
}

// Lines pasted into a one-line field (LF, CRLF and CR between them) are kept apart by a space
// each, in the desktop's note editor and in the phone's editor.
TEST_F(KeyTaps, LinesPastedIntoAOneLineFieldKeepASpaceBetween) {
    const std::string pasted = "line one\nline two\r\nline three\rfour", expected = "line one line two line three four";
    const std::vector<std::pair<int, bool>> paste = {{key(XK_Control_L), true}, {key(XK_v), true}, {key(XK_v), false},
                                                     {key(XK_Control_L), false}};
    auto setup = [](app::App& a) {
        a.records.groups = GROUPS;
        a.records.addresses = ADDRESSES;
        a.import_box.import_open = false;
    };
    std::vector<std::string> saved;
    run(Size{1240, 860, false}, setup, [&](WindowDriver& d) {
        if (!(at_ = d.quiet(0, [&] { return seen_.item("✏", 1).has_value(); }))) return;
        seen_.read([&] { return seen_.clipboard = pasted; });
        if (!tap(d, *seen_.item("✏", 1), [&] { return seen_.read([&] { return seen_.field_active; }); })) return;
        if (!send(d, paste) || !send(d, taps("\n"))) return;
        saved.push_back(seen_.read([&] { return seen_.editing ? std::string("(still editing)") : seen_.addresses[0].label; }));
    });
    run(Size{360, 740, true}, [&](app::App& a) {
        setup(a);
        a.view.phone_prompt = app::label_prompt(a.records, 0);
    }, [&](WindowDriver& d) {
        seen_.read([&] { return seen_.clipboard = pasted; });
        if (!(at_ = d.quiet(0, [&] { return seen_.read([&] { return seen_.field_active; }); }))) return;
        if (!send(d, paste) || !send(d, taps("\n"))) return;
        saved.push_back(seen_.read([&] { return seen_.prompt ? std::string("(still open)") : seen_.addresses[0].label; }));
    });
    EXPECT_EQ(saved, (std::vector<std::string>{expected, expected}));
}

// A value typed out of range is refused on the status line, and the list below does not move
// when the line appears: a tap aimed at a card before lands on it. A value taken afterwards
// clears the refusal. With AMBERVANE_VIEW_PICTURES set, the window is kept as each step left it.
TEST_F(KeyTaps, ARefusalNeitherMovesTheListNorOutstaysTheNextValue) {
    auto setup = [](app::App& a) {
        a.records.groups = GROUPS;
        a.records.addresses = ADDRESSES;
        a.import_box.import_open = false;
    };
    struct Step {
        float pencil_y;
        std::string status;
    };
    std::vector<Step> steps;
    const int ctrl = key(XK_Control_L);
    run(Size{1240, 860, false}, setup, [&](WindowDriver& d) {
        seen_.pictures = viewtest::picture_folder().has_value();
        if (!(at_ = d.quiet(0, [&] { return seen_.item("✏", 1) && seen_.item("##minutes"); }))) return;
        auto step = [&] {
            keep("status_line_" + std::to_string(steps.size()));
            const std::optional<DrawnItem> pencil = seen_.item("✏", 1);
            steps.push_back(seen_.read([&] {
                return Step{pencil ? pencil->y0 : -1, seen_.status ? seen_.status->text : std::string()};
            }));
        };
        step();
        const std::optional<DrawnItem> field = seen_.item("##minutes");
        if (!field) return;
        d.key(ctrl, true);
        if (!(at_ = d.quiet(*at_))) return;
        if (!tap(d, *field, [&] { return seen_.read([&] { return seen_.field_active; }); })) return;
        d.key(ctrl, false);
        if (!(at_ = d.quiet(*at_))) return;
        if (!send(d, taps("3\n"))) return;
        step();
        // The refused value's field stays with the keyboard: the next value is typed over it.
        std::vector<std::pair<int, bool>> mend = {{key(XK_BackSpace), true}, {key(XK_BackSpace), false}};
        for (const auto& e : taps("45\n")) mend.push_back(e);
        if (!send(d, mend)) return;
        step();
    });
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].status, "超出範圍，可填 5～1440");
    EXPECT_EQ(steps[1].pencil_y, steps[0].pencil_y) << "the list moved when the refusal appeared";
    EXPECT_EQ(steps[2].status, "") << "the refusal outstayed the value taken after it";
    EXPECT_EQ(steps[2].pencil_y, steps[0].pencil_y);
}

// A group name over 40 characters is refused and the editor stays open with it and the keyboard:
// one Backspace and Enter rename the group to the 40 characters left. Escape in a refused editor
// leaves the name as it was. With AMBERVANE_VIEW_PICTURES set, the refused editor is kept.
TEST_F(KeyTaps, ARefusedGroupNameStaysInItsEditor) {
    const std::string name = long_text(41, 5);
    auto setup = [](app::App& a) {
        a.records.groups = GROUPS;
        a.records.addresses = ADDRESSES;
        a.import_box.import_open = false;
    };
    for (const KeySym last : {XK_BackSpace, XK_Escape}) {
        SCOPED_TRACE(last == XK_Escape ? "Escape" : "Backspace");
        std::optional<std::string> refused_in_editor;
        std::string status, saved;
        bool closed = false;
        run(Size{1240, 860, false}, setup, [&](WindowDriver& d) {
            seen_.pictures = viewtest::picture_folder().has_value();
            if (!(at_ = d.quiet(0, [&] { return seen_.item("✏", 0).has_value(); }))) return;
            if (!tap(d, *seen_.item("✏", 0), [&] { return seen_.read([&] { return seen_.field_active; }); })) return;
            if (!send(d, taps(name + "\n"))) return;
            seen_.read([&] {
                refused_in_editor = seen_.renaming;
                status = seen_.status ? seen_.status->text : std::string();
                return 0;
            });
            keep("refused_group_name");
            std::vector<std::pair<int, bool>> end = {{key(last), true}, {key(last), false}};
            if (last == XK_BackSpace) end.insert(end.end(), {{key(XK_Return), true}, {key(XK_Return), false}});
            if (!send(d, end)) return;
            seen_.read([&] {
                closed = !seen_.renaming;
                saved = seen_.groups[0].name;
                return 0;
            });
        });
        EXPECT_EQ(refused_in_editor, std::optional<std::string>(name));
        EXPECT_EQ(status, "群組名稱最多 40 個字");
        EXPECT_TRUE(closed);
        EXPECT_EQ(saved, last == XK_Escape ? std::string("我的錢包") : name.substr(0, 40));
    }
}
