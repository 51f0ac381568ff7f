/*
 * Tests the channel that make_channel returns as a connected sender and receiver pair. A sender
 * can be copied and moved, and the channel stays open while any copy holds it. Once the last
 * sender is gone, the receiver first drains every queued value and only then reports Disconnected.
 * Closing or replacing the receiver releases what is queued and makes later sends return false.
 * try_recv never waits, recv blocks until a value arrives or every sender is gone, and recv_for
 * gives up with Empty when its wait runs out.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using base::make_channel;
using base::RecvStatus;

TEST(Channel, DeliversInOrderThenReportsEmptyThenDisconnected) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
    EXPECT_TRUE(tx.send(1));
    EXPECT_TRUE(tx.send(2));
    auto a = rx.try_recv();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a.value, 1);
    {
        // Moving out leaves the original sender empty, so when this moved copy goes out of scope,
        // no sender holds the channel.
        auto moved = std::move(tx);  // the last sender goes away with queued data left
        EXPECT_TRUE(moved.send(3));
    }
    // Queued values still come out before the disconnection shows.
    EXPECT_EQ(*rx.try_recv().value, 2);
    EXPECT_EQ(*rx.try_recv().value, 3);
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Disconnected);
}

TEST(Channel, SendFailsOnceReceiverIsGoneAndDropsTheValue) {
    auto [tx, rx] = make_channel<std::shared_ptr<int>>();
    auto payload = std::make_shared<int>(7);
    EXPECT_TRUE(tx.send(payload));
    EXPECT_TRUE(tx.receiver_alive());
    rx.close();
    // A use count of 1 shows that the channel had held its own copy of the pointer and that close
    // released it.
    EXPECT_EQ(payload.use_count(), 1) << "queued values are released with the receiver";
    EXPECT_FALSE(tx.receiver_alive());
    EXPECT_FALSE(tx.send(payload));
    EXPECT_EQ(payload.use_count(), 1);
}

TEST(Channel, EveryCopyOfTheSenderCounts) {
    auto [tx, rx] = make_channel<int>();
    auto copy = tx;
    { auto gone = std::move(tx); }
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty) << "one sender is still alive";
    EXPECT_TRUE(copy.send(5));
    // Assigning an empty sender drops the copy's hold, which was the last one, so after the queued
    // 5 the receiver reports Disconnected.
    copy = base::Sender<int>();
    EXPECT_EQ(*rx.try_recv().value, 5);
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Disconnected);
    EXPECT_FALSE(copy.send(6)) << "an empty sender cannot send";
}

TEST(Channel, MovedReceiverKeepsTheChannelOpen) {
    auto [tx, rx] = make_channel<std::string>();
    base::Receiver<std::string> kept = std::move(rx);
    EXPECT_TRUE(tx.send("a"));
    EXPECT_EQ(*kept.try_recv().value, "a");
    kept = base::Receiver<std::string>();  // dropping by assignment closes it
    EXPECT_FALSE(tx.send("b"));
}

TEST(Channel, ManyThreadsLoseNothingAndBlockingReceiveEndsWithTheLastSender) {
    auto [tx, rx] = make_channel<int>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread captures its own copy of the sender, and the channel ends when the last
        // thread's copy is destroyed.
        threads.emplace_back([s = tx, t]() mutable {
            for (int i = 0; i < 1000; ++i) s.send(t * 1000 + i);
        });
    }
    // The main thread's sender must be dropped here, or recv would never see the disconnection and
    // the loop would not end.
    tx = base::Sender<int>();
    std::vector<int> last(4, -1);
    int count = 0;
    for (;;) {
        auto r = rx.recv();
        if (r.disconnected()) break;
        ASSERT_TRUE(r.has_value());
        // Each value is built as thread * 1000 + i, so division recovers the thread and the
        // remainder recovers its sequence number.
        int t = *r.value / 1000, i = *r.value % 1000;
        EXPECT_GT(i, last[t]) << "each sender's values keep their order";
        last[t] = i;
        ++count;
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(count, 4000);
}

TEST(Channel, TimedReceiveReturnsEmptyAfterTheWait) {
    auto [tx, rx] = make_channel<int>();
    // With nothing queued, recv_for waits the full 5 milliseconds and then reports Empty.
    EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(5)).status, RecvStatus::Empty);
    tx.send(4);
    EXPECT_EQ(*rx.recv_for(std::chrono::milliseconds(5)).value, 4);
}
