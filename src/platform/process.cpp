/*
 * Starts helper programs with posix_spawnp, looked up on PATH, with standard input from /dev/null.
 * run_capture pipes the child's standard output back and reads it until end of file or the
 * deadline. On time-out it kills the child, and it reaps the child in either case. spawn_detached
 * leaves the reaping to a detached thread.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The pointers borrow argv's strings, so argv must outlive the result; exec needs the trailing
// null.
std::vector<char*> c_args(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// A child ended by a signal gives -1.
int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    std::size_t start = 0;
    // `<=` lets the loop reach the empty entry after a trailing ':'. Empty entries are skipped, so
    // "/usr/bin::/bin" checks only /usr/bin and /bin.
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

ProcessResult run_capture(const std::vector<std::string>& argv, std::optional<std::chrono::milliseconds> timeout) {
    ProcessResult r;
    if (argv.empty()) return r;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 onto standard output gives the
    // child its own copy of the write end.
    if (::pipe2(fds, O_CLOEXEC) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    auto args = c_args(argv);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    // The parent's write end is already closed, whether or not the spawn worked, so read sees end
    // of file once the child's copies close.
    if (rc != 0) {
        ::close(fds[0]);
        return r;
    }
    r.started = true;
    // The deadline is absolute, so time spent reading counts against it.
    auto deadline = timeout ? std::optional(std::chrono::steady_clock::now() + *timeout) : std::nullopt;
    char buf[4096];
    for (;;) {
        int wait_ms = -1;
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                r.timed_out = true;
                break;
            }
            wait_ms = static_cast<int>(left.count());
        }
        pollfd pfd{fds[0], POLLIN, 0};
        int pr = ::poll(&pfd, 1, wait_ms);
        if (pr < 0 && errno == EINTR) continue;
        // A poll time-out loops back to the deadline check.
        if (pr == 0) continue;
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A read of zero is end of file: the child, and anything it passed its output on to,
        // closed it.
        if (n <= 0) break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (r.timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A killed run reports -1 whatever its status.
    r.exit_code = r.timed_out ? -1 : exit_code_of(status);
    return r;
}

bool spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    auto args = c_args(argv);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    // Reap it in the background so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace platform
