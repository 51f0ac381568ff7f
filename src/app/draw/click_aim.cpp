/*
 * Keeps a click from acting on a control that slid under a resting pointer after the user's last
 * press. Toolkit context hooks feed one ClickAim each frame. At frame start it may erase a fresh
 * left press before any widget sees it, judging by the control hovered when the previous frame
 * ended. At frame end it records what was drawn under the pointer and may cancel an activation on
 * a control that arrived in that same frame. RowIds scopes fold each row's key into the hovered id
 * through hovered_row.
 */
#include "app/draw/click_aim.h"

#include <imgui_internal.h>

#include <utility>

namespace app {

// The pointer rests only near the last press and only while no wheel or key input came. Squared
// distances avoid a root: slack 6 allows a drift of (3,5), since 34 <= 36.
bool ClickAim::rests(const Frame& f, float slack) const {
    if (!rest_ || !f.pointer_in || f.wheel || f.keys) return false;
    const ImVec2 d(f.pointer.x - rest_->x, f.pointer.y - rest_->y);
    return d.x * d.x + d.y * d.y <= slack * slack;
}

// drops_press shifts press_before_at_ before asking, so it holds the press before the one judged.
// With 0.3 s and a control arriving at 1.02, a press at 1.2 is unaimed (0.18 s later); a later
// press at 1.5 is not (0.48 s after arrival, 0.3 s after the press before).
bool ClickAim::unaimed(ImGuiID target, double time, double double_click) const {
    return arrived_ != 0 && target == arrived_ &&
           (time - arrived_at_ < double_click || time - press_before_at_ < double_click);
}

bool ClickAim::drops_press(const Frame& f, double double_click, float slack) {
    // Shifted for dropped presses too, so a chain of quick presses stays blocked.
    if (f.pressed) press_before_at_ = std::exchange(last_press_at_, f.time);
    // This frame's hovered control is unknown yet, so the one under the pointer when the last
    // frame ended stands in.
    dropped_ = f.pressed && rests(f, slack) && unaimed(under_, f.time, double_click);
    return dropped_;
}

bool ClickAim::takes_back(const Frame& f, double double_click, float slack) {
    // Moving, scrolling or typing ends the rest, and any arrival with it.
    if (!rests(f, slack)) {
        rest_.reset();
        arrived_ = 0;
    }
    // A control other than the one pressed, under a pointer that stayed: it came there.
    if (rest_ && f.hovered != 0 && f.hovered != aimed_ && f.hovered != arrived_) {
        arrived_ = f.hovered;
        arrived_at_ = f.time;
    }
    // Read by the next frame's drops_press.
    under_ = f.hovered;
    // A dropped press reached no widget, so it is neither taken back nor counted as aimed.
    const bool dropped = std::exchange(dropped_, false);
    if (!f.pressed && !dropped) return false;
    const bool taken_back = !dropped && rest_ && unaimed(f.hovered, f.time, double_click);
    // Every press, counted or not, sets the new rest point.
    rest_ = f.pointer;
    // A press dropped or taken back leaves the arrival as it was: a third quick press is not
    // aimed either.
    if (!dropped && !taken_back) {
        aimed_ = f.hovered;
        arrived_ = 0;
    }
    return taken_back;
}

namespace {

// The row (its key) of the control under the pointer in the frame being built. UI thread only.
ImGuiID hovered_row = 0;

// The rule and optional clock shared by the three hooks of one context; forget deletes it at
// shutdown.
struct Aim {
    ClickAim rule;
    double (*clock)() = nullptr;
};

// A key-down duration of exactly zero marks a key that went down in this frame.
bool keys_came(const ImGuiIO& io) {
    if (io.InputQueueCharacters.Size > 0) return true;
    for (float held : io.KeysDownDuration)
        if (held == 0.0f) return true;
    return false;
}

ClickAim::Frame frame_of(const ImGuiContext& g, const Aim& aim, ImGuiID hovered) {
    const ImGuiIO& io = g.IO;
    ClickAim::Frame f;
    f.time = aim.clock ? aim.clock() : g.Time;
    f.pointer = io.MousePos;
    f.pointer_in = ImGui::IsMousePosValid(&io.MousePos);
    f.wheel = io.MouseWheel != 0 || io.MouseWheelH != 0;
    f.keys = keys_came(io);
    // Seeding with the row makes equal toolkit ids in different rows hash apart.
    f.hovered = hovered == 0 ? 0 : ImHashData(&hovered_row, sizeof hovered_row, hovered);
    f.pressed = io.MouseClicked[ImGuiMouseButton_Left];
    return f;
}

void start_of_frame(ImGuiContext* ctx, ImGuiContextHook* hook) {
    ImGuiContext& g = *ctx;
    Aim& aim = *static_cast<Aim*>(hook->UserData);
    // Rows drawn in the new frame set it again from zero.
    hovered_row = 0;
    if (!aim.rule.drops_press(frame_of(g, aim, 0), g.IO.MouseDoubleClickTime, g.IO.MouseDoubleClickMaxDist)) return;
    // Clearing both flags before widgets run means the press activates nothing and completes no
    // double-click.
    g.IO.MouseClicked[ImGuiMouseButton_Left] = false;
    g.IO.MouseDoubleClicked[ImGuiMouseButton_Left] = false;
}

void end_of_frame(ImGuiContext* ctx, ImGuiContextHook* hook) {
    ImGuiContext& g = *ctx;
    Aim& aim = *static_cast<Aim*>(hook->UserData);
    // Only the activation of the control the press was taken back from is cleared, so its release
    // clicks nothing.
    if (aim.rule.takes_back(frame_of(g, aim, g.HoveredId), g.IO.MouseDoubleClickTime, g.IO.MouseDoubleClickMaxDist) &&
        g.ActiveId == g.HoveredId)
        ImGui::ClearActiveID();
}

void forget(ImGuiContext*, ImGuiContextHook* hook) { delete static_cast<Aim*>(hook->UserData); }

void add_hook(ImGuiContext* context, ImGuiContextHookType type, ImGuiContextHookCallback callback, Aim* aim) {
    ImGuiContextHook hook;
    hook.Type = type;
    hook.Callback = callback;
    hook.UserData = aim;
    ImGui::AddContextHook(context, &hook);
}

}  // namespace

RowIds::RowIds(std::size_t place, ImGuiID key)
    : key_(key), hovered_before_(GImGui->HoveredId), row_before_(hovered_row) {
    ImGui::PushID(static_cast<int>(place));
}

RowIds::~RowIds() {
    ImGui::PopID();
    // The hovered id changed while this row drew, so the hovered control lies within it.
    if (GImGui->HoveredId == hovered_before_) return;
    // The control under the pointer is in this row (in a row within it, when one claimed it).
    const ImGuiID within = hovered_row != row_before_ ? hovered_row : 0;
    hovered_row = ImHashData(&key_, sizeof key_, within);
}

void aim_clicks(ImGuiContext* context, double (*clock)()) {
    // One Aim serves all three hooks.
    auto* aim = new Aim{ClickAim{}, clock};
    add_hook(context, ImGuiContextHookType_NewFramePost, start_of_frame, aim);
    add_hook(context, ImGuiContextHookType_EndFramePre, end_of_frame, aim);
    add_hook(context, ImGuiContextHookType_Shutdown, forget, aim);
}

}  // namespace app
