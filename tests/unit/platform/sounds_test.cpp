#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "platform/sounds.h"

namespace {

std::ptrdiff_t threads_of_this_process() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{});
}

}  // namespace

// A burst of beeps (an alarm that went on while the window was busy) plays on one sound thread,
// not on one thread per beep.
TEST(EventSound, BeepsShareOneSoundThread) {
    const auto before = threads_of_this_process();
    for (int i = 0; i < 50; ++i) platform::play_event_sound(i % 2 ? "dialog-error" : "dialog-warning");
    EXPECT_LE(threads_of_this_process() - before, 1);
}
