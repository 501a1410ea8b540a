// Workload "relay": clients in rooms of four; each keeps `window` messages in
// flight, and a message is done when the other three have it. Every receiver
// checks it gets each sender's messages once and in order.
#include <atomic>
#include <charconv>
#include <cstdio>
#include <thread>

#include "Histogram.h"
#include "Load.h"
#include "platform/socketio/Packet.h"

namespace tapete::load {

namespace {

namespace sio = tapete::sio;
constexpr int kRoom = 4;
constexpr int kConnectsInFlight = 64;  // per worker
// Padding so a message is about the size of a game event.
constexpr std::string_view kPad = "carta-mandada-oros-caballo-0123456789";

// Reads the integer after `key` at the front of `s` and moves past it.
bool readMember(std::string_view& s, std::string_view key, std::int64_t& out) {
  // Expects the members in a fixed order, without spaces, which spares a full JSON parse per
  // message. From ,"k":7,"t":9 with the key ,"k": it reads 7 and leaves ,"t":9 for the next call.
  // After a failure s may already have moved.
  if (s.substr(0, key.size()) != key) return false;
  s.remove_prefix(key.size());
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  if (r.ec != std::errc()) return false;
  s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
  return true;
}

// The rooms of one worker; touched only on that worker's thread, except the
// atomics the main thread polls.
class Shard : public ConnListener {
 public:
  // clients must be a multiple of kRoom, because completed() looks at all four slots of a room.
  // Client indexes are local to the shard; firstRoom makes the room numbers unique across shards.
  Shard(Worker& w, boost::asio::ip::tcp::endpoint ep, int clients, int firstRoom, int window)
      : w_(w), ep_(ep), firstRoom_(firstRoom), window_(window), c_(static_cast<std::size_t>(clients)) {}

  std::atomic<int> ready{0};
  std::atomic<int> failed{0};

  void start() {
    w_.post([this] {
      for (int i = 0; i < kConnectsInFlight; ++i) startNext();
    });
  }

  // ---- on the worker's thread (through Worker::run) ----
  void setSending(bool on) {
    // Set before pumping, since pump() does nothing while it is off. Turning it on fills every
    // client's window; after that, deliveries keep the traffic going. Turning it off stops new
    // messages only, and those in flight still arrive and count.
    sending_ = on;
    if (on)
      for (int i = 0; i < static_cast<int>(c_.size()); ++i) pump(i);
  }
  void beginWindow() {
    // Restarts the measured figures only. sent and got keep running from the first message, so the
    // final check also covers the warm-up and the drain.
    measuring_ = true;
    delivered_ = 0;
    hist_.clear();
  }
  void endWindow(std::uint64_t& delivered, Histogram& h) {
    measuring_ = false;
    delivered += delivered_;
    h.merge(hist_);
  }
  // Every sent message reached the whole room.
  bool drained() const {
    for (int i = 0; i < static_cast<int>(c_.size()); ++i)
      if (completed(i) != c_[static_cast<std::size_t>(i)].sent) return false;
    return true;
  }
  void totals(std::uint64_t& sent, std::uint64_t& got, std::uint64_t& bad) const {
    for (const auto& c : c_) {
      sent += c.sent;
      // Adds up receipts, so each message counts once for every client that got it.
      for (const auto g : c.got) got += g;
    }
    bad += bad_;
  }
  // Before the workers go: the connections belong to their io_contexts.
  void closeAll() {
    // Keeps the teardown from being counted as dropped connections.
    closing_ = true;
    for (auto& c : c_)
      if (c.conn) {
        c.conn->close();
        c.conn.reset();
      }
  }

  // ---- ConnListener ----
  void joined(LoadConn& c) override {
    // Four consecutive indexes share a room: with firstRoom 10, client 6 joins room 11.
    const int room = firstRoom_ + c.index / kRoom;
    c.send(sio::encodeEventFrame("join", sio::Json(room)));
  }

