// How the window's key events are shared out among frames: each frame shows a key in one state,
// reads a key with the modifiers held when it went down, and inserts a character only where it
// stands among the keys that edit.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/shell/key_events.h"

namespace {

using app::KeyEvent;

KeyEvent down(int key) { return {key, true, 0, 0}; }
KeyEvent up(int key) { return {key, false, 0, 0}; }
KeyEvent typed(char32_t c) { return {-1, false, c, 0}; }

// The frames a queue is shared out into: the number of events each one takes.
std::vector<std::size_t> frames(const std::vector<KeyEvent>& events) {
    app::KeyQueue queue;
    for (const KeyEvent& e : events) {
        if (e.key < 0) queue.character(e.character);
        else queue.key(e.key, e.down, e.mods);
    }
    std::vector<std::size_t> out;
    while (queue.waiting()) {
        std::size_t n = 0;
        queue.feed_frame([&n](const KeyEvent&) { ++n; });
        out.push_back(n);
    }
    return out;
}

}  // namespace

TEST(KeyEvents, EachFrameTakesWhatItCanShowTruthfully) {
    constexpr int A = GLFW_KEY_A, B = GLFW_KEY_B, BACK = GLFW_KEY_BACKSPACE, HOME = GLFW_KEY_HOME;
    constexpr int CTRL = GLFW_KEY_LEFT_CONTROL, SHIFT = GLFW_KEY_LEFT_SHIFT, KP1 = GLFW_KEY_KP_1;
    struct Case {
        const char* what;
        std::vector<KeyEvent> events;
        std::vector<std::size_t> frames;
    };
    const std::vector<Case> cases = {
        {"a tap: down, then up a frame later", {down(BACK), up(BACK)}, {1, 1}},
        {"typing: a letter's press with its character, then its release with the next letter", {down(A), typed('a'), up(A), down(B), typed('b'), up(B)},
         {2, 3, 1}},
        {"a character after Backspace waits, so Backspace takes what came before it",
         {typed('a'), typed('b'), down(BACK), up(BACK), typed('c')}, {3, 2}},
        {"Ctrl+Home: the chord in one frame, the releases in the next", {down(CTRL), down(HOME), up(HOME), up(CTRL)}, {2, 2}},
        {"a modifier after a key waits: Home was pressed without Shift", {down(HOME), down(SHIFT), up(HOME), up(SHIFT)},
         {1, 2, 1}},
        {"a character after a modifier's release waits for the frame without it",
         {down(CTRL), down(A), up(A), up(CTRL), typed('x')}, {2, 2, 1}},
        {"the keypad's digits type as the letters do", {down(KP1), typed('1'), up(KP1)}, {2, 1}},
        {"one character", {typed('x')}, {1}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(frames(c.events), c.frames) << c.what;
}
