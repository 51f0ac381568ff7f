// The event loop's sleep: until the window system has input for the window, another thread asks
// for a frame, or a time is up. The window library's own wake-up for other threads sends an
// event through the window's X connection from that thread, and its wait watches only that
// connection: a thread writing to it can read the user's pointer moves and presses off the
// connection into the library's queue, where a wait already asleep does not see them; the tap
// then waits, unanswered, for whatever comes next. Here other threads never touch the
// connection: they wake the loop through a counter of its own, which the sleep watches too.
#pragma once

#include <optional>

namespace app {

class EventWait {
public:
    // After the window library started (it tells whether the window is on X).
    EventWait();
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // Any thread: ends the sleep (or the next one, when none is under way).
    void wake();
    // The UI thread: sleeps until input comes, wake() is called or `seconds` pass (none: no
    // limit), then hands the window library what came.
    void wait(std::optional<double> seconds);

private:
    int counter_ = -1;  // none: not on X, the library's own wait and wake-up serve
};

}  // namespace app