  void event(LoadConn& c, std::string_view a) override {
    // The five characters dropped are ["m", which leaves the text at the opening brace, as
    // onMessage() expects.
    if (a.starts_with(R"(["m",)")) return onMessage(c.index, a.substr(5));
    if (a == R"(["joined"])") {
      // A client is ready when the server confirms the room, not when the namespace answers, so
      // nobody sends to a room that is still filling. This is also what frees a place for the next
      // connection.
      ready.fetch_add(1);
      startNext();
      return;
    }
    // Anything else the server sends is counted and fails the run.
    ++bad_;
  }

  void ended(LoadConn& c, const std::string& why) override {
    if (closing_) return;
    // Only the shard's first failure is printed; the rest are just counted.
    if (failed.fetch_add(1) == 0)
      std::fprintf(stderr, "tapete-load: connection %d: %s\n", c.index, why.c_str());
    startNext();
  }

 private:
  // One client's counters. got also serves as the next sequence number expected from each slot;
  // the client's own slot stays 0.
  struct Client {
    std::shared_ptr<LoadConn> conn;
    std::uint64_t sent = 0;
    std::uint64_t got[kRoom] = {};  // messages received from each room slot
  };

  void startNext() {
    if (next_ >= static_cast<int>(c_.size())) return;
    const int i = next_++;
    auto& c = c_[static_cast<std::size_t>(i)];
    c.conn = std::make_shared<LoadConn>(w_.ioc(), ep_, *this, i);
    c.conn->start();
  }

  // How many of client s's messages the whole room has: the lowest count among the other three.
  // Client 6 is slot 2 of the room starting at 4, so clients 4, 5 and 7 are asked for got[2];
  // counts of 9, 8 and 9 give 8.
  std::uint64_t completed(int s) const {
    const int base = s / kRoom * kRoom;
    std::uint64_t least = UINT64_MAX;
    for (int j = base; j < base + kRoom; ++j)
      if (j != s) least = std::min(least, c_[static_cast<std::size_t>(j)].got[s - base]);
    return least;
  }

  void pump(int s) {
    auto& c = c_[static_cast<std::size_t>(s)];
    if (!sending_ || !c.conn || !c.conn->open()) return;
    // Tops up to the window. With a window of 1 and 5 messages sent and completed, it sends number
    // 5 and stops, as deliveries cannot arrive while this loop holds the thread.
    while (c.sent - completed(s) < static_cast<std::uint64_t>(window_)) {
      // s, k and t are what onMessage() reads back, in this order. k is taken before the
      // increment, so numbering starts at 0 like the receivers' counts.
      sio::Json m{{"s", s}, {"k", c.sent}, {"t", nowNs()}, {"p", kPad}};
      c.conn->send(sio::encodeEventFrame("m", m));
      ++c.sent;
    }
  }

  // {"s":S,"k":K,"t":T,...}]
  void onMessage(int r, std::string_view s) {
    std::int64_t from = 0, k = 0, t = 0;
    // Besides the format, a message must come from the receiver's own room and not from the
    // receiver itself: client 6 accepts 4, 5 and 7.
    if (!readMember(s, R"({"s":)", from) || !readMember(s, R"(,"k":)", k) ||
        !readMember(s, R"(,"t":)", t) || from / kRoom != r / kRoom || from == r) {
      ++bad_;
      return;
    }
    auto& g = c_[static_cast<std::size_t>(r)].got[from % kRoom];
    // After messages 0 to 2 the count is 3, so only number 3 fits. The count does not move on a
    // mismatch, so after a lost message all later ones from that sender are bad too and the drain
    // cannot succeed.
    if (static_cast<std::uint64_t>(k) != g) {
      ++bad_;  // lost, repeated or out of order
      return;
    }
    ++g;
    // Includes messages sent before the window opened, with their full latency.
    if (measuring_) {
      ++delivered_;
      hist_.add(nowNs() - t);
    }
    // Pumps the sender, not the receiver: this may have been the last of the three deliveries its
    // oldest message was waiting for. After the first two it normally finds the window still full.
    pump(static_cast<int>(from));
  }

