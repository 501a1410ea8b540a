// Workload "idle": connections that only join the namespace and answer the
// server's pings; every one must still be open at the end.
#include <atomic>
#include <cstdio>
#include <thread>

#include "Load.h"

namespace tapete::load {

namespace {

// start() opens this many and each join or failure starts one more, so connections already held do
// not count against it.
constexpr int kConnectsInFlight = 64;  // per worker

// The connections of one worker. The two atomics are polled by the main thread; everything else is
// touched on the worker's thread, hence the post() in start() and the Worker::run() around
// totals() and closeAll().
class IdleShard : public ConnListener {
 public:
  IdleShard(Worker& w, boost::asio::ip::tcp::endpoint ep, int clients)
      : w_(w), ep_(ep), c_(static_cast<std::size_t>(clients)) {}

  std::atomic<int> ready{0};
  std::atomic<int> failed{0};

  void start() {
    w_.post([this] {
      for (int i = 0; i < kConnectsInFlight; ++i) startNext();
    });
  }
  // On the worker's thread.
  void totals(int& open, std::uint64_t& pings) const {
    // Adds to the caller's counters, so calling it shard after shard builds the sum. Slots not yet
    // started are null.
    for (const auto& c : c_)
      if (c) {
        open += c->open() ? 1 : 0;
        pings += c->pings();
      }
  }
  void closeAll() {
    // Set first, so that an ended() during the teardown is neither counted as a failure nor
    // answered with a new connection.
    closing_ = true;
    for (auto& c : c_)
      if (c) {
        c->close();
        c.reset();
      }
  }

  void joined(LoadConn&) override {
    ready.fetch_add(1);
    startNext();
  }
  void event(LoadConn&, std::string_view) override {}
  void ended(LoadConn& c, const std::string& why) override {
    if (closing_) return;
    // fetch_add returns the old value, so only the first failure of each shard is printed.
    if (failed.fetch_add(1) == 0)
      std::fprintf(stderr, "tapete-load: connection %d: %s\n", c.index, why.c_str());
    // A failed attempt hands its place to the next index; otherwise failures would use up the
    // places and the rest would never start.
    startNext();
  }

 private:
  void startNext() {
    // Each index is used once: a failed connection is not retried, and calls past the last one do
    // nothing.
    if (next_ >= static_cast<int>(c_.size())) return;
    const int i = next_++;
    c_[static_cast<std::size_t>(i)] = std::make_shared<LoadConn>(w_.ioc(), ep_, *this, i);
    c_[static_cast<std::size_t>(i)]->start();
  }

  Worker& w_;
  boost::asio::ip::tcp::endpoint ep_;
  std::vector<std::shared_ptr<LoadConn>> c_;
  int next_ = 0;
  bool closing_ = false;
};

}  // namespace

int runIdle(const Options& o) {
  const int clients = o.clients.empty() ? 5000 : o.clients.front();
  const int pingMs = o.pingMs > 0 ? o.pingMs : 1000;
  std::printf("idle: %d connections held %.1f s with a ping every %d ms, server core %d\n", clients,
              o.seconds, pingMs, o.core);
  std::printf("%-6s %7s %7s %10s %7s %10s\n", "server", "clients", "open", "pings", "cpu %",
              "KB/conn");
  bool ok = true;
  for (const auto& kind : o.servers) {
    auto t = startServer(o, kind,
                         kind == "ours" ? std::vector<std::string>{"--ping-interval", std::to_string(pingMs)}
                                        : std::vector<std::string>{std::to_string(pingMs)});
    // The run as a whole fails, but the remaining servers are still measured.
    if (!t) {
      ok = false;
      continue;
    }
    const boost::asio::ip::tcp::endpoint ep(boost::asio::ip::make_address("127.0.0.1"), t->port);
    std::vector<std::unique_ptr<IdleShard>> shards;  // outlives the workers
    // Declared after the shards, so destroyed before them: the threads are joined while the
    // listeners they call still exist.
    auto workers = makeWorkers(o.threads);
    // The first workers take the remainder: 10 clients on 4 workers give 3, 3, 2 and 2.
    for (std::size_t i = 0; i < workers.size(); ++i)
      shards.push_back(std::make_unique<IdleShard>(
          *workers[i], ep,
          clients / static_cast<int>(workers.size()) +
              (static_cast<int>(i) < clients % static_cast<int>(workers.size()) ? 1 : 0)));
    auto count = [&](auto member) {
      int n = 0;
      for (auto& s : shards) n += ((*s).*member).load();
      return n;
    };
    for (auto& s : shards) s->start();
    const bool up = waitUntil([&] { return count(&IdleShard::ready) + count(&IdleShard::failed) >= clients; },
                              std::chrono::seconds(120));
    const auto t0 = std::chrono::steady_clock::now();
    // Taken once the connections are up, so the cost of connecting stays out of the CPU figure.
    const double cpu0 = t->proc->cpuSeconds();
    if (up) std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    const double cpu = (t->proc->cpuSeconds() - cpu0) / secondsSince(t0) * 100.0;
    const double kb = static_cast<double>(t->proc->rssBytes() - t->rssBase) / 1024.0 / clients;
    int open = 0;
    std::uint64_t pings = 0;
    // run() waits for each worker in turn, so the plain counters are never written by two threads
    // at once.
    for (std::size_t i = 0; i < shards.size(); ++i) workers[i]->run([&, i] { shards[i]->totals(open, pings); });
    const int failed = count(&IdleShard::failed);
    for (std::size_t i = 0; i < shards.size(); ++i) workers[i]->run([&, i] { shards[i]->closeAll(); });
    // Every connection open, and each saw the pings the hold should bring.
    const auto expected = static_cast<std::uint64_t>(o.seconds * 1000 / pingMs) * clients / 2;
    const bool good = up && failed == 0 && open == clients && pings >= expected;
    ok = ok && good;
    std::printf("%-6s %7d %7d %10llu %7.1f %10.1f%s\n", kind.c_str(), clients, open,
                static_cast<unsigned long long>(pings), cpu, kb, good ? "" : "  FAILED");
    std::fflush(stdout);
  }
  return ok ? 0 : 1;
}

}  // namespace tapete::load
