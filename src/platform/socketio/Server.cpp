#include "platform/socketio/Server.h"

#include <optional>
#include <random>
#include <unordered_map>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/Log.h"
#include "platform/socketio/GatherStream.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace tapete::sio {

using tapete::platform::logLine;

namespace detail {

using Ms = std::chrono::milliseconds;

constexpr Ms kHttpTimeout{10000};  // to send the upgrade request
constexpr Ms kCloseGrace{2000};    // for the closing handshake
constexpr std::size_t kReadChunk = 64 * 1024;
// Bytes of queued frames one socket write may carry: bounds the copy, and how
// long a pong or close the WebSocket stream wants to send waits behind a write.
constexpr std::size_t kMaxGather = 64 * 1024;

class ServerSession;

class ServerCore : public std::enable_shared_from_this<ServerCore> {
 public:
  ServerCore(net::io_context& c, ServerOptions o)
      : ioc(c), opt(std::move(o)), acceptor_(c), retryAccept_(c), rng_(std::random_device{}()) {}

  net::io_context& ioc;
  const ServerOptions opt;
  std::unordered_map<ConnId, std::shared_ptr<ServerSession>> sessions;
  Server::ConnectHandler onConnect;
  Server::EventHandler onEvent;
  Server::DisconnectHandler onDisconnect;
  bool stopped = false;
  std::uint16_t port = 0;

  bool start();
  void stop();
  std::string newSid();

  std::shared_ptr<ServerSession> find(ConnId id) const {
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : it->second;
  }

  // Called by the sessions.
  void joined(ConnId id) {
    if (auto h = onConnect) h(id);
  }
  void event(ConnId id, const Event& e) {
    if (auto h = onEvent) h(id, e);
  }
  void ended(ConnId id, bool wasJoined, const std::string& reason) {
    sessions.erase(id);
    if (!wasJoined) return;
    // Posted, so it never runs inside the caller's emit/close.
    net::post(ioc, [w = weak_from_this(), id, reason] {
      auto self = w.lock();
      if (!self || self->stopped) return;
      if (auto h = self->onDisconnect) h(id, reason);
    });
  }

 private:
  void doAccept();

  tcp::acceptor acceptor_;
  net::steady_timer retryAccept_;
  std::mt19937_64 rng_;
  ConnId nextId_ = 1;
};

std::string peerAddress(const tcp::socket& socket) {
  beast::error_code ec;
  const auto ep = socket.remote_endpoint(ec);
  return ec ? std::string() : ep.address().to_string();
}

class ServerSession : public std::enable_shared_from_this<ServerSession> {
 public:
  ServerSession(tcp::socket socket, std::weak_ptr<ServerCore> core, ConnId id, ServerOptions opt)
      : id(id),
        core_(std::move(core)),
        opt_(std::move(opt)),
        stream_(std::move(socket)),
        pingTimer_(stream_.get_executor()),
        pongTimer_(stream_.get_executor()),
        connectTimer_(stream_.get_executor()),
        closeGuard_(stream_.get_executor()),
        address_(peerAddress(stream_.socket())) {}

  const ConnId id;

  bool joined() const { return phase_ == Phase::Joined; }
  const std::string& sid() const { return sid_; }
  const std::string& address() const { return address_; }

  void start() {
    parser_.emplace();
    parser_->header_limit(8 * 1024);
    stream_.expires_after(kHttpTimeout);
    auto self = shared_from_this();
    http::async_read(stream_, buffer_, *parser_,
                     [self](beast::error_code ec, std::size_t) { self->onHttp(ec); });
  }

  void send(std::string frame) { send(std::make_shared<const std::string>(std::move(frame))); }

  // False when the frame was not queued (closing, or the queue overflowed now).
  bool send(Server::Frame frame) {
    if (!live()) return false;
    if (queued_ + frame->size() > opt_.maxQueuedBytes) {
      logLine("socket.io server: connection " + std::to_string(id) + ": more than " +
              std::to_string(opt_.maxQueuedBytes) +
              " bytes waiting for a peer that does not read, closing it");
      end("send queue full", std::nullopt);
      return false;
    }
    queued_ += frame->size();
    writes_.push_back(std::move(frame));
    if (!writing_) {
      // Later: whatever else this turn of the loop queues goes in the same write.
      writing_ = true;
      net::post(ws_->get_executor(), [self = shared_from_this()] { self->doWrite(); });
    }
    return true;
  }

