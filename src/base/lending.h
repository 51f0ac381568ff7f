// A loan from one thread to another: the lender hands over a pointer instead of a copy, and
// neither changes nor frees what it lent until the borrower gives it back. The borrower gives it
// back once, also when it goes without using it, so the lender never waits for ever.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace base {

// A lender with any number of loans out at once (each given back once, by whoever holds it), which
// waits for them before it changes or frees what it lent, and can ask whether one is still out
// without waiting.
class Loans {
    struct Count {
        std::mutex mutex;
        std::condition_variable back;
        int out = 0;
    };

public:
    class Loan {
    public:
        Loan() = default;
        explicit Loan(std::shared_ptr<Count> count) : count_(std::move(count)) {}
        Loan(Loan&& other) noexcept : count_(std::move(other.count_)) {}
        Loan& operator=(Loan&& other) noexcept {
            if (this != &other) {
                give_back();
                count_ = std::move(other.count_);
            }
            return *this;
        }
        ~Loan() { give_back(); }

        void give_back() {
            if (!count_) return;
            {
                std::lock_guard lock(count_->mutex);
                --count_->out;
            }
            count_->back.notify_all();
            count_.reset();
        }

    private:
        std::shared_ptr<Count> count_;
    };

    Loans() = default;
    Loans(Loans&& other) noexcept : count_(std::exchange(other.count_, std::make_shared<Count>())) {}
    Loans& operator=(Loans&& other) noexcept {
        if (this != &other) {
            wait();
            count_ = std::exchange(other.count_, std::make_shared<Count>());
        }
        return *this;
    }
    ~Loans() { wait(); }

    Loan lend() {
        std::lock_guard lock(count_->mutex);
        ++count_->out;
        return Loan(count_);
    }
    bool out() const {
        std::lock_guard lock(count_->mutex);
        return count_->out > 0;
    }
    // Returns once every loan is given back.
    void wait() {
        std::unique_lock lock(count_->mutex);
        count_->back.wait(lock, [this] { return count_->out == 0; });
    }

private:
    std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

}  // namespace base
