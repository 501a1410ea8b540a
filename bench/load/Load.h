#pragma once
// What the workloads share: the command line, starting a server under load,
// workers, waiting, printing a row.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LoadClient.h"
#include "ServerProcess.h"

namespace tapete::load {

struct Options {
  std::string workload;
  std::vector<int> clients;
  std::vector<std::string> servers{"ours", "npm"};
  double seconds = 5;
  double warmup = 1;
  int window = 1;          // relay: messages in flight per client
  int threads = 4;         // load generator threads
  int core = -2;           // server core; -1: not pinned; -2: the last core this process may use
  int pingMs = 0;          // 0: the workload's default
  std::string relayExe;    // our relay server
  std::string node;
  std::string scripts;     // folder of relay_server.js and its node_modules
};

// A server started for one run.
struct Target {
  std::string name;
  std::unique_ptr<ServerProcess> proc;
  std::uint16_t port = 0;
  std::int64_t rssBase = 0;  // VmRSS before any client
};

// "ours" (our relay) or "npm" (relay_server.js); extra
// arguments go to the program. Null (and a message) when it did not start.
std::unique_ptr<Target> startServer(const Options& o, const std::string& kind,
                                    const std::vector<std::string>& extra);

// Polls cond every 20 ms until it holds or the limit passes.
bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit);

std::vector<std::unique_ptr<Worker>> makeWorkers(int n);

double secondsSince(std::chrono::steady_clock::time_point t);

int runRelay(const Options& o);
int runIdle(const Options& o);

}  // namespace tapete::load
