/*
 * Runs a program as a child process with its stdout on a pipe, and offers its owner line-by-line
 * waiting on that output, resource readings and a bounded shutdown. The constructor sets pid_ and
 * out_ only once both pipe and fork have worked; otherwise they stay -1, which waitFor and stop
 * check before using them. Text read past a matched line stays in buf_ for the next waitFor.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tapete::load {

ServerProcess::ServerProcess(std::vector<std::string> argv, int core) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Built before fork, so that the child allocates nothing. The pointers refer to argv's own
  // strings, and execv needs the closing null.
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec.
    if (core >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(core, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    // The duplicate lacks close-on-exec, so stdout stays open in the new program while the
    // original pipe ends close.
    dup2(fds[1], STDOUT_FILENO);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  // While the parent held this write end, read could not report end of file after the child's
  // exit.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  out_ = fds[0];
}

ServerProcess::~ServerProcess() {
  stop();
  if (out_ >= 0) close(out_);
}

std::optional<std::string> ServerProcess::waitFor(const std::string& prefix,
                                                  std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (auto nl = buf_.find('\n'); nl != std::string::npos; nl = buf_.find('\n')) {
      std::string line = buf_.substr(0, nl);
      // Lines that don't match are dropped for good, so waits must follow the order of the output.
      buf_.erase(0, nl + 1);
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buf_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::uint16_t ServerProcess::waitPort(std::chrono::milliseconds limit) {
  const auto p = waitFor("PORT ", limit);
  return p ? static_cast<std::uint16_t>(std::atoi(p->c_str())) : 0;
}

double ServerProcess::cpuSeconds() const { return cpuSecondsOf(std::to_string(pid_)); }
std::int64_t ServerProcess::rssBytes() const { return rssBytesOf(std::to_string(pid_)); }

void ServerProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // 300 tries 10 ms apart give about 3 seconds; a successful waitpid also reaps the child.
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

double cpuSecondsOf(const std::string& pid) {
  std::ifstream f("/proc/" + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name may hold spaces: the fields start after the last ')'.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // Skipping ") " lands on field 3. Fields 14 and 15 are clock ticks: at 100 per second, 250 + 50
  // gives 3.0 seconds.
  std::istringstream in(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::int64_t rssBytesOf(const std::string& pid) {
  std::ifstream f("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return 0;
}

}  // namespace tapete::load
