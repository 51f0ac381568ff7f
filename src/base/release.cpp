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

// How many times the memory's give-back waits for a pause in the window's frames (each wait
// ends at the next frame) before it leaves the memory to the next give-back.
constexpr int GIVE_BACK_WAITS = 100;

// Gives the free memory of every arena back. The allocator holds each arena while it does, so
// it is done while the window draws no frame, never in the middle of one.
void give_back_now() { ::malloc_trim(0); }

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
    const bool frame_came = r.frame.wait_for(lock, RELEASE_PART_WAIT, [&] { return r.frames != seen; });
    if (!frame_came && std::exchange(r.give_back, false)) {
        lock.unlock();
        give_back_now();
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
        if (!releasing_thread) return;  // never on the window's thread
        Releaser& r = releaser();
        std::unique_lock lock(r.mutex);
        r.give_back = false;
        // A pause in the window's frames; a window that draws on and on keeps the memory.
        for (int waits = 0;; ++waits) {
            if (waits == GIVE_BACK_WAITS) return;
            const std::uint64_t seen = r.frames;
            if (!r.frame.wait_for(lock, RELEASE_PART_WAIT, [&] { return r.frames != seen; })) break;
        }
        lock.unlock();
        give_back_now();
    }));
}

void wait_for_releases() {
    Releaser& r = releaser();
    std::unique_lock lock(r.mutex);
    r.done.wait(lock, [&] { return r.queue.empty() && !r.busy; });
}

}  // namespace base
