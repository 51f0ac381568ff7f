// A private X server for clipboard tests, on a display number it picks itself. It must not
// reset when a client leaves: each xclip call is a new client. On a loaded machine the server
// may take long to come up: it is waited for until it answers or ends, as long as the test's
// own time limit lets it (CTest ends the test program when that runs out, and the server with it).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qr/pictures/clipboard_linux.h"
#include "sys/process.h"

extern char** environ;

namespace qrtest {

class Xvfb {
public:
    Xvfb() {
        int p[2];
        // Only the server holds the writing end: if it ends, the read below sees the pipe's end.
        if (::pipe2(p, O_CLOEXEC) != 0) return;
        const std::string fd = std::to_string(p[1]);  // nothing but system calls after the fork
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::fcntl(p[1], F_SETFD, 0);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
                     "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(p[1]);
        std::string got;
        while (got.find('\n') == std::string::npos) {
            char buf[32];
            ssize_t n = ::read(p[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the server ended without a display
            got.append(buf, static_cast<std::size_t>(n));
        }
        ::close(p[0]);
        if (got.find('\n') != std::string::npos) display_ = ":" + got.substr(0, got.find('\n'));
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st;
            ::waitpid(pid_, &st, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Puts a file's bytes on the CLIPBOARD selection of the current DISPLAY under one target.
// xclip stays behind as the owner until the server ends; wait until it answers.
inline bool put_on_clipboard(const std::string& target, const std::string& file) {
    std::vector<std::string> argv = {"xclip", "-selection", "clipboard", "-t", target, "-i", file};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, "xclip", &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int st;
    ::waitpid(pid, &st, 0);
    for (int i = 0; i < 100; ++i) {
        auto run = sys::run_process(qr::clip_targets_command(qr::ClipTool::XClip), {std::chrono::seconds(2), 1 << 16});
        if (run.exit_code == 0 && run.out.find(target) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace qrtest