  Worker& w_;
  boost::asio::ip::tcp::endpoint ep_;
  const int firstRoom_;
  const int window_;
  std::vector<Client> c_;
  int next_ = 0;
  bool sending_ = false;
  bool measuring_ = false;
  bool closing_ = false;
  std::uint64_t delivered_ = 0;
  std::uint64_t bad_ = 0;
  Histogram hist_;
};

// One printed line of results. ok starts false, so a run that returns early is reported as failed.
struct Row {
  std::string server;
  int clients = 0;
  double perSecond = 0, p50 = 0, p99 = 0, cpu = 0, perCpuSecond = 0;
  double kbJoined = 0, kbAfter = 0;
  bool ok = false;
};

Row runOne(const Options& o, const std::string& kind, int clients) {
  Row row{kind, clients};
  const int pingMs = o.pingMs > 0 ? o.pingMs : 25000;
  auto t = startServer(o, kind,
                       kind == "ours" ? std::vector<std::string>{"--ping-interval", std::to_string(pingMs)}
                                      : std::vector<std::string>{std::to_string(pingMs)});
  // The row goes back with zero figures and ok false, and the caller moves on to the next server.
  if (!t) return row;
  const boost::asio::ip::tcp::endpoint ep(boost::asio::ip::make_address("127.0.0.1"), t->port);

  std::vector<std::unique_ptr<Shard>> shards;  // outlives the workers
  auto workers = makeWorkers(o.threads);
  // Whole rooms per worker.
  const int rooms = clients / kRoom;
  // Running number of the next free room. 100 clients on 4 workers are 25 rooms, split 7, 6, 6 and
  // 6, with first rooms 0, 7, 13 and 19.
  int room = 0;
  for (std::size_t i = 0; i < workers.size(); ++i) {
    const int mine = rooms / static_cast<int>(workers.size()) +
                     (static_cast<int>(i) < rooms % static_cast<int>(workers.size()) ? 1 : 0);
    shards.push_back(std::make_unique<Shard>(*workers[i], ep, mine * kRoom, room, o.window));
    room += mine;
  }
  // Visits the shards one after another, each on its own thread, and waits. That lets fn add to
  // plain local variables without a lock, but the workers do not start or stop at the same
  // instant.
  auto forAll = [&](const std::function<void(Shard&)>& fn) {
    for (std::size_t i = 0; i < shards.size(); ++i) workers[i]->run([&, i] { fn(*shards[i]); });
  };
  auto count = [&](auto member) {
    int n = 0;
    for (auto& s : shards) n += ((*s).*member).load();
    return n;
  };

  for (auto& s : shards) s->start();
  const bool up = waitUntil([&] { return count(&Shard::ready) + count(&Shard::failed) >= clients; },
                            std::chrono::seconds(60));
  // One missing client is enough to give up: its room mates' messages could never be completed.
  if (!up || count(&Shard::failed) > 0) {
    std::fprintf(stderr, "tapete-load: %s: %d of %d clients joined, %d failed\n", kind.c_str(),
                 count(&Shard::ready), clients, count(&Shard::failed));
    forAll([](Shard& s) { s.closeAll(); });
    return row;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Sampled before any message is sent, so it shows the cost of joined connections alone, averaged
  // over the clients.
  row.kbJoined = static_cast<double>(t->proc->rssBytes() - t->rssBase) / 1024.0 / clients;

  forAll([](Shard& s) { s.setSending(true); });
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
  forAll([](Shard& s) { s.beginWindow(); });
  // Clock and CPU are read after the windows open, so the warm-up stays out of both.
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = t->proc->cpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  const double cpu1 = t->proc->cpuSeconds();
  std::uint64_t delivered = 0;
  Histogram h;
  forAll([&](Shard& s) { s.endWindow(delivered, h); });
  const double wall = secondsSince(t0);
  // Read while the clients are still sending, so it includes what the server holds under load.
  row.kbAfter = static_cast<double>(t->proc->rssBytes() - t->rssBase) / 1024.0 / clients;
  // Has to come before the drain, or sent would keep growing ahead of completed.
  forAll([](Shard& s) { s.setSending(false); });

  bool drained = false;
  waitUntil(
      [&] {
        // Starts again at true on each poll; one shard with messages still under way turns it
        // false.
        drained = true;
        forAll([&](Shard& s) { drained = drained && s.drained(); });
        return drained;
      },
      std::chrono::seconds(20));
  std::uint64_t sent = 0, got = 0, bad = 0;
  forAll([&](Shard& s) { s.totals(sent, got, bad); });
  // Read before closeAll(), so it holds only connections lost during the run.
  const int failed = count(&Shard::failed);
  forAll([](Shard& s) { s.closeAll(); });

  row.perSecond = static_cast<double>(delivered) / wall;
  row.p50 = h.quantileMs(0.5);
  row.p99 = h.quantileMs(0.99);
  row.cpu = (cpu1 - cpu0) / wall * 100.0;
  // Deliveries per second of server CPU; 0 when the CPU clock did not advance, to avoid dividing
  // by zero.
  row.perCpuSecond = cpu1 > cpu0 ? static_cast<double>(delivered) / (cpu1 - cpu0) : 0;
  // Each message must arrive three times: 1000 sent need exactly 3000 received. The last condition
  // keeps a run without traffic from passing.
  row.ok = drained && failed == 0 && bad == 0 && got == sent * (kRoom - 1) && sent > 0;
  std::fprintf(stderr, "tapete-load: %s, %d clients: sent %llu, delivered %llu of %llu, %llu bad, %d dropped%s\n",
               kind.c_str(), clients, static_cast<unsigned long long>(sent),
               static_cast<unsigned long long>(got),
               static_cast<unsigned long long>(sent * (kRoom - 1)),
               static_cast<unsigned long long>(bad), failed, row.ok ? "" : "  << FAILED");
  return row;
}

}  // namespace

int runRelay(const Options& o) {
  const std::vector<int> counts = o.clients.empty() ? std::vector<int>{100, 3000} : o.clients;
  // All counts are checked before any server starts. The result 2 marks bad arguments, while 1 is
  // a failed run.
  for (const int n : counts)
    if (n <= 0 || n % kRoom != 0) {
      std::fprintf(stderr, "tapete-load: relay clients come in rooms of %d\n", kRoom);
      return 2;
    }
  std::printf("relay: rooms of %d, %d in flight per client, %.1f s measured after %.1f s, "
              "server core %d, %d generator threads\n",
              kRoom, o.window, o.seconds, o.warmup, o.core, o.threads);
  std::printf("%-6s %7s %12s %8s %8s %7s %12s %11s %11s\n", "server", "clients", "relayed/s",
              "p50 ms", "p99 ms", "cpu %", "relayed/cpu", "KB/conn", "KB/conn");
  std::printf("%-6s %7s %12s %8s %8s %7s %12s %11s %11s\n", "", "", "", "", "", "", "second",
              "joined", "after load");
  bool ok = true;
  for (const int n : counts) {
    std::vector<Row> rows;
    for (const auto& s : o.servers) {
      rows.push_back(runOne(o, s, n));
      const auto& r = rows.back();
      ok = ok && r.ok;
      std::printf("%-6s %7d %12.0f %8.3f %8.3f %7.1f %12.0f %11.1f %11.1f%s\n", r.server.c_str(),
                  r.clients, r.perSecond, r.p50, r.p99, r.cpu, r.perCpuSecond, r.kbJoined,
                  r.kbAfter, r.ok ? "" : "  FAILED");
      std::fflush(stdout);
    }
    // First server over second, in the order given. Above 1 is better for throughput and below 1
    // for latency and memory. The small lower bounds keep a zero in the second row from causing a
    // division by zero.
    if (rows.size() == 2 && rows[1].perSecond > 0 && rows[1].kbAfter > 0)
      std::printf("%-6s %7d %11.2fx %7.2fx %7.2fx %7s %11.2fx %10.2fx %10.2fx\n", "ratio", n,
                  rows[0].perSecond / rows[1].perSecond, rows[0].p50 / std::max(rows[1].p50, 1e-3),
                  rows[0].p99 / std::max(rows[1].p99, 1e-3), "",
                  rows[0].perCpuSecond / std::max(rows[1].perCpuSecond, 1.0),
                  rows[0].kbJoined / std::max(rows[1].kbJoined, 1e-3),
                  rows[0].kbAfter / std::max(rows[1].kbAfter, 1e-3));
    std::fflush(stdout);
  }
  return ok ? 0 : 1;
}

}  // namespace tapete::load
