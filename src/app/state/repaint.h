// The shared handle through which any thread (query and transaction workers included) asks the
// window for a new frame. The window side fills in how it is woken; workers only call it.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace app {

class RepaintHandle {
public:
    explicit RepaintHandle(std::function<void()> wake) : wake_(std::move(wake)) {}
    // Safe from any thread; does nothing when the window has no waker (tests, headless runs).
    void request_repaint() const {
        if (wake_) wake_();
    }

private:
    std::function<void()> wake_;
};

// Shared handle of the GUI context as workers see it; may be null.
using GuiHandle = std::shared_ptr<const RepaintHandle>;

}  // namespace app
