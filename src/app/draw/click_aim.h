// A click acts only on what the user aimed at. A click that moves rows (a delete, a move up, a
// move to another group) or closes a window (a prompt, a menu) brings another control under a
// pointer that has not moved; the second press of a double-click, or a click a moment late,
// would land on that control, which the user never saw there. So a control that came under the
// resting pointer after the user's last press takes no press until the double-click time has
// passed since it got there, nor one within the double-click time of the press before (the third
// of a triple-click, and so on: however many clicks, one action); a press on it after that counts
// as any other.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <optional>

namespace app {

// The rule, from what each frame showed.
class ClickAim {
public:
    struct Frame {
        double time = 0;          // seconds
        ImVec2 pointer{};         // where the pointer is
        bool pointer_in = false;  // whether it is over the window at all
        bool wheel = false;       // the wheel turned: the user looks for something else
        bool keys = false;        // a key went down or a character came: the last click is not
                                  // what changed the screen
        ImGuiID hovered = 0;      // the control under the pointer as the frame drew it (and the
                                  // row it stands in), 0 for none
        bool pressed = false;     // the left button went down in this frame
    };
    // At the start of a frame with a press, before any control has seen it (`hovered` unknown
    // yet): true when the press must be dropped, as it would land on a control that came under
    // the resting pointer less than `double_click` seconds ago, or since a press less than that
    // before it; `slack` is how far the pointer may drift and still rest.
    bool drops_press(const Frame& frame, double double_click, float slack);
    // At the end of a frame: what it drew under the pointer, and its press unless it was dropped.
    // True when that press landed on a control that came there in this very frame: it must be
    // taken back.
    bool takes_back(const Frame& frame, double double_click, float slack);

private:
    bool rests(const Frame& frame, float slack) const;
    bool unaimed(ImGuiID target, double time, double double_click) const;

    std::optional<ImVec2> rest_;  // where the last press was, while the pointer stays there
    ImGuiID aimed_ = 0;           // the control the last press that counted was on
    ImGuiID arrived_ = 0;         // a control that came under the resting pointer since
    double arrived_at_ = 0;
    // When the last press was read, and the one before it, dropped or not (none yet: long ago).
    double last_press_at_ = -1e9, press_before_at_ = -1e9;
    ImGuiID under_ = 0;           // the control under the pointer when the last frame ended
    bool dropped_ = false;        // this frame's press was dropped
};

// The scope of a list row: its ids by its place (as the toolkit keeps state by id), and a key
// for what it stands for (an address, a group's name). A row that moves into another's place
// holds the same ids, but the rule tells its controls apart from those of the row that was
// there. A list of rows opens one for each row it draws (ui::LazyList does).
class RowIds {
public:
    RowIds(std::size_t place, ImGuiID key);
    ~RowIds();
    RowIds(const RowIds&) = delete;
    RowIds& operator=(const RowIds&) = delete;

private:
    ImGuiID key_, hovered_before_, row_before_;
};

// Puts the rule on a toolkit context (the window's, a test's): a press on a control that came
// under the resting pointer reaches no control (nor a double-click), or is taken back at the end
// of the frame when the control came there in that frame; either way its release clicks nothing.
// `clock` (seconds) times a press when its frame starts, which is when it was read, and a control
// when the frame that brought it is built, which is when it is shown: a frame slow to draw then
// counts against the control, never for it. Without one, the toolkit's frame time serves.
void aim_clicks(ImGuiContext* context, double (*clock)() = nullptr);

}  // namespace app
