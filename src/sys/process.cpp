#include "sys/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace sys {

namespace {

constexpr std::size_t MAX_ERR_BYTES = 4096;

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

std::vector<char*> c_args(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Reaps the child, killing it first when asked; never leaves a zombie behind.
int reap(pid_t pid, bool kill_first) {
    if (kill_first) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using SteadyTime = std::chrono::steady_clock::time_point;

// Milliseconds left before the deadline for poll(): -1 waits for ever, 0 means time is up.
int poll_wait(const std::optional<SteadyTime>& deadline) {
    if (!deadline) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// A started program and our ends of its standard streams (its input's only when there is one).
struct Child {
    pid_t pid = 0;
    Fd out, err, in;
};

// Starts the program with its output and errors on pipes and its input on a socket (or
// /dev/null); on failure, says why in `run` and gives nothing.
std::optional<Child> start_child(const std::vector<std::string>& argv, bool has_input, ProcessRun& run) {
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::nullopt;
    Fd out_r(out_pipe[0]), out_w(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return std::nullopt;
    Fd err_r(err_pipe[0]), err_w(err_pipe[1]);
    // The input goes through a socket rather than a pipe: a send to a program that has stopped
    // reading fails with an error instead of raising SIGPIPE, which would end this program.
    Fd in_w, in_r;
    if (has_input) {
        int in_pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) return std::nullopt;
        in_w.fd = in_pair[0];
        in_r.fd = in_pair[1];
        ::shutdown(in_w.fd, SHUT_RD);
    }

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    if (!has_input) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    else posix_spawn_file_actions_adddup2(&actions, in_r.fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out_w.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_w.fd, 2);

    auto args = c_args(argv);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.status = rc == ENOENT ? ProcessRun::Status::NotFound : ProcessRun::Status::SpawnFailed;
        return std::nullopt;
    }
    return Child{pid, std::move(out_r), std::move(err_r), std::move(in_w)};
}

// Feeds the input and collects the output until the program closes both its output streams.
// False when the run ended otherwise (time up, too much output, a failed poll): the program is
// then reaped and `run` says why.
bool exchange(Child& child, std::string_view input, const ProcessLimits& limits,
              const std::optional<SteadyTime>& deadline, ProcessRun& run) {
    bool out_open = true, err_open = true;
    char buf[65536];
    while (out_open || err_open) {
        int wait_ms = poll_wait(deadline);
        if (wait_ms == 0) {
            reap(child.pid, true);
            run.status = ProcessRun::Status::TimedOut;
            return false;
        }
        pollfd fds[3];
        nfds_t n = 0;
        if (out_open) fds[n++] = {child.out.fd, POLLIN, 0};
        if (err_open) fds[n++] = {child.err.fd, POLLIN, 0};
        if (child.in.fd >= 0) fds[n++] = {child.in.fd, POLLOUT, 0};
        int ready = ::poll(fds, n, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            reap(child.pid, true);
            run.status = ProcessRun::Status::SpawnFailed;
            return false;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].fd == child.in.fd) {
                if (!fds[i].revents) continue;
                const ssize_t sent = ::send(child.in.fd, input.data(), input.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent > 0) input.remove_prefix(static_cast<std::size_t>(sent));
                const bool gone = sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                if (input.empty() || gone) child.in.close();  // the end of the input, or no one reads it
                continue;
            }
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            const bool is_out = fds[i].fd == child.out.fd;
            if (got <= 0) {
                (is_out ? out_open : err_open) = false;
                continue;
            }
            if (is_out) {
                if (run.out.size() + static_cast<std::size_t>(got) > limits.max_out) {
                    reap(child.pid, true);
                    run.out.clear();
                    run.status = ProcessRun::Status::TooMuch;
                    return false;
                }
                run.out.append(buf, static_cast<std::size_t>(got));
            } else if (run.err.size() < MAX_ERR_BYTES) {
                run.err.append(buf, std::min(static_cast<std::size_t>(got), MAX_ERR_BYTES - run.err.size()));
            }
        }
    }
    return true;
}

// Both output streams are closed: the program is normally exiting. Gives it what is left of the time.
void wait_exit(pid_t pid, const std::optional<SteadyTime>& deadline, ProcessRun& run) {
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, deadline ? WNOHANG : 0);
        if (done == pid) {
            run.status = ProcessRun::Status::Exited;
            run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return;
        }
        if (done < 0 && errno != EINTR) {
            run.status = ProcessRun::Status::SpawnFailed;
            return;
        }
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            reap(pid, true);
            run.status = ProcessRun::Status::TimedOut;
            return;
        }
        if (deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

ProcessRun run_process(const std::vector<std::string>& argv, ProcessLimits limits, std::string_view input) {
    ProcessRun run;
    if (argv.empty()) return run;
    std::optional<Child> child = start_child(argv, !input.empty(), run);
    if (!child) return run;
    std::optional<SteadyTime> deadline;
    if (limits.timeout) deadline = std::chrono::steady_clock::now() + *limits.timeout;
    if (exchange(*child, input, limits, deadline, run)) wait_exit(child->pid, deadline, run);
    return run;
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
    std::thread([pid] { reap(pid, false); }).detach();
    return true;
}

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace sys
