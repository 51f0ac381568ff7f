#include "base/release.h"

#include <malloc.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

#include "base/kept_thread.h"

namespace base {

namespace {

struct Releaser {
    std::mutex mutex;
    std::condition_variable work, done, frame;
    std::uint64_t frames = 0;  // frames of the window begun
    std::deque<std::shared_ptr<void>> queue;
    bool busy = false;
    bool give_back = false;  // asked for while a value is being freed: done between its parts
    KeptThread thread;
};

// Never destroyed: the thread may still be freeing while the process ends.
Releaser& releaser() {
    static Releaser* r = new Releaser;
    return *r;
}

thread_local bool releasing_thread = false;

void release_loop() {
    releasing_thread = true;
    Releaser& r = releaser();
    std::unique_lock lock(r.mutex);
    for (;;) {
        r.work.wait(lock, [&] { return !r.queue.empty(); });
        std::shared_ptr<void> held = std::move(r.queue.front());
        r.queue.pop_front();
        r.busy = true;
        lock.unlock();
        held.reset();
        lock.lock();
        r.busy = false;
        if (r.queue.empty()) r.done.notify_all();
    }
}

}  // namespace

void release_pace_frame() {
    Releaser& r = releaser();
    {
        std::lock_guard lock(r.mutex);
        ++r.frames;
    }
    r.frame.notify_all();
}

void released_part() {
    if (!releasing_thread) return;
    Releaser& r = releaser();
    std::unique_lock lock(r.mutex);
    const std::uint64_t seen = r.frames;
    r.frame.wait_for(lock, RELEASE_PART_WAIT, [&] { return r.frames != seen; });
    if (std::exchange(r.give_back, false)) {
        lock.unlock();
        ::malloc_trim(0);
    }
}

void release_owner_elsewhere(std::shared_ptr<void> held) {
    Releaser& r = releaser();
    {
        std::lock_guard lock(r.mutex);
        if (r.thread.start(release_loop)) {
            r.queue.push_back(std::move(held));
            r.work.notify_one();
            return;
        }
    }
    held.reset();  // no thread: freed here, outside the lock
}

void ready_releases() {
    Releaser& r = releaser();
    std::lock_guard lock(r.mutex);
    (void)r.thread.start(release_loop);
}

void give_back_freed_memory() {
    // A long list's structures take hundreds of parts to free: what is free already (a finished
    // worker's arena) goes back between two of them, and the rest once they are all freed.
    Releaser& r = releaser();
    {
        std::lock_guard lock(r.mutex);
        r.give_back = true;
    }
    release_owner_elsewhere(std::shared_ptr<void>(nullptr, [](void*) {
        {
            std::lock_guard lock(releaser().mutex);
            releaser().give_back = false;
        }
        ::malloc_trim(0);
    }));
}

void wait_for_releases() {
    Releaser& r = releaser();
    std::unique_lock lock(r.mutex);
    r.done.wait(lock, [&] { return r.queue.empty() && !r.busy; });
}

}  // namespace base
