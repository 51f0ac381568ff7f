// The bus thread connects by itself: a caller never waits on the bus, and every task it queued
// hears once that the bus cannot be reached.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/session_bus.h"
#include "support/xvfb.h"

using namespace std::chrono_literals;

namespace {

// A socket where a session bus would listen that takes connections and never answers them: the
// handshake hangs until the socket closes.
class SilentBus {
public:
    SilentBus() {
        path_ = (std::filesystem::temp_directory_path() / ("ambervane_silent_bus_" + std::to_string(::getpid()))).string();
        ::unlink(path_.c_str());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) close();
    }
    ~SilentBus() {
        close();
        ::unlink(path_.c_str());
    }
    bool listening() const { return fd_ >= 0; }
    // Ends every handshake in progress; connecting later is refused.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::string address() const { return "unix:path=" + path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// What became of one posted task.
struct Outcome {
    std::atomic<int> ran{0}, unreachable{0};
    std::mutex mutex;
    std::thread::id answered_on;
};

void post(Outcome& o) {
    platform::post_to_session_bus([&o](sdbus::IConnection&) { ++o.ran; },
                                  [&o] {
                                      {
                                          std::lock_guard lock(o.mutex);
                                          o.answered_on = std::this_thread::get_id();
                                      }
                                      ++o.unreachable;
                                  });
}

// Waits for what another thread does; the bound only ends a failing test.
template <typename F>
bool eventually(F cond) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace

TEST(SessionBusThread, CallersNeverConnectAndEveryTaskQueuedMeanwhileHearsOnce) {
    SilentBus silent;
    ASSERT_TRUE(silent.listening());
    qrtest::ScopedEnv bus_address("DBUS_SESSION_BUS_ADDRESS", silent.address().c_str());
    std::vector<Outcome> outcomes(4);

    // The first post starts the attempt, which hangs on the silent bus: a caller that connected
    // by itself would hang with it.
    auto first = std::async(std::launch::async, [&] { post(outcomes[0]); });
    const bool returned = first.wait_for(10s) == std::future_status::ready;
    if (!returned) silent.close();
    ASSERT_TRUE(returned) << "the post waited for the bus";
    post(outcomes[1]);
    post(outcomes[2]);
    EXPECT_FALSE(platform::on_session_bus_thread());
    for (const Outcome& o : outcomes) EXPECT_EQ(o.unreachable, 0) << "the handshake has not ended";

    silent.close();
    ASSERT_TRUE(eventually([&] { return outcomes[0].unreachable && outcomes[1].unreachable && outcomes[2].unreachable; }));
    const std::thread::id attempt = outcomes[0].answered_on;
    EXPECT_NE(attempt, std::thread::id{});
    EXPECT_NE(attempt, std::this_thread::get_id());
    for (std::size_t i = 0; i < 3; ++i) {
        std::lock_guard lock(outcomes[i].mutex);
        EXPECT_EQ(outcomes[i].answered_on, attempt) << "every task queued while connecting waits for the one attempt";
    }

    // Nothing listens now: the next post tries again, and hears the same.
    post(outcomes[3]);
    ASSERT_TRUE(eventually([&] { return outcomes[3].unreachable > 0; }));
    EXPECT_NE(outcomes[3].answered_on, std::this_thread::get_id());
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.unreachable, 1);
        EXPECT_EQ(o.ran, 0);
    }
}
