#include "base/lending.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

// What a borrower reads is what was lent: the lender changes it only after the loan is back.
// Under the thread checker a lender that went on before the loan came back is a reported race.
TEST(Lending, TheLenderChangesWhatItLentOnlyOnceItIsBack) {
    base::Loans loans;
    std::vector<int> lent(1000, 1);
    std::vector<long> sums;
    std::thread borrower;
    for (int round = 0; round < 5; ++round) {
        if (borrower.joinable()) borrower.join();
        borrower = std::thread([&sums, &lent, loan = loans.lend()]() mutable {
            sums.push_back(std::accumulate(lent.begin(), lent.end(), 0L));
            loan.give_back();
        });
        loans.wait();
        for (int& v : lent) v += 1;  // the next round's values
    }
    borrower.join();
    EXPECT_EQ(sums, (std::vector<long>{1000, 2000, 3000, 4000, 5000}));
}

// A borrower that never uses its loan gives it back when it goes, so the lender is not kept
// waiting; a loan moved on is given back once, by its last holder.
TEST(Lending, ALoanGoesBackOnceAlsoUnused) {
    base::Loans loans;
    {
        base::Loans::Loan dropped = loans.lend();
    }
    EXPECT_FALSE(loans.out());
    loans.wait();  // returns: the dropped loan came back

    base::Loans::Loan first = loans.lend();
    base::Loans::Loan second = loans.lend();
    base::Loans::Loan moved = std::move(first);
    first.give_back();  // moved from: gives nothing back
    EXPECT_TRUE(loans.out());
    moved.give_back();
    moved.give_back();
    EXPECT_TRUE(loans.out()) << "the second loan is still out";
    second = base::Loans::Loan();  // assigning over a loan gives it back
    EXPECT_FALSE(loans.out());
}

// Many loans out at once on many threads: wait returns once every one is back, and what each
// borrower wrote is seen by the lender after it.
TEST(Lending, LoansOutOnManyThreadsAreAllWaitedFor) {
    base::Loans loans;
    constexpr int THREADS = 8;
    std::vector<int> written(THREADS, 0);
    std::atomic<int> started{0};
    std::vector<std::thread> borrowers;
    for (int t = 0; t < THREADS; ++t)
        borrowers.emplace_back([&written, &started, t, loan = loans.lend()]() mutable {
            ++started;
            written[static_cast<std::size_t>(t)] = t + 1;
            loan.give_back();
        });
    loans.wait();
    EXPECT_FALSE(loans.out());
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(written[static_cast<std::size_t>(t)], t + 1);
    for (std::thread& b : borrowers) b.join();
    EXPECT_EQ(started.load(), THREADS);
}