  // The server disconnects the client: "41", then the closing handshake.
  void disconnect() {
    if (phase_ == Phase::Joined) send(encodeEio(EioType::Message, "1"));
    end("server disconnect", websocket::close_code::normal);
  }

  // stop(): no callbacks, no handshake.
  void kill() {
    phase_ = Phase::Ended;
    cancelTimers();
    hardClose();
  }

 private:
  enum class Phase { Http, Open, Joined, Closing, Ended };

  // ---- HTTP upgrade ----

  void onHttp(beast::error_code ec) {
    if (phase_ != Phase::Http) return;
    if (ec) {
      phase_ = Phase::Ended;
      hardClose();
      if (auto c = core_.lock()) c->ended(id, false, "bad HTTP request");
      return;
    }
    const auto& req = parser_->get();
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
                    "EIO=" + std::string(eio.value_or("")));
    if (transport != "websocket")
      return refuse(http::status::bad_request, R"({"code":0,"message":"Transport unknown"})",
                    "transport " + std::string(transport.value_or("")));
    if (sid)
      return refuse(http::status::bad_request, R"({"code":1,"message":"Session ID unknown"})",
                    "sid given");
    if (!websocket::is_upgrade(req))
      return refuse(http::status::bad_request, R"({"code":3,"message":"Bad request"})",
                    "not a WebSocket upgrade");

    ws_.emplace(std::move(stream_));
    beast::get_lowest_layer(*ws_).expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = kCloseGrace;
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_->set_option(t);
    ws_->read_message_max(0);  // measured in onRead()
    ws_->auto_fragment(false);  // a message goes out as one frame, one write
    auto self = shared_from_this();
    ws_->async_accept(req, [self](beast::error_code ec) { self->onAccept(ec); });
  }

