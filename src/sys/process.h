// Running a helper program of the desktop (clipboard tools, file dialogs, the browser opener) and
// the program's own picture reader: always directly with posix_spawnp, never through a shell, so
// no text we pass can change what runs. Shared by the core (the command-line QR reader reads the
// clipboard without a window) and the window's platform layer.
#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// The outcome of one run of an outside program.
struct ProcessRun {
    enum class Status {
        Exited,       // ran to its end; see exit_code
        NotFound,     // no such program on PATH
        SpawnFailed,  // it could not be started for another reason
        TimedOut,     // killed after the time-out
        TooMuch,      // killed after writing more than the allowed output
    };
    Status status = Status::SpawnFailed;
    int exit_code = -1;  // when Exited; -1 when ended by a signal
    std::string out;     // standard output (what came before the time-out, when it timed out)
    std::string err;     // standard error (kept short)

    bool started() const { return status != Status::NotFound && status != Status::SpawnFailed; }
};

struct ProcessLimits {
    std::optional<std::chrono::milliseconds> timeout;  // none: wait as long as it runs (dialogs)
    std::size_t max_out = std::numeric_limits<std::size_t>::max();
};

// Runs argv[0] (looked up on PATH unless it holds a '/') with `input` on its standard input
// (/dev/null when empty), collecting its output. A program that stops reading its input early
// only ends the input; the time-out covers handing it over too.
ProcessRun run_process(const std::vector<std::string>& argv, ProcessLimits limits = {}, std::string_view input = {});

// Starts a program and does not wait for it; false when it could not start.
bool spawn_detached(const std::vector<std::string>& argv);

// Whether a program of that name is on PATH.
bool on_path(const std::string& name);

}  // namespace sys
