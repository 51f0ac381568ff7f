// Running a helper program directly (never through a shell), with its standard output captured.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
    bool started = false;   // false: the program was not found or could not start
    bool timed_out = false; // killed after the time-out
    int exit_code = -1;     // exit status when it exited normally, else -1
    std::string out;        // everything it wrote to standard output
};

// Runs argv[0] looked up on PATH with the given arguments and waits for it (or the time-out).
ProcessResult run_capture(const std::vector<std::string>& argv,
                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// Starts a program and does not wait for it; false when it could not start.
bool spawn_detached(const std::vector<std::string>& argv);

// Whether a program of that name is on PATH.
bool on_path(const std::string& name);

}  // namespace platform
