#pragma once
// A server under load, run as a child process: optionally pinned to one core,
// its "PORT n" line read from stdout, its CPU time and resident memory read
// from /proc while it runs.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tapete::load {

class ServerProcess {
 public:
  // argv[0] is the program's path. core < 0: not pinned.
  ServerProcess(std::vector<std::string> argv, int core);
  ~ServerProcess();  // stop()
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads lines until one starts with `prefix` and returns the rest of it.
  std::optional<std::string> waitFor(const std::string& prefix, std::chrono::milliseconds limit);
  // The port of a "PORT n" line, 0 when none came in time.
  std::uint16_t waitPort(std::chrono::milliseconds limit = std::chrono::seconds(20));

  // User + system CPU time so far, seconds.
  double cpuSeconds() const;
  // VmRSS, bytes.
  std::int64_t rssBytes() const;

  // SIGTERM, then SIGKILL if it has not gone within a few seconds.
  void stop();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buf_;
};

// The same readings for any process ("self" for this one).
double cpuSecondsOf(const std::string& pid);
std::int64_t rssBytesOf(const std::string& pid);

}  // namespace tapete::load
