// A thread started on first need and kept for the process's life, for work that waits for more
// work: the run's records writer, the desktop bus, the sounds.
#pragma once

#include <functional>
#include <thread>

namespace base {

// Not thread-safe: the owner calls it under its own lock.
class KeptThread {
public:
    // True when the thread runs: started now when it was not. False when no thread can be had;
    // the next call tries again.
    bool start(const std::function<void()>& body) {
        if (started_) return true;
        try {
            std::thread t(body);
            id_ = t.get_id();
            t.detach();
            started_ = true;
        } catch (...) {
        }
        return started_;
    }
    bool started() const { return started_; }
    std::thread::id id() const { return id_; }

private:
    bool started_ = false;
    std::thread::id id_;
};

}  // namespace base
