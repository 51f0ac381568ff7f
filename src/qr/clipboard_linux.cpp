#include "qr/clipboard_linux.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace qr {
namespace {

constexpr std::size_t MAX_ERR_BYTES = 4096;

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Reaps the child, killing it first when asked; never leaves a zombie behind.
int reap(pid_t pid, bool kill_first) {
    if (kill_first) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ToolRun run_tool(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, std::size_t max_out) {
    ToolRun run;
    if (argv.empty()) return run;

    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return run;
    Fd out_r(out_pipe[0]), out_w(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return run;
    Fd err_r(err_pipe[0]), err_w(err_pipe[1]);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return run;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_w.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_w.fd, 2);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.status = rc == ENOENT ? ToolRun::Status::NotFound : ToolRun::Status::SpawnFailed;
        return run;
    }
    out_w.close();
    err_w.close();

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool out_open = true, err_open = true;
    char buf[65536];
    while (out_open || err_open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            reap(pid, true);
            run.status = ToolRun::Status::TimedOut;
            return run;
        }
        pollfd fds[2];
        nfds_t n = 0;
        if (out_open) fds[n++] = {out_r.fd, POLLIN, 0};
        if (err_open) fds[n++] = {err_r.fd, POLLIN, 0};
        int ready = ::poll(fds, n, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            reap(pid, true);
            run.status = ToolRun::Status::SpawnFailed;
            return run;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            const bool is_out = fds[i].fd == out_r.fd;
            if (got <= 0) {
                (is_out ? out_open : err_open) = false;
                continue;
            }
            if (is_out) {
                if (run.out.size() + static_cast<std::size_t>(got) > max_out) {
                    reap(pid, true);
                    run.out.clear();
                    run.status = ToolRun::Status::TooMuch;
                    return run;
                }
                run.out.append(buf, static_cast<std::size_t>(got));
            } else if (run.err.size() < MAX_ERR_BYTES) {
                run.err.append(buf, std::min(static_cast<std::size_t>(got), MAX_ERR_BYTES - run.err.size()));
            }
        }
    }

    // Both pipes are closed; the program is normally exiting. Give it what is left of the time.
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            run.status = ToolRun::Status::Exited;
            run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return run;
        }
        if (done < 0 && errno != EINTR) {
            run.status = ToolRun::Status::SpawnFailed;
            return run;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            reap(pid, true);
            run.status = ToolRun::Status::TimedOut;
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::optional<ClipTool> clip_tool_for_session() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("WAYLAND_DISPLAY")) return ClipTool::WlPaste;
    if (set("DISPLAY")) return ClipTool::XClip;
    return std::nullopt;
}

const char* clip_tool_name(ClipTool tool) { return tool == ClipTool::XClip ? "xclip" : "wl-paste"; }

std::vector<std::string> clip_targets_command(ClipTool tool) {
    if (tool == ClipTool::XClip) return {"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"};
    return {"wl-paste", "--list-types"};
}

std::vector<std::string> clip_read_command(ClipTool tool, const std::string& target) {
    if (tool == ClipTool::XClip) return {"xclip", "-selection", "clipboard", "-o", "-t", target};
    return {"wl-paste", "--no-newline", "--type", target};
}

}  // namespace qr
