#include "platform/socketio/Server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "platform/Log.h"
#include "platform/LogGuard.h"
#include "platform/socketio/Deadlines.h"
#include "platform/socketio/ServerTls.h"
#include "platform/socketio/WsFrame.h"
#include "platform/socketio/WsHandshake.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace tapete::sio {

using tapete::platform::logLine;

namespace detail {

using Ms = std::chrono::milliseconds;
using TlsConn = tapete::sio::detail::TlsConn;

constexpr Ms kHttpTimeout{10000};  // to send the upgrade request
constexpr Ms kCloseGrace{2000};    // for the closing handshake
constexpr std::size_t kMaxRequest = 8 * 1024;
// One read buffer for the whole server; a connection keeps bytes of its own
// only while a frame is unfinished.
constexpr std::size_t kReadBuffer = 128 * 1024;
// Full reads of one connection before the others get their turn.
constexpr int kReadsPerTurn = 4;
// Ready connections one turn takes from the poller.
constexpr int kMaxEvents = 4096;
constexpr int kAcceptsPerTurn = 64;
// One write per connection and turn carries at most this much.
constexpr std::size_t kMaxIov = IOV_MAX < 1024 ? IOV_MAX : 1024;
constexpr std::size_t kMaxWrite = 256 * 1024;
// Plaintext gathered for one SSL_write: a few full records at a time.
constexpr std::size_t kTlsScratch = 64 * 1024;

enum class Phase { Http, Open, Joined, Closing, Ended };

// What a connection has queued: a shared frame and how it goes out.
enum class Kind : std::uint8_t { Raw, Text, Pong, Close };

struct Out {
  Server::Frame bytes;
  Kind kind;
};

// The bytes a queued frame of `n` payload bytes puts on the wire.
std::size_t wireSize(Kind k, std::size_t n) { return k == Kind::Raw ? n : ws::headerLength(n) + n; }

ws::Op opOf(Kind k) {
  switch (k) {
    case Kind::Pong: return ws::Op::Pong;
    case Kind::Close: return ws::Op::Close;
    default: return ws::Op::Text;
  }
}

Server::Frame shared(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

// The upgrade request while it is being read.
struct Upgrade {
  Upgrade() { parser.header_limit(kMaxRequest); }
  http::request_parser<http::empty_body> parser;
  std::string bytes;
};

class Conn;

class ServerCore : public std::enable_shared_from_this<ServerCore> {
 public:
  ServerCore(net::io_context& c, ServerOptions o)
      : ioc(c),
        opt(std::move(o)),
        readBuffer(new char[kReadBuffer]),
        iov(kMaxIov),
        heads(kMaxIov / 2),
        acceptor_(c),
        retryAccept_(c),
        timer_(c),
        poller_(c),
        events_(kMaxEvents),
        rng_(std::random_device{}()),
        summaryTimer_(c) {
    setTls(opt.tls);
  }

  net::io_context& ioc;
  const ServerOptions opt;
  std::unordered_map<ConnId, std::unique_ptr<Conn>> conns;  // until their socket is closed
  Server::ConnectHandler onConnect;
  Server::EventHandler onEvent;
  Server::DisconnectHandler onDisconnect;
  Server::TurnHandler onTurn;
  ServerCounters counters;
  bool stopped = false;
  std::uint16_t port = 0;
  const Server::Frame ping = shared(encodeEio(EioType::Ping));
  // wss://: the certificate new connections get; null: plain ws://.
  std::shared_ptr<TlsContext> tls;
  std::unique_ptr<char[]> tlsScratch;

  void setTls(std::shared_ptr<TlsContext> t) {
    tls = std::move(t);
    if (tls && !tlsScratch) tlsScratch.reset(new char[kTlsScratch]);
  }

  bool start();
  void stop();
  void newSid(char* out);

  Conn* find(ConnId id) const {
    auto it = conns.find(id);
    return it == conns.end() ? nullptr : it->second.get();
  }

  // ---- called by the connections ----
  void joined(ConnId id) {
    if (auto h = onConnect) h(id);
  }
  void event(ConnId id, const Event& e) {
    if (auto h = onEvent) h(id, e);
  }
  void ended(ConnId id, bool wasJoined, const std::string& reason) {
    if (!wasJoined) return;
    // Posted, so it never runs inside the caller's emit/close.
    net::post(ioc, [w = weak_from_this(), id, reason] {
      auto self = w.lock();
      if (!self || self->stopped) return;
      if (auto h = self->onDisconnect) h(id, reason);
    });
  }
  // The connection has frames to write: they go out in this turn's flush.
  void wantFlush(Conn& c);
  // Its socket is closed: it goes once nothing refers to it any more.
  void retire(ConnId id);
  void setDeadline(Conn& c, Clock::time_point t);
  // What the poller watches on a connection's socket.
  bool watch(int op, int fd, std::uint32_t events, ConnId id);

  // ---- budgets ----
  // A connection now holds `now` bytes instead of `before`.
  void held(std::size_t before, std::size_t now);
  void joinedNamespace(ConnId id) { unjoined_.erase(id); }
  // A refusal or an overflow that a peer can repeat at will: summarised.
  void refusal(std::string_view kind, const std::string& line);
  std::size_t heldBytes = 0;

  // Shared by every connection, used within one call.
  const std::unique_ptr<char[]> readBuffer;
  std::vector<iovec> iov;
  std::vector<std::array<std::uint8_t, ws::kMaxHeader>> heads;

 private:
  void awaitEvents();
  void turn();
  void doAccept();
  void acceptReady();
  void postFlush();
  void flush();
  void armTimer();
  void onTimer();
  // Closes connections until the bytes held are within the budget again.
  void shed();
  // False when a newcomer from `address` would pass a limit.
  bool admit(const std::string& address);
  void acceptAndRefuse();
  void summariseLater();

  tcp::acceptor acceptor_;
  net::steady_timer retryAccept_;
  net::steady_timer timer_;  // follows the soonest deadline
  // The connections' sockets are in an epoll set of our own, level-triggered,
  // which the io_context watches as one descriptor: one turn takes every
  // ready connection (not only what one pass of the io_context's reactor
  // hands out), so more frames share each connection's write.
  net::posix::stream_descriptor poller_;
  std::vector<epoll_event> events_;
  Clock::time_point timerAt_ = Clock::time_point::max();
  Deadlines deadlines_;
  std::mt19937_64 rng_;
  ConnId nextId_ = 1;
  std::vector<Conn*> dirty_, flushing_;
  bool flushPosted_ = false;
  std::vector<std::unique_ptr<Conn>> dead_;
  std::set<ConnId> unjoined_;  // accepted, not joined, socket open: the first to go
  std::unordered_map<std::string, std::size_t> perAddress_;  // connections with an open socket
  std::size_t maxConns_ = SIZE_MAX;
  int spare_ = -1;  // a descriptor given up to accept and refuse when none is left
  bool shedding_ = false;
  platform::RepeatedLine refusals_;
  net::steady_timer summaryTimer_;
  bool summaryArmed_ = false;
};

std::string peerAddress(int fd) {
  tcp::endpoint ep;
  socklen_t len = static_cast<socklen_t>(ep.capacity());
  if (::getpeername(fd, ep.data(), &len) != 0) return {};
  ep.resize(len);
  return ep.address().to_string();
}

std::string closePayload(std::uint16_t code) {
  if (code == ws::kNoStatus) return {};
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

class Conn : public Timed {
 public:
  Conn(ServerCore& core, int fd, ConnId id, std::string address)
      : id(id), core_(core), fd_(fd), address_(std::move(address)) {
    if (core.tls) tls_ = std::make_unique<TlsConn>(*core.tls);
  }
  ~Conn() {
    if (fd_ >= 0) ::close(fd_);
  }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  const ConnId id;
  // In a list of connections waiting for the flush.
  bool dirty = false;

  bool joined() const { return phase_ == Phase::Joined; }
  bool ended() const { return phase_ == Phase::Ended; }
  std::string sid() const { return joined() ? std::string(sid_.data(), sid_.size()) : std::string(); }
  const std::string& address() const { return address_; }

  void start() {
    up_ = std::make_unique<Upgrade>();
    phaseAt_ = Clock::now() + kHttpTimeout;
    schedule();
    watched_ = EPOLLIN;
    if (tls_ && !tls_->ok()) {
      logLine("socket.io server: connection " + std::to_string(id) + ": no TLS session, closing it");
      return hardClose();
    }
    if (!core_.watch(EPOLL_CTL_ADD, fd_, watched_, id)) hardClose();
  }

  // False when the frame was not queued (closing, or the queue overflowed now).
  bool send(Server::Frame frame) {
    if (!live() || !queue(Kind::Text, std::move(frame))) return false;
    ++core_.counters.messagesOut;
    return true;
  }

  // The server disconnects the client: "41", then the closing handshake.
  void disconnect() {
    if (phase_ == Phase::Joined) send(shared(encodeEio(EioType::Message, "1")));
    end("server disconnect", ws::kNormal);
  }

  // stop(): no callbacks, no handshake.
  void kill() {
    phase_ = Phase::Ended;
    if (fd_ >= 0) ::close(fd_);  // which also takes it out of the poller
    fd_ = -1;
    core_.setDeadline(*this, Clock::time_point::max());
  }

  // What the poller reported for the socket.
  void ready(std::uint32_t ev) {
    if (ev & EPOLLOUT) {
      waitingWrite_ = false;
      write();
    }
    if (ended()) return;
    if (ev & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
      if (wantsInput())
        read();
      else if (ev & (EPOLLHUP | EPOLLERR))
        return hardClose();  // gone while we only had something left to write
    }
    if (!ended()) updateWatch();
  }

  // ---- the socket ----

  // Reads what is there into the shared buffer and takes it in. What is
  // left after a few full reads waits for the next turn (the poller reports
  // the socket again).
  void read() {
    for (int i = 0; i < kReadsPerTurn; ++i) {
      const ssize_t n = ::recv(fd_, core_.readBuffer.get(), kReadBuffer, MSG_DONTWAIT);
      if (n > 0) {
        core_.counters.bytesIn += static_cast<std::size_t>(n);
        if (tls_) {
          if (!takeTls(static_cast<std::size_t>(n))) return;
        } else {
          take(core_.readBuffer.get(), static_cast<std::size_t>(n));
        }
        account();
        // A read that did not fill the buffer emptied the socket.
        if (!wantsInput() || static_cast<std::size_t>(n) < kReadBuffer) return;
        continue;
      }
      if (n == 0) return endOfStream();
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      return transportError(std::strerror(errno));
    }
  }

  // One gathered write of what is queued.
  void write() {
    if (waitingWrite_ || ended()) return;
    if (tls_) return writeTls();
    if (outHead_ == out_.size()) return;
    std::size_t bytes = 0;
    const std::size_t iovs = gather(bytes);
    msghdr m{};
    m.msg_iov = core_.iov.data();
    m.msg_iovlen = iovs;
    ssize_t n;
    do {
      n = ::sendmsg(fd_, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return waitWritable();
      return transportError(std::strerror(errno));
    }
    core_.counters.bytesOut += static_cast<std::size_t>(n);
    written(static_cast<std::size_t>(n));
    if (outHead_ == out_.size()) return drained();
    // The socket is full: on when it drains. Else the bound stopped us.
    if (static_cast<std::size_t>(n) < bytes) return waitWritable();
    core_.wantFlush(*this);
  }

  // TLS: the records already made go first; then one write's worth of the queue is encrypted
  // and sent. What the socket does not take waits for it to drain, and nothing more is
  // encrypted meanwhile, so the queue's bound still holds a peer that does not read.
  void writeTls() {
    for (int round = 0; round < 2; ++round) {
      std::size_t sent = 0;
      const auto r = tls_->send(fd_, sent);
      core_.counters.bytesOut += sent;
      switch (r) {
        case TlsConn::Send::Again: return waitWritable();
        case TlsConn::Send::Error: return transportError(std::strerror(errno));
        case TlsConn::Send::Done: break;
      }
      if (outHead_ == out_.size()) return drained();
      if (round == 1) return core_.wantFlush(*this);
      std::size_t bytes = 0;
      const std::size_t iovs = gather(bytes);
      std::string why;
      if (!tls_->encrypt(core_.iov.data(), iovs, core_.tlsScratch.get(), kTlsScratch, &why))
        return transportError(why);
      written(bytes);
    }
  }

  // The front of the queue as core_.iov, at most one write's worth; `bytes` in all.
  std::size_t gather(std::size_t& bytes) {
    std::size_t iovs = 0, heads = 0, skip = sentOfFront_;
    bytes = 0;
    auto part = [&](const void* p, std::size_t n) {
      if (skip >= n) {
        skip -= n;
        return;
      }
      core_.iov[iovs++] = {const_cast<char*>(static_cast<const char*>(p)) + skip, n - skip};
      bytes += n - skip;
      skip = 0;
    };
    // A frame with an empty payload takes a header but no second iovec: the
    // headers bound the frames of one write as well.
    for (std::size_t i = outHead_;
         i < out_.size() && iovs + 2 <= kMaxIov && heads < core_.heads.size() && bytes < kMaxWrite; ++i) {
      const Out& o = out_[i];
      if (o.kind != Kind::Raw) {
        auto& h = core_.heads[heads++];
        part(h.data(), ws::writeHeader(h.data(), opOf(o.kind), o.bytes->size()));
      }
      part(o.bytes->data(), o.bytes->size());
    }
    return iovs;
  }

  void onDeadline(Clock::time_point now) {
    if (phaseAt_ <= now) {
      phaseAt_ = Clock::time_point::max();
      switch (phase_) {
        case Phase::Http: return hardClose();  // no request in time
        case Phase::Open: return end(quiet_ ? "nothing sent to join in time" : "no namespace joined in time", ws::kNormal);
        case Phase::Closing: return hardClose();  // no closing handshake in time
        default: break;
      }
    }
    if (live() && beatAt_ <= now) {
      if (awaitingPong_) return end("ping timeout", std::nullopt);
      push(Kind::Text, core_.ping);
      awaitingPong_ = true;
      beatAt_ = now + core_.opt.pingTimeout;
    }
    schedule();
  }

 private:
  bool live() const { return phase_ == Phase::Open || phase_ == Phase::Joined; }

  // Reading goes on while closing, to see the peer's close frame.
  bool wantsInput() const {
    return phase_ == Phase::Http || live() || (phase_ == Phase::Closing && !closeReceived_ && !refused_);
  }

  void schedule() { core_.setDeadline(*this, std::min(beatAt_, phaseAt_)); }

  void waitWritable() {
    waitingWrite_ = true;
    updateWatch();
  }

  // Readable while it wants input, writable while a write waits.
  void updateWatch() {
    const std::uint32_t want = (wantsInput() ? EPOLLIN : 0u) | (waitingWrite_ ? EPOLLOUT : 0u);
    if (want == watched_) return;
    watched_ = want;
    if (!core_.watch(EPOLL_CTL_MOD, fd_, want, id)) hardClose();
  }

  void push(Kind kind, Server::Frame bytes) {
    out_.push_back({std::move(bytes), kind});
    queued_ += wireSize(kind, out_.back().bytes->size());
    account();
    core_.wantFlush(*this);
  }

  // What a live connection sends, events and pongs alike, within the bound:
  // a peer that does not read is cut, however it makes the queue grow.
  bool queue(Kind kind, Server::Frame bytes) {
    if (queued_ + wireSize(kind, bytes->size()) > core_.opt.maxQueuedBytes) {
      core_.refusal("send queue full", "socket.io server: connection " + std::to_string(id) + ": more than " +
                                           std::to_string(core_.opt.maxQueuedBytes) +
                                           " bytes waiting for a peer that does not read, closing it");
      end("send queue full", std::nullopt);
      return false;
    }
    push(kind, std::move(bytes));
    return true;
  }

  // `n` bytes of the queue went out.
  void written(std::size_t n) {
    std::size_t left = sentOfFront_ + n;
    while (outHead_ < out_.size()) {
      Out& o = out_[outHead_];
      const std::size_t size = wireSize(o.kind, o.bytes->size());
      if (left < size) break;
      left -= size;
      queued_ -= size;
      o.bytes.reset();
      ++outHead_;
    }
    sentOfFront_ = left;
    account();
    // A long backlog drains from the front: drop what went out now and then.
    if (outHead_ >= 256 && outHead_ * 2 >= out_.size()) {
      out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outHead_));
      outHead_ = 0;
    }
  }

  void drained() {
    out_.clear();
    if (out_.capacity() > 64) out_.shrink_to_fit();
    outHead_ = 0;
    sentOfFront_ = 0;
    if (phase_ != Phase::Closing || !closeQueued_) return;
    // The close (or the refusal) was the last thing queued.
    closeSent_ = true;
    if (refused_) {
      ::shutdown(fd_, SHUT_WR);
      return hardClose();
    }
    if (closeReceived_) hardClose();
  }

  // ---- what the peer sent ----

  // TLS: the socket gave records; OpenSSL gives the bytes of the request and the frames, in
  // the shared read buffer again (the records are copied into its BIO first). False when the
  // connection stops reading.
  bool takeTls(std::size_t n) {
    char* buf = core_.readBuffer.get();
    std::string why;
    const auto r = tls_->feed(
        buf, n, buf, kReadBuffer,
        [&](char* p, std::size_t k) {
          take(p, k);
          return !ended() && wantsInput();
        },
        &why);
    if (ended()) return false;
    if (tls_->pending()) core_.wantFlush(*this);
    switch (r) {
      case TlsConn::Read::More: return wantsInput();
      case TlsConn::Read::Closed: endOfStream(); return false;
      case TlsConn::Read::Error: break;
    }
    logLine("socket.io server: connection " + std::to_string(id) + ": " + why + ", closing it");
    transportError(why);
    return false;
  }

  void take(char* p, std::size_t n) {
    if (phase_ == Phase::Http) return takeRequest(p, n);
    std::span<char> in(p, n);
    takeFrames(in);
  }

  void takeFrames(std::span<char>& in) {
    while (!in.empty() && wantsInput()) {
      const ws::Item it = reader_.next(in, joined() ? core_.opt.maxPayload : kMaxUnjoinedMessage);
      if (it.kind != ws::Item::NeedMore && it.kind != ws::Item::Error) heard();
      switch (it.kind) {
        case ws::Item::NeedMore: return;
        case ws::Item::Text:
          if (live()) onMessage(it.data);
          break;
        case ws::Item::Ping:
          if (live()) queue(Kind::Pong, shared(std::string(it.data)));
          break;
        case ws::Item::Pong: break;
        case ws::Item::Close: onClose(it.code); break;
        case ws::Item::Error: onBadFrame(it); break;
      }
    }
  }

  void onClose(std::uint16_t code) {
    closeReceived_ = true;
    if (live()) return end("client closed the connection", code);
    if (phase_ == Phase::Closing && closeSent_) hardClose();
  }

  void onBadFrame(const ws::Item& it) {
    if (!live()) return hardClose();  // closing already
    if (it.code == ws::kTooBig) {
      const std::size_t bound = joined() ? core_.opt.maxPayload : kMaxUnjoinedMessage;
      core_.refusal("message too big", "socket.io server: connection " + std::to_string(id) + ": message over " +
                                           std::to_string(bound) + " bytes" + (joined() ? "" : " before joining") +
                                           ", closed with code 1009");
      return end("message too big", ws::kTooBig);
    }
    protocolError(std::string(it.data), it.code);
  }

  void endOfStream() {
    if (phase_ == Phase::Closing || phase_ == Phase::Http) return hardClose();
    end("transport error: end of stream", std::nullopt);
  }

  void transportError(const std::string& what) {
    if (!live()) return hardClose();
    end("transport error: " + what, std::nullopt);
  }

  // ---- HTTP upgrade ----

  void takeRequest(const char* p, std::size_t n) {
    up_->bytes.append(p, n);
    beast::error_code ec;
    const std::size_t used = up_->parser.put(net::buffer(up_->bytes), ec);
    if (ec == http::error::need_more && up_->bytes.size() <= kMaxRequest) return;
    if (ec || !up_->parser.is_done()) return hardClose();
    // What follows the request is the WebSocket stream already.
    std::string rest = up_->bytes.substr(used);
    if (!upgrade()) return;
    std::span<char> in(rest.data(), rest.size());
    takeFrames(in);
  }

  bool upgrade() {
    const auto& req = up_->parser.get();
    const std::string_view target(req.target().data(), req.target().size());
    const std::size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? "" : target.substr(q + 1);
    std::optional<std::string_view> eio, transport, sid;
    for (std::size_t pos = 0; pos <= query.size() && !query.empty();) {
      const std::size_t amp = std::min(query.find('&', pos), query.size());
      const std::string_view kv = query.substr(pos, amp - pos);
      const std::size_t eq = kv.find('=');
      const std::string_view k = kv.substr(0, eq);
      const std::string_view v = eq == std::string_view::npos ? "" : kv.substr(eq + 1);
      if (k == "EIO") eio = v;
      if (k == "transport") transport = v;
      if (k == "sid") sid = v;
      pos = amp + 1;
    }
    if (path != "/socket.io/" && path != "/socket.io")
      return refuse(http::status::not_found, R"({"code":0,"message":"Not Found"})", "wrong path");
    if (eio != "4")
      return refuse(http::status::bad_request, R"({"code":5,"message":"Unsupported protocol version"})",
                    "EIO", platform::forLog(eio.value_or("")));
    if (transport != "websocket")
      return refuse(http::status::bad_request, R"({"code":0,"message":"Transport unknown"})",
                    "transport", platform::forLog(transport.value_or("")));
    if (sid)
      return refuse(http::status::bad_request, R"({"code":1,"message":"Session ID unknown"})", "sid given");
    static constexpr const char* kBad = R"({"code":3,"message":"Bad request"})";
    if (!beast::websocket::is_upgrade(req)) return refuse(http::status::bad_request, kBad, "not a WebSocket upgrade");
    const auto version = req[http::field::sec_websocket_version];
    if (version != "13")
      return refuse(http::status::upgrade_required, kBad,
                    "WebSocket version", platform::forLog(std::string_view(version.data(), version.size())),
                    "Sec-WebSocket-Version: 13\r\n");
    const auto key = req[http::field::sec_websocket_key];
    if (!ws::isValidKey(std::string_view(key.data(), key.size())))
      return refuse(http::status::bad_request, kBad, "bad Sec-WebSocket-Key");

    // No extension is agreed, so none is named.
    push(Kind::Raw, shared("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Accept: " +
                           ws::acceptKey(std::string_view(key.data(), key.size())) + "\r\n\r\n"));
    // The request is done with; an idle connection keeps nothing of it.
    up_.reset();
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    phase_ = Phase::Open;
    Handshake h;
    h.sid.resize(20);
    core_.newSid(h.sid.data());
    h.pingInterval = core_.opt.pingInterval.count();
    h.pingTimeout = core_.opt.pingTimeout.count();
    h.maxPayload = static_cast<std::int64_t>(core_.opt.maxPayload);
    push(Kind::Text, shared(encodeOpenFrame(h)));
    const auto now = Clock::now();
    beatAt_ = now + core_.opt.pingInterval;
    openedAt_ = now;
    quiet_ = core_.opt.quietJoinTimeout < core_.opt.connectTimeout;
    phaseAt_ = now + (quiet_ ? core_.opt.quietJoinTimeout : core_.opt.connectTimeout);
    schedule();
    return true;
  }

  // `why` is ours, `detail` the peer's (quoted).
  bool refuse(http::status status, std::string_view body, const std::string& why, const std::string& detail = {},
              std::string_view extra = {}) {
    core_.refusal("upgrade refused, " + why, "socket.io server: connection " + std::to_string(id) + " refused (" +
                                                 why + (detail.empty() ? "" : " " + detail) + ")");
    const auto reason = http::obsolete_reason(status);
    std::string res = "HTTP/1.1 " + std::to_string(static_cast<unsigned>(status)) + " " +
                      std::string(reason.data(), reason.size()) +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n";
    res += extra;
    res += "\r\n";
    res += body;
    up_.reset();
    phase_ = Phase::Closing;
    refused_ = true;
    closeQueued_ = true;
    phaseAt_ = Clock::now() + kCloseGrace;
    schedule();
    push(Kind::Raw, shared(std::move(res)));
    return false;
  }

  // ---- Engine.IO and Socket.IO ----

  void onMessage(std::string_view frame) {
    ++core_.counters.messagesIn;
    auto pkt = decodeEio(frame);
    if (!pkt) return protocolError("unknown Engine.IO packet type");
    switch (pkt->type) {
      case EioType::Pong:
        if (!awaitingPong_) return;
        awaitingPong_ = false;
        beatAt_ = Clock::now() + core_.opt.pingInterval;
        return schedule();
      case EioType::Ping: return protocolError("ping from the client");
      case EioType::Open: return protocolError("open packet from the client");
      case EioType::Close: return end("client sent close", ws::kNormal);
      case EioType::Noop:
      case EioType::Upgrade: return;
      case EioType::Message: break;
    }
    // Before the namespace is joined only a CONNECT means anything: an event
    // is refused unread.
    if (!joined() && !pkt->data.empty() && pkt->data.front() == '0' + static_cast<int>(SioType::Event))
      return protocolError("event before CONNECT");
    std::string why;
    auto p = decodeSio(pkt->data, &why, core_.opt.jsonLimits);
    if (!p) return protocolError(why);
    switch (p->type) {
      case SioType::Connect: {
        if (p->nsp != "/") {
          send(shared(encodeConnectErrorFrame("Invalid namespace", p->nsp)));
          return;
        }
        if (phase_ == Phase::Joined) return protocolError("second CONNECT");
        phase_ = Phase::Joined;
        core_.joinedNamespace(id);
        phaseAt_ = Clock::time_point::max();
        schedule();
        core_.newSid(sid_.data());
        send(shared(encodeConnectAnswerFrame(std::string_view(sid_.data(), sid_.size()))));
        core_.joined(id);
        return;
      }
      case SioType::Event: {
        if (phase_ != Phase::Joined) return protocolError("event before CONNECT");
        if (p->nsp != "/") return protocolError("event for a namespace not joined");
        auto e = eventFromPacket(std::move(*p), &why);
        if (!e) return protocolError(why);
        core_.event(id, *e);
        return;
      }
      case SioType::Disconnect:
        if (p->nsp == "/") return end("client namespace disconnect", ws::kNormal);
        return;
      case SioType::Ack: return;  // no acknowledgements are asked for
      default: return protocolError("unexpected Socket.IO packet type");
    }
  }

  void protocolError(const std::string& why, std::uint16_t code = ws::kProtocolError) {
    core_.refusal("protocol error, " + why, "socket.io server: connection " + std::to_string(id) + ": " + why + ", closing it");
    end("protocol error: " + why, code);
  }

  // ---- closing ----

  // With a close code: the closing handshake after what is queued; without:
  // the socket is cut at once (the peer is dead or not reading).
  void end(const std::string& reason, std::optional<std::uint16_t> code) {
    if (!live()) return;
    const bool wasJoined = phase_ == Phase::Joined;
    phase_ = Phase::Closing;
    awaitingPong_ = false;
    beatAt_ = Clock::time_point::max();
    reader_.discardData();
    if (code) {
      closeQueued_ = true;
      push(Kind::Close, shared(closePayload(*code)));
      phaseAt_ = Clock::now() + kCloseGrace;
      schedule();
    } else {
      hardClose();
    }
    core_.ended(id, wasJoined, reason);
  }

  void hardClose() {
    if (ended()) return;
    kill();
    out_.clear();
    out_.shrink_to_fit();
    queued_ = 0;
    account();  // what it still holds goes with it at the next flush
    core_.retire(id);
  }

 public:
  // The budget is spent: this connection goes, without a handshake.
  void overBudget(std::string_view why) {
    if (joined()) return end(std::string(why), std::nullopt);
    hardClose();
  }
  std::size_t holding() const { return held_; }
  std::size_t queuedBytes() const { return queued_; }

 private:
  // Bytes held now, for the server's budget.
  void account() {
    const std::size_t now = ended() ? 0 : queued_ + reader_.held() + (up_ ? up_->bytes.capacity() : 0);
    if (now == held_) return;
    const std::size_t before = held_;
    held_ = now;
    core_.held(before, now);
  }

  // A whole frame came: a connection that speaks gets the full time to join.
  void heard() {
    if (!quiet_ || phase_ != Phase::Open) return;
    quiet_ = false;
    phaseAt_ = openedAt_ + core_.opt.connectTimeout;
    schedule();
  }

  ServerCore& core_;
  int fd_;
  std::unique_ptr<TlsConn> tls_;  // wss:// only
  std::uint32_t watched_ = 0;  // the poller's events for fd_
  std::unique_ptr<Upgrade> up_;  // until the upgrade
  ws::FrameReader reader_;
  std::vector<Out> out_;         // queued, from outHead_ on
  std::size_t outHead_ = 0;
  std::size_t sentOfFront_ = 0;  // bytes of out_[outHead_] already written
  std::size_t queued_ = 0;       // bytes queued, frame headers included
  Clock::time_point beatAt_ = Clock::time_point::max();   // the next ping, or the pong's deadline
  Clock::time_point phaseAt_ = Clock::time_point::max();  // request, namespace join or close, in time
  Phase phase_ = Phase::Http;
  bool waitingWrite_ = false;
  bool awaitingPong_ = false;
  bool closeQueued_ = false;  // our close frame (or the refusal) is the last thing queued
  bool closeSent_ = false;
  bool closeReceived_ = false;
  bool refused_ = false;
  bool quiet_ = false;  // open, and nothing whole has come since
  Clock::time_point openedAt_;
  std::size_t held_ = 0;  // as the server's budget last counted it
  std::array<char, 20> sid_{};
  std::string address_;
};

void ServerCore::wantFlush(Conn& c) {
  if (c.dirty) return;
  c.dirty = true;
  dirty_.push_back(&c);
  postFlush();
}

void ServerCore::postFlush() {
  if (flushPosted_) return;
  flushPosted_ = true;
  net::post(ioc, [w = weak_from_this()] {
    if (auto self = w.lock()) self->flush();
  });
}

// Once per turn of the loop: every connection with something queued gets one
// write, whatever this turn queued for it.
void ServerCore::flush() {
  flushPosted_ = false;
  std::swap(dirty_, flushing_);
  for (Conn* c : flushing_) {
    c->dirty = false;
    c->write();
  }
  flushing_.clear();
  // A closed connection still in the next flush's list waits for it.
  std::erase_if(dead_, [](const std::unique_ptr<Conn>& c) { return !c->dirty; });
}

void ServerCore::retire(ConnId id) {
  auto it = conns.find(id);
  if (it == conns.end()) return;
  unjoined_.erase(id);
  if (auto a = perAddress_.find(it->second->address()); a != perAddress_.end() && --a->second == 0)
    perAddress_.erase(a);
  dead_.push_back(std::move(it->second));
  conns.erase(it);
  postFlush();
}

// ---- budgets ----

void ServerCore::held(std::size_t before, std::size_t now) {
  heldBytes = heldBytes - before + now;
  if (now > before && opt.maxHeldBytes && heldBytes > opt.maxHeldBytes) shed();
}

void ServerCore::shed() {
  if (shedding_) return;
  shedding_ = true;
  const std::size_t was = heldBytes;
  std::size_t unjoined = 0, joined = 0;
  // The newest first: they have had the least time, and an attack is the newest thing.
  while (heldBytes > opt.maxHeldBytes && !unjoined_.empty()) {
    const ConnId id = *unjoined_.rbegin();
    unjoined_.erase(std::prev(unjoined_.end()));
    if (Conn* c = find(id)) {
      c->overBudget("over the memory budget");
      ++unjoined;
    }
  }
  while (heldBytes > opt.maxHeldBytes) {
    Conn* most = nullptr;
    for (auto& [id, c] : conns)
      if (!c->ended() && (!most || c->holding() > most->holding())) most = c.get();
    if (!most || most->holding() == 0) break;
    most->overBudget("over the memory budget");
    ++joined;
  }
  refusal("over the memory budget", "socket.io server: " + std::to_string(was) + " bytes held, over the budget of " +
                                        std::to_string(opt.maxHeldBytes) + ": closed " + std::to_string(unjoined) +
                                        " connections not joined and " + std::to_string(joined) + " joined");
  shedding_ = false;
}

void ServerCore::refusal(std::string_view kind, const std::string& line) {
  refusals_.log(kind, line);
  summariseLater();
}

void ServerCore::summariseLater() {
  if (summaryArmed_ || stopped) return;
  summaryArmed_ = true;
  summaryTimer_.expires_after(std::chrono::seconds(10));
  summaryTimer_.async_wait([w = weak_from_this()](boost::system::error_code ec) {
    auto self = w.lock();
    if (!self || ec || self->stopped) return;
    self->summaryArmed_ = false;
    if (self->refusals_.summarise()) self->summariseLater();
  });
}

bool ServerCore::admit(const std::string& address) {
  if (conns.size() >= maxConns_) {
    refusal("too many connections", "socket.io server: " + std::to_string(conns.size()) +
                                        " connections, as many as the descriptors allow: a newcomer from " +
                                        address + " refused");
    return false;
  }
  if (opt.maxPerAddress && perAddress_[address] >= opt.maxPerAddress) {
    refusal("too many from one address", "socket.io server: connection from " + address + " refused: more than " +
                                             std::to_string(opt.maxPerAddress) + " from that address");
    return false;
  }
  return true;
}

// No descriptor is left: the spare one makes room to take the newcomer off the
// backlog and close it, so it hears a refusal instead of waiting.
void ServerCore::acceptAndRefuse() {
  if (spare_ < 0) return;
  ::close(spare_);
  spare_ = -1;
  const int fd = ::accept4(acceptor_.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) ::close(fd);
  spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  refusal("no descriptor left", "socket.io server: no descriptor left: a newcomer refused");
}

void ServerCore::setDeadline(Conn& c, Clock::time_point t) {
  if (t == c.due) return;
  deadlines_.set(c, t);
  armTimer();
}

void ServerCore::armTimer() {
  const Timed* top = deadlines_.top();
  if (!top || top->due >= timerAt_) return;
  timerAt_ = top->due;
  timer_.expires_at(timerAt_);
  timer_.async_wait([w = weak_from_this()](boost::system::error_code ec) {
    auto self = w.lock();
    if (!ec && self && !self->stopped) self->onTimer();
  });
}

void ServerCore::onTimer() {
  timerAt_ = Clock::time_point::max();
  const auto now = Clock::now();
  while (Timed* t = deadlines_.top()) {
    if (t->due > now) break;
    auto& c = static_cast<Conn&>(*t);
    deadlines_.remove(c);
    c.onDeadline(now);
  }
  armTimer();
}

bool ServerCore::start() {
  boost::system::error_code ec;
  const auto address = net::ip::make_address(opt.bind, ec);
  if (ec) {
    logLine("socket.io server: bad bind address \"" + opt.bind + "\"");
    return false;
  }
  const tcp::endpoint ep(address, opt.port);
  auto fail = [&](const char* what) {
    logLine("socket.io server: cannot " + std::string(what) + " " + opt.bind + ":" +
            std::to_string(opt.port) + ": " + ec.message());
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    return false;
  };
  acceptor_.open(ep.protocol(), ec);
  if (ec) return fail("open");
  acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (ec) return fail("configure");
  acceptor_.bind(ep, ec);
  if (ec) return fail("bind");
  acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail("listen on");
  acceptor_.non_blocking(true, ec);
  if (ec) return fail("configure");
  port = acceptor_.local_endpoint(ec).port();
  const int epfd = ::epoll_create1(EPOLL_CLOEXEC);
  if (epfd < 0) {
    logLine("socket.io server: no epoll set: " + std::string(std::strerror(errno)));
    return false;
  }
  poller_.assign(epfd, ec);
  if (ec) return fail("poll");
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
    maxConns_ = lim.rlim_cur > kReservedDescriptors ? static_cast<std::size_t>(lim.rlim_cur) - kReservedDescriptors : 1;
  spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  doAccept();
  awaitEvents();
  return true;
}

void ServerCore::doAccept() {
  acceptor_.async_wait(tcp::acceptor::wait_read, [w = weak_from_this()](boost::system::error_code ec) {
    auto self = w.lock();
    if (!self || self->stopped || ec) return;
    self->acceptReady();
  });
}

void ServerCore::acceptReady() {
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    const int fd = ::accept4(acceptor_.native_handle(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
        acceptAndRefuse();
        continue;
      }
      // Out of descriptors and the like: try again a little later.
      logLine("socket.io server: accept failed: " + std::string(std::strerror(errno)));
      retryAccept_.expires_after(Ms(100));
      retryAccept_.async_wait([w = weak_from_this()](boost::system::error_code ec) {
        if (auto s = w.lock(); s && !ec && !s->stopped) s->doAccept();
      });
      return;
    }
    std::string address = peerAddress(fd);
    if (!admit(address)) {
      ::close(fd);
      continue;
    }
    const ConnId id = nextId_++;
    ++perAddress_[address];
    unjoined_.insert(id);
    auto conn = std::make_unique<Conn>(*this, fd, id, std::move(address));
    Conn& c = *conn;
    conns.emplace(id, std::move(conn));
    c.start();
  }
  doAccept();
}

bool ServerCore::watch(int op, int fd, std::uint32_t events, ConnId id) {
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = id;
  if (::epoll_ctl(poller_.native_handle(), op, fd, &ev) == 0) return true;
  logLine("socket.io server: connection " + std::to_string(id) + ": cannot poll its socket: " +
          std::strerror(errno));
  return false;
}

void ServerCore::awaitEvents() {
  poller_.async_wait(net::posix::stream_descriptor::wait_read, [w = weak_from_this()](boost::system::error_code ec) {
    auto self = w.lock();
    if (!self || self->stopped || ec) return;
    self->turn();
  });
}

// One turn: every ready connection reads and writes, then all that was
// queued meanwhile goes out.
void ServerCore::turn() {
  const bool timed = static_cast<bool>(onTurn);
  const auto t0 = timed ? Clock::now() : Clock::time_point();
  const int n = ::epoll_wait(poller_.native_handle(), events_.data(), kMaxEvents, 0);
  for (int i = 0; i < n; ++i)
    if (Conn* c = find(events_[static_cast<std::size_t>(i)].data.u64)) c->ready(events_[static_cast<std::size_t>(i)].events);
  flush();
  if (timed && onTurn) onTurn(Clock::now() - t0);
  awaitEvents();
}

void ServerCore::stop() {
  if (stopped) return;
  stopped = true;
  onConnect = nullptr;
  onEvent = nullptr;
  onDisconnect = nullptr;
  onTurn = nullptr;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  retryAccept_.cancel();
  timer_.cancel();
  summaryTimer_.cancel();
  refusals_.summarise(Clock::now() + std::chrono::hours(24));  // what is counted, said now
  if (spare_ >= 0) ::close(spare_);
  spare_ = -1;
  poller_.close(ignored);
  for (auto& [id, c] : conns) {
    c->kill();
    dead_.push_back(std::move(c));
  }
  conns.clear();
  unjoined_.clear();
  perAddress_.clear();
  postFlush();
}

void ServerCore::newSid(char* out) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (int i = 0; i < 20; ++i) out[i] = alphabet[rng_() % 64];
}

}  // namespace detail

