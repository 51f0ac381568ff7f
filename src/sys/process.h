// Running a helper program of the desktop (clipboard tools, file dialogs, the browser opener):
// always directly with posix_spawnp, never through a shell, so no text we pass can change what
// runs. Shared by the core (the command-line QR reader reads the clipboard without a window) and
// the window's platform layer.
#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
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
    std::string out;     // standard output
    std::string err;     // standard error (kept short)

    bool started() const { return status != Status::NotFound && status != Status::SpawnFailed; }
};

struct ProcessLimits {
    std::optional<std::chrono::milliseconds> timeout;  // none: wait as long as it runs (dialogs)
    std::size_t max_out = std::numeric_limits<std::size_t>::max();
};

// Runs argv[0] (looked up on PATH) with stdin from /dev/null, collecting its output.
ProcessRun run_process(const std::vector<std::string>& argv, ProcessLimits limits = {});

// Starts a program and does not wait for it; false when it could not start.
bool spawn_detached(const std::vector<std::string>& argv);

// Whether a program of that name is on PATH.
bool on_path(const std::string& name);

}  // namespace sys
