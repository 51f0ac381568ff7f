#include "base/release.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Where and how many of the elements handed over were freed.
struct Frees {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<std::size_t> count{0};
};

struct Element {
    std::shared_ptr<Frees> frees;
    explicit Element(std::shared_ptr<Frees> f) : frees(std::move(f)) {}
    Element(Element&&) noexcept = default;
    Element& operator=(Element&&) noexcept = default;
    ~Element() {
        if (!frees) return;  // moved from
        {
            std::lock_guard lock(frees->mutex);
            frees->threads.insert(std::this_thread::get_id());
        }
        ++frees->count;
    }
};

}  // namespace

// A large container handed over is freed on another thread, whole, a part at a time as the
// window's frames come; the caller never frees any of it.
TEST(Release, ContainersAreFreedElsewhereAPartAFrame) {
    constexpr std::size_t N = 3 * base::RELEASED_PER_PART + 7;
    auto frees = std::make_shared<Frees>();
    std::vector<Element> list;
    std::map<int, Element> map;
    for (std::size_t i = 0; i < N; ++i) {
        list.emplace_back(frees);
        map.emplace(static_cast<int>(i), Element(frees));
    }
    base::release_elsewhere(std::move(list));
    base::release_elsewhere(std::move(map));
    base::release_elsewhere(std::make_unique<Element>(frees));  // not a container: freed whole
    while (frees->count < 2 * N + 1) {
        base::release_pace_frame();
        std::this_thread::yield();
    }
    base::wait_for_releases();
    EXPECT_EQ(frees->count, 2 * N + 1);
    std::lock_guard lock(frees->mutex);
    EXPECT_FALSE(frees->threads.contains(std::this_thread::get_id()));
}
