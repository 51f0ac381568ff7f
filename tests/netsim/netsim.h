// Test helper: starts the offline test network (tests/netsim/netsim_server.py) for one fixture
// folder and points the real HTTPS client at it through AMBERVANE_CONNECT_TO / AMBERVANE_CA_FILE.
//
//   #include "netsim/netsim.h"
//   netsim::Server net(netsim::fixtures("prices"));       // tests/netsim/fixtures/prices
//   ASSERT_TRUE(net.ok()) << net.error();
//   ... call the code under test; it reaches the server under the real host names ...
//   net.requests();                                       // what the server was asked, in order
//
// Header-only; needs AMBERVANE_SOURCE_DIR (given to every test program). Not thread-safe to start
// two servers at once in one process: the environment mapping is process-wide (last one wins,
// the destructor restores what was there before).
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace netsim {

inline std::string source_dir() {
#ifdef AMBERVANE_SOURCE_DIR
    return AMBERVANE_SOURCE_DIR;
#else
    return ".";
#endif
}

// Folder of a fixture set under tests/netsim/fixtures.
inline std::string fixtures(const std::string& name) { return source_dir() + "/tests/netsim/fixtures/" + name; }

// Sets (or with nullopt unsets) an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A local TCP port with nothing listening on it (connections are refused).
inline int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// Points every host at a closed local port: each request fails at once with a refused connection.
class RefusedNetwork {
public:
    RefusedNetwork() : connect_to_("AMBERVANE_CONNECT_TO", "::127.0.0.1:" + std::to_string(closed_port())) {}

private:
    ScopedEnv connect_to_;
};

class Server {
public:
    // `fixture_dirs`: one or more folders of *.json route files, earlier folders' routes first
    // (the first matching route wins, so put a test's special replies before the common set).
    explicit Server(const std::string& fixture_dir) : Server(std::vector<std::string>{fixture_dir}, nullptr) {}
    explicit Server(std::initializer_list<std::string> fixture_dirs)
        : Server(std::vector<std::string>(fixture_dirs), nullptr) {}
    // `extra_routes`: a JSON array of routes (same form as in the files) placed before every
    // folder's routes, for one test's special replies.
    Server(std::vector<std::string> fixture_dirs, const nlohmann::json& extra_routes) {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "ambervane-netsim-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            error_ = "mkdtemp failed";
            return;
        }
        workdir_ = tmpl;
        log_ = workdir_ + "/requests.log";

        std::vector<std::string> args = {"python3", source_dir() + "/tests/netsim/netsim_server.py",
                                         "--workdir", workdir_, "--log", log_};
        if (extra_routes.is_array()) {
            const std::string extra_dir = workdir_ + "/extra-routes";
            std::filesystem::create_directories(extra_dir);
            std::ofstream(extra_dir + "/routes.json")
                << nlohmann::json{{"_note", "made for tests"}, {"routes", extra_routes}}.dump();
            fixture_dirs.insert(fixture_dirs.begin(), extra_dir);
        }
        for (const auto& d : fixture_dirs) {
            args.push_back("--fixtures");
            args.push_back(d);
        }
        start(args);
        if (error_.empty()) {
            connect_to_.emplace("AMBERVANE_CONNECT_TO", "::127.0.0.1:" + std::to_string(port_));
            ca_env_.emplace("AMBERVANE_CA_FILE", ca_file_);
        }
    }

    ~Server() {
        ca_env_.reset();
        connect_to_.reset();
        if (stdin_fd_ >= 0) ::close(stdin_fd_);  // the server exits when its input closes
        if (stdout_fd_ >= 0) ::close(stdout_fd_);
        if (pid_ > 0) {
            for (int i = 0; i < 200; ++i) {  // up to 2 s, then insist
                if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        std::error_code ec;
        if (!workdir_.empty()) std::filesystem::remove_all(workdir_, ec);
    }

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    const std::string& ca_file() const { return ca_file_; }
    // The value for AMBERVANE_CONNECT_TO that sends every host here.
    std::string connect_to() const { return "::127.0.0.1:" + std::to_string(port_); }

    // Every request the server received so far, oldest first: objects with "host" (with ":port"
    // when the URL had one), "method", "path" (with query), "body", "user_agent", "accept",
    // "content_type".
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded()) out.push_back(std::move(j));
        }
        return out;
    }
    // Requests whose Host header starts with `host`.
    std::vector<nlohmann::json> requests_to(const std::string& host) const {
        std::vector<nlohmann::json> out;
        for (auto& r : requests())
            if (r["host"].get<std::string>().rfind(host, 0) == 0) out.push_back(r);
        return out;
    }
    void clear_requests() const { std::ofstream(log_, std::ios::trunc); }

private:
    void start(const std::vector<std::string>& args) {
        int in_pipe[2], out_pipe[2];
        if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
            error_ = "pipe failed";
            return;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int rc = ::posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in_pipe[0]);
        ::close(out_pipe[1]);
        stdin_fd_ = in_pipe[1];
        stdout_fd_ = out_pipe[0];
        if (rc != 0) {
            pid_ = -1;
            error_ = "cannot start python3";
            return;
        }
        // Wait for "READY <port> <ca-file>\n" (making the test authority takes a moment). The
        // deadline only guards against a server that hangs: on a machine busy with parallel
        // tests, starting Python and four openssl runs has taken over 20 s.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (line.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                error_ = "netsim server did not start in time";
                return;
            }
            pollfd p{stdout_fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[512];
            ssize_t n = ::read(stdout_fd_, buf, sizeof buf);
            if (n <= 0) {
                error_ = "netsim server exited before it was ready";
                return;
            }
            line.append(buf, static_cast<size_t>(n));
        }
        line.resize(line.find('\n'));
        if (line.rfind("READY ", 0) != 0) {
            error_ = "unexpected netsim output: " + line;
            return;
        }
        const auto sp = line.find(' ', 6);
        port_ = std::atoi(line.substr(6, sp - 6).c_str());
        ca_file_ = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (port_ <= 0 || ca_file_.empty()) error_ = "unexpected netsim output: " + line;
    }

    std::string error_;
    std::string workdir_;
    std::string log_;
    std::string ca_file_;
    int port_ = 0;
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int stdout_fd_ = -1;
    std::optional<ScopedEnv> connect_to_;
    std::optional<ScopedEnv> ca_env_;
};

}  // namespace netsim
