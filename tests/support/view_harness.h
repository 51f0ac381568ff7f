// Views drawn without a window or display: a toolkit context of its own on the window's real
// fonts (their atlas built once per process), frames drawn on demand, and mouse and keyboard
// input simulated over a few frames. Controls are found by their text in the record the widget
// helpers keep of each frame, so a test says "click 確定刪除" and looks at the actions queued
// and the App fields changed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <imgui.h>

#include "app/state/app_state.h"
#include "app/state/ui_action.h"
#include "app/widgets/item_log.h"

namespace viewtest {

using app::ui::DrawnItem;

struct Screen {
    float width = 1240, height = 860;
    bool phone = false;  // the phone layout's text sizes and spacing
};

class ViewHarness {
public:
    explicit ViewHarness(Screen screen = {});
    ~ViewHarness();
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    using Body = std::function<void()>;
    // Draws one frame with `body` inside a window covering the screen; the body is kept for the
    // frames that the input steps below draw.
    void frame(Body body);
    void frame();
    // Draws one frame whose body opens its own windows.
    void bare_frame(Body body);
    // Draws frames until one leaves the layout as the frame before it did and nothing asked for
    // another, as the window does after a change (rows out of view measured again, a panel
    // placed by a size measured in the frame before), at most 24. Returns the frames drawn.
    int settle();

    // The items drawn in the last frame, in drawing order.
    const std::vector<DrawnItem>& items() const { return last_.items; }
    // The n-th (from 0) item whose label or whole id is `text`; null when there is none.
    const DrawnItem* find(std::string_view text, int nth = 0) const;
    bool shows(std::string_view text) const { return find(text) != nullptr; }
    // The labels of the items of a kind, in drawing order.
    std::vector<std::string> labels(app::ui::ItemKind kind) const;

    // Points at the centre of an item, presses and releases the left button (a frame each),
    // then draws one frame more so the items show the result. False, without input, when the
    // item is not drawn or clipped away.
    bool click(std::string_view text, int nth = 0);
    // The same with Ctrl held: a drag field turns into a text field.
    bool ctrl_click(std::string_view text, int nth = 0);
    void click_at(ImVec2 point, bool ctrl = false);
    // Double-clicks at the centre of an item as a user does: a press and a release, 0.12 s, a
    // press and a release (a frame each), then one frame more. False, without input, when the
    // item is not drawn or clipped away.
    bool double_click(std::string_view text, int nth = 0);
    void double_click_at(ImVec2 point);
    // Moves the pointer (one frame).
    void hover(ImVec2 point);
    bool hover(std::string_view text, int nth = 0);
    // Types UTF-8 text into the field that has the keyboard focus (one frame).
    void type(std::string_view text);
    // Presses and releases a key (ImGuiKey_Enter, ImGuiKey_Escape, ...), a frame each.
    void press(ImGuiKey key);
    // Types a value into a drag field: Ctrl+click turns it into a text field, then the text and
    // Enter. False, without input, when the field is not drawn.
    bool type_into(std::string_view field, std::string_view text, int nth = 0);

    // How many characters the last frame drew as a font's replacement mark: characters that
    // font has no glyph for (a "?" typed as text counts too while a font's mark is "?").
    int replacement_marks() const;

    ImGuiContext* context() const { return ctx_; }

private:
    void draw(bool host_window);
    void draw_once(bool host_window);
    // Calls `act` with the centre of the item; false when it is not drawn or clipped away.
    bool point_at(std::string_view text, int nth, const std::function<void(ImVec2)>& act);
    ImGuiContext* ctx_ = nullptr;
    Body body_;
    bool host_ = true;
    app::ui::ItemLog log_, last_;
};

// Whether a queued action is of the given kind.
template <class T>
bool is(const app::UiAction& action) {
    return std::holds_alternative<T>(action);
}

// A small App: two groups ("我的錢包" and the watch group "觀察名單") and three addresses (a
// Bitcoin address, a cold Ethereum address in the first group, a TRON address in the second),
// default settings, no prices, nothing on disk.
std::unique_ptr<app::App> fixture_app();
// The addresses of fixture_app(), in its order.
inline const std::string BTC = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
inline const std::string EVM = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
inline const std::string TRON = "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7";

}  // namespace viewtest
