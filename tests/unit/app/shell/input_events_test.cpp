// How the window's input is shared out among frames: each frame shows a key or a button in one
// state, reads a key with the modifiers held when it went down, takes a burst of typing whole,
// keeps characters and the keys that edit in the order they came, and lets no click act before
// the keys that came ahead of it.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/shell/input_events.h"

namespace {

using app::InputEvent;
using app::InputKind;

InputEvent down(int key, int mods = 0) { return {InputKind::Key, key, true, 0, mods}; }
InputEvent up(int key, int mods = 0) { return {InputKind::Key, key, false, 0, mods}; }
InputEvent typed(char32_t c) { return {InputKind::Character, -1, false, c}; }
InputEvent move(float x, float y) { return {InputKind::Move, -1, false, 0, 0, x, y}; }
InputEvent press() { return {InputKind::Button, GLFW_MOUSE_BUTTON_LEFT, true}; }
InputEvent release() { return {InputKind::Button, GLFW_MOUSE_BUTTON_LEFT, false}; }
InputEvent wheel(float y) { return {InputKind::Wheel, -1, false, 0, 0, 0, y}; }

// A letter typed: its press, its character and its release.
std::vector<InputEvent> letter(char c) { return {down(GLFW_KEY_A + (c - 'a')), typed(c), up(GLFW_KEY_A + (c - 'a'))}; }

std::vector<InputEvent> operator+(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The frames a queue is shared out into: the number of events each one takes.
std::vector<std::size_t> frames(const std::vector<InputEvent>& events) {
    app::InputQueue queue;
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputKind::Key: queue.key(e.code, e.down, e.mods); break;
        case InputKind::Character: queue.character(e.character); break;
        case InputKind::Move: queue.move(e.x, e.y); break;
        case InputKind::Button: queue.button(e.code, e.down); break;
        case InputKind::Wheel: queue.wheel(e.x, e.y); break;
        }
    }
    std::vector<std::size_t> out;
    while (queue.waiting()) {
        std::size_t n = 0;
        queue.feed_frame([&n](const InputEvent&) { ++n; });
        out.push_back(n);
    }
    return out;
}

}  // namespace

TEST(InputEvents, EachFrameTakesWhatItCanShowTruthfully) {
    constexpr int A = GLFW_KEY_A, BACK = GLFW_KEY_BACKSPACE, HOME = GLFW_KEY_HOME, RET = GLFW_KEY_ENTER;
    constexpr int CTRL = GLFW_KEY_LEFT_CONTROL, SHIFT = GLFW_KEY_LEFT_SHIFT, KP1 = GLFW_KEY_KP_1, V = GLFW_KEY_V;
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        std::vector<std::size_t> frames;
    };
    const std::vector<Case> cases = {
        {"a tap: down, then up a frame later", {down(BACK), up(BACK)}, {1, 1}},
        {"a burst of typing goes in one frame, a letter typed twice included", letter('a') + letter('b') + letter('a'), {9}},
        {"an upper-case letter: Shift changing between the letters types in the same frame",
         std::vector<InputEvent>{down(SHIFT), down(A, GLFW_MOD_SHIFT), typed('A'), up(A, GLFW_MOD_SHIFT), up(SHIFT)} +
             letter('b') + std::vector<InputEvent>{down(SHIFT)},
         {9}},
        {"Backspace waits for the characters before it, and the character after it for the next frame",
         {typed('a'), typed('b'), down(BACK), up(BACK), typed('c')}, {2, 1, 2}},
        {"lines typed with Return between them: each line, then Return, then the next line",
         letter('a') + std::vector<InputEvent>{down(RET), up(RET)} + letter('b'), {3, 1, 4}},
        {"Ctrl+Home: the chord in one frame, the releases in the next", {down(CTRL), down(HOME, GLFW_MOD_CONTROL), up(HOME, GLFW_MOD_CONTROL), up(CTRL)}, {2, 2}},
        {"Ctrl after typing waits: the typing is never read as a shortcut",
         letter('a') + std::vector<InputEvent>{down(CTRL), down(V, GLFW_MOD_CONTROL), up(V, GLFW_MOD_CONTROL), up(CTRL)},
         {3, 2, 2}},
        {"Shift after an acting key waits: Home was pressed without it", {down(HOME), down(SHIFT), up(HOME), up(SHIFT)},
         {1, 3}},
        {"a character after a modifier's release waits for the frame without it",
         {down(CTRL), down(A, GLFW_MOD_CONTROL), up(A, GLFW_MOD_CONTROL), up(CTRL), typed('x')}, {2, 2, 1}},
        {"the keypad's digits type as the letters do", {down(KP1), typed('1'), up(KP1)}, {3}},
        {"a tap: its press and its release each in a frame, the move before it with the press",
         {move(1, 1), move(5, 5), press(), release()}, {3, 1}},
        {"a tap after typing acts only in the frame after the typing",
         letter('a') + letter('b') + std::vector<InputEvent>{move(9, 9), press(), release()}, {7, 1, 1}},
        {"typing after a tap waits for the release", {press(), release(), typed('a'), typed('b')}, {1, 1, 2}},
        {"a move after a press waits: the press is where the pointer was, the release where it went",
         {move(1, 1), press(), move(7, 7), release()}, {2, 2}},
        {"the wheel's turns merge, a move after them waits", {move(1, 1), wheel(1), wheel(1), move(3, 3), wheel(-1)},
         {3, 2}},
        {"one character", {typed('x')}, {1}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(frames(c.events), c.frames) << c.what;
}

// The pointer's state as the frames show it: where it went last, the buttons held, the wheel's
// turn; a pointer that leaves while a button is held stays where it was seen.
TEST(InputEvents, ThePointerIsWhereItsEventsLeftIt) {
    app::PointerState p;
    for (const InputEvent& e : {move(3, 4), move(10, 20), press(), wheel(2), wheel(-0.5f)}) app::apply_pointer_event(p, e);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_TRUE(p.down[0]);
    EXPECT_EQ(p.wheel, 1.5f);
    app::apply_pointer_event(p, move(app::NO_POINTER, app::NO_POINTER));
    EXPECT_EQ(p.x, 10) << "dragged out of the window";
    app::apply_pointer_event(p, release());
    app::apply_pointer_event(p, move(app::NO_POINTER, app::NO_POINTER));
    EXPECT_EQ(p.x, app::NO_POINTER);
    EXPECT_FALSE(p.down[0]);
}