Server::Server(boost::asio::io_context& ioc, ServerOptions options)
    : core_(std::make_shared<detail::ServerCore>(ioc, std::move(options))) {}

Server::~Server() { stop(); }

bool Server::start() { return core_->start(); }
void Server::setTls(std::shared_ptr<TlsContext> tls) {
  if (tls && core_->tls) core_->setTls(std::move(tls));
}
bool Server::tls() const { return core_->tls != nullptr; }
std::uint16_t Server::port() const { return core_->port; }
void Server::onConnect(ConnectHandler h) { core_->onConnect = std::move(h); }
void Server::onEvent(EventHandler h) { core_->onEvent = std::move(h); }
void Server::onDisconnect(DisconnectHandler h) { core_->onDisconnect = std::move(h); }
void Server::onTurn(TurnHandler h) { core_->onTurn = std::move(h); }
const ServerCounters& Server::counters() const { return core_->counters; }

Server::Frame Server::frame(std::string_view name) {
  return std::make_shared<const std::string>(encodeEventFrame(name));
}

Server::Frame Server::frame(std::string_view name, const Json& payload) {
  return std::make_shared<const std::string>(encodeEventFrame(name, payload));
}

bool Server::emit(ConnId id, std::string_view name) {
  auto* c = core_->find(id);
  return c && c->joined() && c->send(frame(name));
}

