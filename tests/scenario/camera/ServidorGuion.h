/*
 * Lets a test drive a real server process and look back at what it reported. The constructor forks
 * node with two pipes and blocks until the script reports its port. From then on a reader thread
 * turns each output line into JSON and appends it to a list shared under a mutex, which the query
 * methods copy and waitFor searches. Commands go the other way, one JSON object per line.
 */
#pragma once
// The scripted npm Socket.IO server (server/servidor.js) as a child process: what it received
// comes back as JSON lines on its stdout, commands go to its stdin.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace camera_test {

using Json = nlohmann::ordered_json;

// A loopback port nothing listens on right now.
inline int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel choose a free port; getsockname then reads the choice back into the
    // same struct.
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class ServidorGuion {
public:
    // Starts node on the script; port 0 lets it pick a free one. port() is known once it listens.
    explicit ServidorGuion(int port = 0) {
        int in[2];
        int out[2];
        // Without pipes no process is started and port() stays 0, which is what callers test for.
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        ::signal(SIGPIPE, SIG_IGN);  // a server that died must fail the test, not kill it
        // Text and argv are built before the fork, so the child only has to rewire its descriptors
        // and exec. Its _exit is reached only if execv fails, and skips the exit handlers
        // inherited from the test.
        const std::string portText = std::to_string(port);
        const char* argv[] = {TAPETE_NODE, TAPETE_CAMERA_SERVER_SCRIPT, portText.c_str(), nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execv(TAPETE_NODE, const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The parent has closed its copies of the child's ends; with out[1] still open here, the
        // reader would never see end of file. Close-on-exec keeps programs started later from
        // holding these pipes open.
        toChild_ = in[1];
        ::fcntl(toChild_, F_SETFD, FD_CLOEXEC);
        ::fcntl(out[0], F_SETFD, FD_CLOEXEC);
        reader_ = std::thread([this, fd = out[0]] { readLines(fd); });
        auto listening = waitFor([](const Json& j) { return j.value("ev", "") == "listening"; },
                                 std::chrono::seconds(10));
        if (listening) port_ = (*listening)["port"].get<int>();
    }

    ~ServidorGuion() {
        // Order matters: the child is stopped and reaped before the join, because the reader sits
        // in read until the child's end of the pipe closes.
        if (toChild_ >= 0) ::close(toChild_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
    }

    ServidorGuion(const ServidorGuion&) = delete;
    ServidorGuion& operator=(const ServidorGuion&) = delete;

    int port() const { return port_; }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }

    void emit(const std::string& name, const Json& payload) { command({{"emit", name}, {"payload", payload}}); }
    // Leaves the payload key out altogether instead of sending null.
    void emit(const std::string& name) { command({{"emit", name}}); }
    void disconnectAll() { command({{"close", true}}); }

    // Returns a copy, so callers can go through it without the lock while the reader keeps
    // appending.
    std::vector<Json> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Names of the events received, in order.
    std::vector<std::string> received() const {
        std::vector<std::string> names;
        for (const Json& j : lines())
            if (j.value("ev", "") == "recv") names.push_back(j["name"].get<std::string>());
        return names;
    }
    std::size_t count(const std::string& ev) const {
        std::size_t n = 0;
        for (const Json& j : lines()) n += j.value("ev", "") == ev;
        return n;
    }
    std::optional<Json> firstRecv(const std::string& name) const {
        for (const Json& j : lines())
            if (j.value("ev", "") == "recv" && j["name"] == name) return j;
        return std::nullopt;
    }

    // Blocks (without stepping anything) until a line matches.
    std::optional<Json> waitFor(const std::function<bool(const Json&)>& match, std::chrono::milliseconds timeout) {
        // The search starts at the first line ever received, so a line from before the call
        // matches at once. The match function runs with the mutex held and must not call lines()
        // or anything built on it.
        std::unique_lock lock(mutex_);
        std::optional<Json> found;
        cv_.wait_for(lock, timeout, [&] {
            for (const Json& j : lines_)
                if (match(j)) {
                    found = j;
                    return true;
                }
            return false;
        });
        return found;
    }

private:
    void command(const Json& j) {
        const std::string line = j.dump() + "\n";
        // The result is dropped on purpose: with SIGPIPE ignored, writing to a dead server just
        // fails, and the test notices by the missing answer.
        if (toChild_ >= 0) (void)!::write(toChild_, line.data(), line.size());
    }

    void readLines(int fd) {
        // Holds the unfinished tail between reads, which can split a line anywhere: after {"a":1},
        // a newline and {"b" arrive together, the first object is stored and {"b" waits for the
        // rest.
        std::string pending;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                // Parsed without exceptions, since one escaping this thread would end the whole
                // test program. Other output, such as a stray print, is kept as an "unparsed"
                // entry with its text.
                Json j = Json::parse(line, nullptr, false);
                if (j.is_discarded()) j = Json{{"ev", "unparsed"}, {"line", line}};
                {
                    std::lock_guard lock(mutex_);
                    lines_.push_back(std::move(j));
                }
                cv_.notify_all();
            }
        }
        ::close(fd);
    }

    pid_t pid_ = -1;
    int toChild_ = -1;
    int port_ = 0;
    std::thread reader_;
    // Guards lines_, which the reader thread and the test both use; mutable so that the const
    // queries can lock it.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Json> lines_;
};

}  // namespace camera_test