  void refuse(http::status status, std::string body, const std::string& why) {
    logLine("socket.io server: connection " + std::to_string(id) + " refused (" + why + ")");
    phase_ = Phase::Ended;
    res_.result(status);
    res_.version(parser_->get().version());
    res_.set(http::field::content_type, "application/json");
    res_.keep_alive(false);
    res_.body() = std::move(body);
    res_.prepare_payload();
    auto self = shared_from_this();
    http::async_write(stream_, res_, [self](beast::error_code, std::size_t) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      self->stream_.close();
    });
    if (auto c = core_.lock()) c->ended(id, false, "refused");
  }

  void onAccept(beast::error_code ec) {
    if (phase_ != Phase::Http) return;
    auto core = core_.lock();
    if (ec || !core) {
      phase_ = Phase::Ended;
      hardClose();
      if (core) core->ended(id, false, "WebSocket accept failed");
      return;
    }
    // The upgrade request is done with; an idle connection keeps no copy of it.
    parser_.reset();
    buffer_.shrink_to_fit();
    beast::error_code ignored;
    beast::get_lowest_layer(*ws_).socket().set_option(tcp::no_delay(true), ignored);
    ws_->text(true);
    phase_ = Phase::Open;
    Handshake h;
    h.sid = core->newSid();
    h.pingInterval = opt_.pingInterval.count();
    h.pingTimeout = opt_.pingTimeout.count();
    h.maxPayload = static_cast<std::int64_t>(opt_.maxPayload);
    send(encodeOpenFrame(h));
    schedulePing();
    auto self = shared_from_this();
    connectTimer_.expires_after(opt_.connectTimeout);
    connectTimer_.async_wait([self](beast::error_code ec) {
      if (!ec && self->phase_ == Phase::Open)
        self->end("no namespace joined in time", websocket::close_code::normal);
    });
    doRead();
  }

  // ---- heartbeat: the server pings, the client answers ----

  void schedulePing() {
    const auto g = ++pingGen_;
    pingTimer_.expires_after(opt_.pingInterval);
    auto self = shared_from_this();
    pingTimer_.async_wait([self, g](beast::error_code ec) {
      if (ec || g != self->pingGen_ || !self->live()) return;
      static const Server::Frame ping = std::make_shared<const std::string>(encodeEio(EioType::Ping));
      self->send(ping);
      self->awaitPong();
    });
  }

  void awaitPong() {
    const auto g = ++pongGen_;
    awaitingPong_ = true;
    pongTimer_.expires_after(opt_.pingTimeout);
    auto self = shared_from_this();
    pongTimer_.async_wait([self, g](beast::error_code ec) {
      if (ec || g != self->pongGen_ || !self->live()) return;
      self->end("ping timeout", std::nullopt);
    });
  }

  // ---- reading ----

  // Messages are read in pieces and measured here rather than by the stream's
  // own limit, so an oversized one ends in a proper closing handshake (1009)
  // with the rest of it drained, not in a reset.
  void doRead() {
    auto self = shared_from_this();
    ws_->async_read_some(buffer_, kReadChunk,
                         [self](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (!live()) return;
    if (ec) {
      if (ec == websocket::error::closed) return end("client closed the connection", std::nullopt);
      return end("transport error: " + ec.message(), std::nullopt);
    }
    if (buffer_.size() > opt_.maxPayload) {
      logLine("socket.io server: connection " + std::to_string(id) + ": message over " +
              std::to_string(opt_.maxPayload) + " bytes, closed with code 1009");
      buffer_.clear();
      return end("message too big", websocket::close_code::too_big);
    }
    if (!ws_->is_message_done()) return doRead();
    if (!ws_->got_text()) return protocolError("binary frame");
    const std::string_view frame(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    onFrame(frame);
    buffer_.consume(buffer_.size());
    if (live()) doRead();
  }

  void onFrame(std::string_view frame) {
    auto pkt = decodeEio(frame);
    if (!pkt) return protocolError("unknown Engine.IO packet type");
    switch (pkt->type) {
      case EioType::Pong:
        if (!awaitingPong_) return;
        awaitingPong_ = false;
        ++pongGen_;
        pongTimer_.cancel();
        schedulePing();
        return;
      case EioType::Ping: return protocolError("ping from the client");
      case EioType::Open: return protocolError("open packet from the client");
      case EioType::Close: return end("client sent close", websocket::close_code::normal);
      case EioType::Noop:
      case EioType::Upgrade: return;
      case EioType::Message: break;
    }
    std::string why;
    auto p = decodeSio(pkt->data, &why);
    if (!p) return protocolError(why);
    switch (p->type) {
      case SioType::Connect: {
        if (p->nsp != "/") {
          send(encodeConnectErrorFrame("Invalid namespace", p->nsp));
          return;
        }
        if (phase_ == Phase::Joined) return protocolError("second CONNECT");
        auto core = core_.lock();
        if (!core) return end("server gone", std::nullopt);
        phase_ = Phase::Joined;
        ++connectGen_;
        connectTimer_.cancel();
        sid_ = core->newSid();
        send(encodeConnectAnswerFrame(sid_));
        core->joined(id);
        return;
      }
      case SioType::Event: {
        if (phase_ != Phase::Joined) return protocolError("event before CONNECT");
        if (p->nsp != "/") return protocolError("event for a namespace not joined");
        auto e = eventFromPacket(std::move(*p), &why);
        if (!e) return protocolError(why);
        if (auto core = core_.lock()) core->event(id, *e);
        return;
      }
      case SioType::Disconnect:
        if (p->nsp == "/") return end("client namespace disconnect", websocket::close_code::normal);
        return;
      case SioType::Ack: return;  // no acknowledgements are asked for
      default: return protocolError("unexpected Socket.IO packet type");
    }
  }

  void protocolError(const std::string& why) {
    logLine("socket.io server: connection " + std::to_string(id) + ": " + why + ", closing it");
    end("protocol error: " + why, websocket::close_code::protocol_error);
  }

  // ---- writing ----

  // The queued frames go out in one socket write (up to kMaxGather bytes):
  // all but the last are framed into the gather buffer, the last one's write
  // carries them. While the WebSocket stream writes a control frame itself,
  // one frame at a time.
  void doWrite() {
    if (phase_ == Phase::Ended || writes_.empty()) {
      writing_ = false;
      if (phase_ == Phase::Closing) doClose();
      return;
    }
    batch_ = 1;
    if (!ws_->next_layer().writing())
      for (std::size_t bytes = writes_[0]->size();
           batch_ < writes_.size() && bytes + writes_[batch_]->size() <= kMaxGather; ++batch_)
        bytes += writes_[batch_]->size();
    beast::error_code ec;
    for (std::size_t i = 0; i + 1 < batch_ && !ec; ++i) ws_->write(net::buffer(*writes_[i]), ec);
    if (ec) return end("transport error: " + ec.message(), std::nullopt);
    auto self = shared_from_this();
    ws_->async_write(net::buffer(*writes_[batch_ - 1]), [self](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      for (std::size_t i = 0; i < self->batch_; ++i) self->queued_ -= self->writes_[i]->size();
      self->writes_.erase(self->writes_.begin(), self->writes_.begin() + static_cast<std::ptrdiff_t>(self->batch_));
      self->batch_ = 0;
      if (self->phase_ == Phase::Ended) return;
      if (ec) return self->end("transport error: " + ec.message(), std::nullopt);
      if (!self->writes_.empty()) {
        self->writing_ = true;
        return self->doWrite();
      }
      if (self->phase_ == Phase::Closing) self->doClose();
    });
  }

  // ---- closing ----

  bool live() const { return phase_ == Phase::Open || phase_ == Phase::Joined; }

  void cancelTimers() {
    ++pingGen_;
    ++pongGen_;
    ++connectGen_;
    pingTimer_.cancel();
    pongTimer_.cancel();
    connectTimer_.cancel();
  }

  // With a close code: the closing handshake after the queued writes; without:
  // the socket is cut at once (it is dead or already closed by the stream).
  void end(const std::string& reason, std::optional<websocket::close_code> code) {
    if (!live()) return;
    const bool wasJoined = phase_ == Phase::Joined;
    phase_ = Phase::Closing;
    cancelTimers();
    if (code && ws_ && ws_->is_open()) {
      closeCode_ = *code;
      auto self = shared_from_this();
      closeGuard_.expires_after(kCloseGrace);
      closeGuard_.async_wait([self](beast::error_code ec) {
        if (!ec) self->hardClose();
      });
      if (!writing_) doClose();
    } else {
      hardClose();
      // Only the frames being written must outlive their write.
      writes_.erase(writes_.begin() + static_cast<std::ptrdiff_t>(batch_), writes_.end());
      queued_ = 0;
      for (const auto& f : writes_) queued_ += f->size();
    }
    if (auto c = core_.lock()) c->ended(id, wasJoined, reason);
  }

  void doClose() {
    auto self = shared_from_this();
    ws_->async_close(closeCode_, [self](beast::error_code) {
      self->closeGuard_.cancel();
      self->hardClose();
    });
  }

  void hardClose() {
    phase_ = Phase::Ended;
    if (ws_)
      beast::get_lowest_layer(*ws_).close();
    else
      stream_.close();
  }

  std::weak_ptr<ServerCore> core_;
  const ServerOptions opt_;
  beast::tcp_stream stream_;  // until the upgrade
  std::optional<websocket::stream<GatherStream>> ws_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  http::response<http::string_body> res_;
  beast::flat_buffer buffer_;
  net::steady_timer pingTimer_, pongTimer_, connectTimer_, closeGuard_;
  std::vector<Server::Frame> writes_;
  std::size_t queued_ = 0;  // bytes in writes_
  std::size_t batch_ = 0;   // frames at the front of writes_ in the write under way
  bool writing_ = false;    // a write is under way or posted
  bool awaitingPong_ = false;
  Phase phase_ = Phase::Http;
  websocket::close_code closeCode_ = websocket::close_code::normal;
  std::uint64_t pingGen_ = 0, pongGen_ = 0, connectGen_ = 0;
  std::string sid_;
  std::string address_;
};

bool ServerCore::start() {
  beast::error_code ec;
  const auto address = net::ip::make_address(opt.bind, ec);
  if (ec) {
    logLine("socket.io server: bad bind address \"" + opt.bind + "\"");
    return false;
  }
  const tcp::endpoint ep(address, opt.port);
  auto fail = [&](const char* what) {
    logLine("socket.io server: cannot " + std::string(what) + " " + opt.bind + ":" +
            std::to_string(opt.port) + ": " + ec.message());
    beast::error_code ignored;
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
  port = acceptor_.local_endpoint(ec).port();
  doAccept();
  return true;
}

void ServerCore::doAccept() {
  acceptor_.async_accept(ioc, [w = weak_from_this()](beast::error_code ec, tcp::socket socket) {
    auto self = w.lock();
    if (!self || self->stopped || ec == net::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors and the like: try again a little later.
      logLine("socket.io server: accept failed: " + ec.message());
      self->retryAccept_.expires_after(Ms(100));
      self->retryAccept_.async_wait([w](beast::error_code ec) {
        if (auto s = w.lock(); s && !ec && !s->stopped) s->doAccept();
      });
      return;
    }
    const ConnId id = self->nextId_++;
    auto session = std::make_shared<ServerSession>(std::move(socket), w, id, self->opt);
    self->sessions.emplace(id, session);
    session->start();
    self->doAccept();
  });
}

void ServerCore::stop() {
  if (stopped) return;
  stopped = true;
  onConnect = nullptr;
  onEvent = nullptr;
  onDisconnect = nullptr;
  beast::error_code ignored;
  acceptor_.close(ignored);
  retryAccept_.cancel();
  auto all = std::exchange(sessions, {});
  for (auto& [id, s] : all) s->kill();
}

std::string ServerCore::newSid() {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string sid(20, 'A');
  for (auto& ch : sid) ch = alphabet[rng_() % 64];
  return sid;
}

}  // namespace detail

Server::Server(boost::asio::io_context& ioc, ServerOptions options)
    : core_(std::make_shared<detail::ServerCore>(ioc, std::move(options))) {}

Server::~Server() { stop(); }

bool Server::start() { return core_->start(); }
std::uint16_t Server::port() const { return core_->port; }
void Server::onConnect(ConnectHandler h) { core_->onConnect = std::move(h); }
void Server::onEvent(EventHandler h) { core_->onEvent = std::move(h); }
void Server::onDisconnect(DisconnectHandler h) { core_->onDisconnect = std::move(h); }

Server::Frame Server::frame(std::string_view name) {
  return std::make_shared<const std::string>(encodeEventFrame(name));
}

Server::Frame Server::frame(std::string_view name, const Json& payload) {
  return std::make_shared<const std::string>(encodeEventFrame(name, payload));
}

bool Server::emit(ConnId id, std::string_view name) {
  auto s = core_->find(id);
  return s && s->joined() && s->send(frame(name));
}

bool Server::emit(ConnId id, std::string_view name, const Json& payload) {
  auto s = core_->find(id);
  return s && s->joined() && s->send(frame(name, payload));
}

bool Server::send(ConnId id, const Frame& f) {
  auto s = core_->find(id);
  return f && s && s->joined() && s->send(f);
}

std::size_t Server::broadcast(std::span<const ConnId> ids, const Frame& f) {
  std::size_t n = 0;
  for (const ConnId id : ids) n += send(id, f) ? 1 : 0;
  return n;
}

void Server::close(ConnId id) {
  if (auto s = core_->find(id)) s->disconnect();
}

void Server::stop() { core_->stop(); }

std::size_t Server::connectedCount() const {
  std::size_t n = 0;
  for (const auto& [id, s] : core_->sessions) n += s->joined() ? 1 : 0;
  return n;
}

std::string Server::remoteAddress(ConnId id) const {
  auto s = core_->find(id);
  return s ? s->address() : std::string();
}

std::string Server::sid(ConnId id) const {
  auto s = core_->find(id);
  return s && s->joined() ? s->sid() : std::string();
}

}  // namespace tapete::sio