bool Server::emit(ConnId id, std::string_view name, const Json& payload) {
  auto* c = core_->find(id);
  return c && c->joined() && c->send(frame(name, payload));
}

bool Server::send(ConnId id, const Frame& f) {
  auto* c = core_->find(id);
  return f && c && c->joined() && c->send(f);
}

std::size_t Server::broadcast(std::span<const ConnId> ids, const Frame& f) {
  std::size_t n = 0;
  for (const ConnId id : ids) n += send(id, f) ? 1 : 0;
  return n;
}

void Server::close(ConnId id) {
  if (auto* c = core_->find(id)) c->disconnect();
}

void Server::stop() { core_->stop(); }

std::size_t Server::connectedCount() const {
  std::size_t n = 0;
  for (const auto& [id, c] : core_->conns) n += c->joined() ? 1 : 0;
  return n;
}

std::size_t Server::heldBytes() const { return core_->heldBytes; }

std::size_t Server::queuedBytes(ConnId id) const {
  auto* c = core_->find(id);
  return c ? c->queuedBytes() : 0;
}

std::string Server::remoteAddress(ConnId id) const {
  auto* c = core_->find(id);
  return c ? c->address() : std::string();
}

std::string Server::sid(ConnId id) const {
  auto* c = core_->find(id);
  return c ? c->sid() : std::string();
}

}  // namespace tapete::sio
