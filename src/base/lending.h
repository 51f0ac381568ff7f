// A loan from one thread to another: the lender hands over a pointer instead of a copy, and
// neither changes nor frees what it lent until the borrower gives it back. The borrower gives it
// back once, also when it goes without using it, so the lender never waits for ever.
#pragma once

#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <utility>

namespace base {

// The borrower's side.
class Borrowed {
public:
    Borrowed() = default;
    explicit Borrowed(std::shared_ptr<std::latch> back) : back_(std::move(back)) {}
    Borrowed(Borrowed&& other) noexcept : back_(std::move(other.back_)) {}
    Borrowed& operator=(Borrowed&& other) noexcept {
        if (this != &other) {
            give_back();
            back_ = std::move(other.back_);
        }
        return *this;
    }
    ~Borrowed() { give_back(); }

    void give_back() {
        if (!back_) return;
        back_->count_down();
        back_.reset();
    }

private:
    std::shared_ptr<std::latch> back_;
};

// The lender's side: one loan at a time, waited for before the next, before the lender changes
// what it lent, and at the latest when it goes.
class Lending {
public:
    Lending() = default;
    Lending(Lending&& other) noexcept : out_(std::move(other.out_)) {}
    Lending& operator=(Lending&& other) noexcept {
        if (this != &other) {
            wait();
            out_ = std::move(other.out_);
        }
        return *this;
    }
    ~Lending() { wait(); }

    Borrowed lend() {
        wait();
        out_ = std::make_shared<std::latch>(1);
        return Borrowed(out_);
    }
    // Returns once what was lent is given back (at once when nothing is out).
    void wait() {
        if (!out_) return;
        out_->wait();
        out_.reset();
    }

private:
    std::shared_ptr<std::latch> out_;
};

// A lender with any number of loans out at once (each given back once, by whoever holds it), which
// can ask whether one is still out without waiting.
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
