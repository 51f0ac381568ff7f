// A loan from one thread to another: the lender hands over a pointer instead of a copy, and
// neither changes nor frees what it lent until the borrower gives it back. The borrower gives it
// back once, also when it goes without using it, so the lender never waits for ever.
#pragma once

#include <latch>
#include <memory>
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

}  // namespace base
