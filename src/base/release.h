// Freeing a large structure (tens of thousands of strings, a map of a whole list) costs the
// thread that does it about as much as building it did. release_elsewhere hands such a value to
// a thread kept for the purpose, which frees it; the caller goes on at once.
//
// The allocator keeps the books of freed memory in the heap it came from, and the thread that
// allocated it (the window's) settles them in its next allocations: a container freed whole
// there would cost that thread's next frame about as much as freeing it. A container is
// therefore freed a part at a time, a part per frame of the window (release_pace_frame), or one
// every RELEASE_PART_WAIT when no frame comes.
#pragma once

#include <chrono>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

namespace base {

// Elements of a container freed in one part, and the longest wait between two parts.
inline constexpr std::size_t RELEASED_PER_PART = 256;
inline constexpr std::chrono::milliseconds RELEASE_PART_WAIT{100};

// Frees `held` on the releasing thread (on the caller's when no thread can be had).
void release_owner_elsewhere(std::shared_ptr<void> held);

// Starts the releasing thread ahead of its first value: starting a thread costs the caller
// more than a frame's work, so a window starts it with itself rather than in a frame.
void ready_releases();

// Called as each frame of the window starts: lets the releasing thread free its next part.
void release_pace_frame();

// Between two parts of a value being freed: on the releasing thread, waits for the next frame
// (at most RELEASE_PART_WAIT); on any other thread, returns at once.
void released_part();

namespace release_detail {

template <class T>
concept Container = requires(T& c) {
    c.size();
    c.erase(c.begin(), c.end());
};

// A container is taken apart a part at a time (a vector from its end, so that nothing moves).
template <class T>
struct Released {
    T value;
    ~Released() {
        if constexpr (Container<T>) {
            while (value.size() > RELEASED_PER_PART) {
                if constexpr (requires { value.pop_back(); }) {
                    value.erase(value.end() - static_cast<std::ptrdiff_t>(RELEASED_PER_PART), value.end());
                } else {
                    value.erase(value.begin(), std::next(value.begin(), static_cast<std::ptrdiff_t>(RELEASED_PER_PART)));
                }
                released_part();
            }
        }
    }
};

}  // namespace release_detail

template <class T>
void release_elsewhere(T&& value) {
    static_assert(!std::is_lvalue_reference_v<T>, "hand the value over: release_elsewhere(std::move(v))");
    release_owner_elsewhere(std::make_shared<release_detail::Released<std::decay_t<T>>>(std::move(value)));
}

// Gives the heap's free memory back to the system, of every thread's arena, on the releasing
// thread while the window draws no frame: between two parts of what it frees, or else once
// everything handed over so far is freed. The allocator keeps what a large structure or a
// finished thread freed for its own later use, never lending it to the rest of the system.
void give_back_freed_memory();

// Returns once everything handed over so far is freed (without frames, a large container takes
// a RELEASE_PART_WAIT a part).
void wait_for_releases();

}  // namespace base
