// Freeing a large structure (tens of thousands of strings, a map of a whole list) costs the
// thread that does it about as much as building it did. release_elsewhere hands such a value to
// a thread kept for the purpose, which frees it; the caller goes on at once.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace base {

// Frees `held` on the releasing thread (on the caller's when no thread can be had).
void release_owner_elsewhere(std::shared_ptr<void> held);

template <class T>
void release_elsewhere(T&& value) {
    static_assert(!std::is_lvalue_reference_v<T>, "hand the value over: release_elsewhere(std::move(v))");
    release_owner_elsewhere(std::make_shared<std::decay_t<T>>(std::move(value)));
}

// Returns once everything handed over so far is freed.
void wait_for_releases();

}  // namespace base
