#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sys/process.h"

using Status = sys::ProcessRun::Status;

TEST(Process, OutcomesOfARun) {
    auto slow = sys::run_process({"sleep", "30"}, {std::chrono::milliseconds(200), 100});
    EXPECT_EQ(slow.status, Status::TimedOut);
    EXPECT_TRUE(slow.started());

    auto big = sys::run_process({"head", "-c", "1000", "/dev/zero"}, {std::chrono::seconds(20), 100});
    EXPECT_EQ(big.status, Status::TooMuch);
    EXPECT_TRUE(big.out.empty());

    auto fine = sys::run_process({"printf", "a\\0b"}, {std::chrono::seconds(20), 100});
    EXPECT_EQ(fine.status, Status::Exited);
    EXPECT_EQ(fine.exit_code, 0);
    EXPECT_EQ(fine.out, std::string("a\0b", 3));

    auto failing = sys::run_process({"sh", "-c", "echo oops >&2; exit 3"}, {std::chrono::seconds(20), 100});
    EXPECT_EQ(failing.status, Status::Exited);
    EXPECT_EQ(failing.exit_code, 3);
    EXPECT_EQ(failing.err, "oops\n");

    auto missing = sys::run_process({"no-such-program-here"}, {std::chrono::seconds(1), 100});
    EXPECT_EQ(missing.status, Status::NotFound);
    EXPECT_FALSE(missing.started());
    EXPECT_EQ(sys::run_process({}).status, Status::SpawnFailed);
}

TEST(Process, InputIsHandedOverWhole) {
    // More than a pipe holds, so it goes over in pieces while the program reads.
    std::string input(5 << 20, 'x');
    input[12345] = '\0';
    auto counted = sys::run_process({"wc", "-c"}, {std::chrono::seconds(60), 100}, input);
    EXPECT_EQ(counted.status, Status::Exited);
    EXPECT_EQ(counted.out, std::to_string(input.size()) + "\n");

    auto echoed = sys::run_process({"cat"}, {std::chrono::seconds(60), 100}, "a\nb");
    EXPECT_EQ(echoed.out, "a\nb");

    // A program that stops reading early, or never reads and ends: the rest is dropped, and this
    // process lives on (no SIGPIPE).
    auto early = sys::run_process({"head", "-c", "3"}, {std::chrono::seconds(60), 100}, input);
    EXPECT_EQ(early.status, Status::Exited);
    EXPECT_EQ(early.out, "xxx");
    auto deaf = sys::run_process({"true"}, {std::chrono::seconds(60), 100}, input);
    EXPECT_EQ(deaf.status, Status::Exited);
    EXPECT_EQ(deaf.exit_code, 0);

    // A program that never reads and never ends is stopped at the time-out all the same.
    auto stuck = sys::run_process({"sleep", "30"}, {std::chrono::milliseconds(300), 100}, input);
    EXPECT_EQ(stuck.status, Status::TimedOut);
}

TEST(Process, WithoutATimeOutItWaitsForTheEnd) {
    // Dialog tools run for as long as the user takes.
    auto run = sys::run_process({"sh", "-c", "sleep 0.3; echo chosen"});
    EXPECT_EQ(run.status, Status::Exited);
    EXPECT_EQ(run.out, "chosen\n");
}

TEST(Process, ArgumentsAreNeverReadByAShell) {
    auto run = sys::run_process({"printf", "%s", "$(echo no); `true` | > x"}, {std::chrono::seconds(20), 1000});
    EXPECT_EQ(run.status, Status::Exited);
    EXPECT_EQ(run.out, "$(echo no); `true` | > x");
}

TEST(Process, LookupOnPath) {
    EXPECT_TRUE(sys::on_path("sh"));
    EXPECT_FALSE(sys::on_path("no-such-program-here"));
    EXPECT_TRUE(sys::spawn_detached({"true"}));
    EXPECT_FALSE(sys::spawn_detached({"no-such-program-here"}));
}
