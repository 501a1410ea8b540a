// tapete-load: Socket.IO load against our servers and the npm reference.
//   tapete-load relay  [--clients 100,3000] [--seconds 5] [--window 1] [--servers ours,npm]
//   tapete-load idle   [--clients 5000] [--seconds 5] [--ping-interval 1000]
// Common: --threads N (generator threads), --core K (the server's core; -1 not
// pinned), --relay PATH, --node PATH, --scripts DIR.
// Exit status 0 only when every connection held and every message arrived.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "Load.h"

namespace tapete::load {

// Builds the command line for one kind of server, appends `extra` to it and waits for the port.
// Each failure prints its reason to stderr and returns null, so a non-null Target has a started
// process and a nonzero port.
std::unique_ptr<Target> startServer(const Options& o, const std::string& kind,
                                    const std::vector<std::string>& extra) {
  std::vector<std::string> argv;
  if (kind == "ours") {
    argv = {o.relayExe};
  } else if (kind == "npm") {
    if (!std::filesystem::exists(o.scripts + "/node_modules/socket.io")) {
      std::fprintf(stderr, "tapete-load: %s/node_modules has no socket.io: run `npm ci` there\n",
                   o.scripts.c_str());
      return nullptr;
    }
    argv = {o.node, o.scripts + "/relay_server.js"};
  } else {
    std::fprintf(stderr, "tapete-load: unknown server \"%s\"\n", kind.c_str());
    return nullptr;
  }
  argv.insert(argv.end(), extra.begin(), extra.end());
  auto t = std::make_unique<Target>();
  t->name = kind;
  t->proc = std::make_unique<ServerProcess>(argv, o.core);
  t->port = t->proc->waitPort();
  // running() only tells that the fork worked. A failed exec shows up as port 0, because the pipe
  // closes without a PORT line. Returning null here destroys the Target, and ServerProcess's
  // destructor then stops the child.
  if (!t->proc->running() || t->port == 0) {
    std::fprintf(stderr, "tapete-load: %s did not start (%s)\n", kind.c_str(), argv[0].c_str());
    return nullptr;
  }
  // The memory baseline is read 300 ms after the port line, so what the server allocates in that
  // time counts as base and not as load.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t->rssBase = t->proc->rssBytes();
  return t;
}

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// limit. It runs on the calling thread about every 20 ms, and a true result can be noticed that
// much late.
bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<std::unique_ptr<Worker>> makeWorkers(int n) {
  std::vector<std::unique_ptr<Worker>> w;
  // A count of zero or less still gives one worker.
  for (int i = 0; i < std::max(1, n); ++i) w.push_back(std::make_unique<Worker>());
  return w;
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace tapete::load

namespace {

using tapete::load::Options;

// "100,3000" gives {100, 3000}. A part that isn't a number becomes 0, and an empty string gives an
// empty list.
std::vector<int> intList(const std::string& s) {
  std::vector<int> v;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, ',');) v.push_back(std::atoi(part.c_str()));
  return v;
}

std::vector<std::string> wordList(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream in(s);
  // Empty parts are kept: "ours,,npm" gives three words, the middle one empty.
  for (std::string part; std::getline(in, part, ',');) v.push_back(part);
  return v;
}

int usage() {
  std::fprintf(stderr,
               "usage: tapete-load relay|idle [--clients N,N] [--seconds S] [--warmup S]\n"
               "         [--window W] [--servers ours,npm] [--threads N] [--core K]\n"
               "         [--ping-interval MS] [--relay PATH] [--node PATH] [--scripts DIR]\n");
  return 2;
}

// Many connections: as many descriptors as the hard limit allows (the
// servers started from here inherit it).
void raiseFdLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    // Raising the soft limit up to the hard one needs no privilege. If either call fails, the run
    // goes on with the limit it had.
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

// The server gets one core to itself; the generator keeps the others.
void chooseCore(Options& o) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // With the mask unreadable, o.core keeps its value; -2 is negative, so ServerProcess then
  // doesn't pin.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  if (o.core == -2) {
    o.core = -1;
    // -2 asks for a choice: the highest CPU this process may use. With CPUs 0 to 7 allowed, the
    // server gets 7 and the generator keeps 0 to 6.
    for (int c = CPU_SETSIZE - 1; c >= 0; --c)
      if (CPU_ISSET(c, &set)) {
        o.core = c;
        break;
      }
  }
  // With a single allowed CPU the mask stays whole, since removing it would leave the generator
  // none. The child inherits the reduced mask, but sets its own to o.core before exec.
  if (o.core >= 0 && CPU_COUNT(&set) > 1) {
    CPU_CLR(o.core, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  Options o;
  o.workload = argv[1];
  o.relayExe = TAPETE_RELAY_EXE;
  o.node = TAPETE_NODE;
  o.scripts = TAPETE_LOAD_DIR;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Options come in pairs, so a flag without a value ends in the usage text.
    if (i + 1 >= argc) return usage();
    const std::string v = argv[++i];
    if (a == "--clients") o.clients = intList(v);
    else if (a == "--seconds") o.seconds = std::atof(v.c_str());
    else if (a == "--warmup") o.warmup = std::atof(v.c_str());
    else if (a == "--window") o.window = std::max(1, std::atoi(v.c_str()));
    else if (a == "--servers") o.servers = wordList(v);
    else if (a == "--threads") o.threads = std::max(1, std::atoi(v.c_str()));
    else if (a == "--core") o.core = std::atoi(v.c_str());
    else if (a == "--ping-interval") o.pingMs = std::atoi(v.c_str());
    else if (a == "--relay") o.relayExe = v;
    else if (a == "--node") o.node = v;
    else if (a == "--scripts") o.scripts = v;
    else return usage();
  }
  // Both calls must precede the workloads: threads and child processes started later inherit the
  // limit and the affinity.
  raiseFdLimit();
  chooseCore(o);
  if (o.workload == "relay") return tapete::load::runRelay(o);
  if (o.workload == "idle") return tapete::load::runIdle(o);
  return usage();
}
