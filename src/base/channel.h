// An unbounded first-in-first-out channel between threads (a mutex and a deque).
//
// The worker threads report to the UI thread through it: a send never blocks and fails only
// once the receiving end is gone; the receiver can poll without blocking and learns when every
// sending end has been dropped. Senders may be copied (each copy counts); the receiver is one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace base {

namespace channel_detail {

template <typename T>
struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
};

}  // namespace channel_detail

enum class RecvStatus { Value, Empty, Disconnected };

// Result of a receive: a value, nothing waiting yet, or nothing waiting and no sender left.
template <typename T>
struct RecvResult {
    RecvStatus status = RecvStatus::Empty;
    std::optional<T> value;

    bool has_value() const { return status == RecvStatus::Value; }
    bool empty() const { return status == RecvStatus::Empty; }
    bool disconnected() const { return status == RecvStatus::Disconnected; }
};

template <typename T>
class Receiver;

template <typename T>
class Sender {
public:
    Sender() = default;
    Sender(const Sender& other) : shared_(other.shared_) { attach(); }
    Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
    Sender& operator=(const Sender& other) {
        if (this != &other) {
            detach();
            shared_ = other.shared_;
            attach();
        }
        return *this;
    }
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            detach();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ~Sender() { detach(); }

    // False when the receiving end has been dropped (the value is discarded) or this sender is
    // empty (moved from or default-made).
    bool send(T value) {
        if (!shared_) return false;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            if (!shared_->receiver_alive) return false;
            shared_->queue.push_back(std::move(value));
        }
        shared_->ready.notify_one();
        return true;
    }

    // True while the receiving end still exists.
    bool receiver_alive() const {
        if (!shared_) return false;
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return shared_->receiver_alive;
    }

private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();

    explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) { attach(); }

    void attach() {
        if (!shared_) return;
        std::lock_guard<std::mutex> lock(shared_->mutex);
        ++shared_->senders;
    }
    void detach() {
        if (!shared_) return;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            --shared_->senders;
        }
        shared_->ready.notify_all();
        shared_.reset();
    }

    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <typename T>
class Receiver {
public:
    Receiver() = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept : shared_(std::move(other.shared_)) {}
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ~Receiver() { close(); }

    // Never blocks. Messages still queued are handed out even after every sender is gone.
    RecvResult<T> try_recv() {
        if (!shared_) return {RecvStatus::Disconnected, std::nullopt};
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return take_locked();
    }

    // Waits at most `timeout` for a message or for the last sender to go.
    template <typename Rep, typename Period>
    RecvResult<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
        if (!shared_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->ready.wait_for(lock, timeout, [this] { return !shared_->queue.empty() || shared_->senders == 0; });
        return take_locked();
    }

    // Waits until a message arrives or the last sender is gone.
    RecvResult<T> recv() {
        if (!shared_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->ready.wait(lock, [this] { return !shared_->queue.empty() || shared_->senders == 0; });
        return take_locked();
    }

    // Drops the receiving end: later sends fail and queued messages are discarded.
    void close() {
        if (!shared_) return;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->receiver_alive = false;
            shared_->queue.clear();
        }
        shared_.reset();
    }

private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();

    explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}

    RecvResult<T> take_locked() {
        if (!shared_->queue.empty()) {
            RecvResult<T> r{RecvStatus::Value, std::move(shared_->queue.front())};
            shared_->queue.pop_front();
            return r;
        }
        if (shared_->senders == 0) return {RecvStatus::Disconnected, std::nullopt};
        return {RecvStatus::Empty, std::nullopt};
    }

    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto shared = std::make_shared<channel_detail::Shared<T>>();
    return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace base
