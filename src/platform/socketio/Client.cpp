/*
 * Runs a Socket.IO client over a Boost.Beast WebSocket, plain or TLS, with its network work on one
 * I/O thread. Client forwards its calls to a shared ClientCore, which holds the state, the
 * handlers and the waiting emits, and builds a new WsSession for each attempt. A session resolves,
 * connects, upgrades and reads frames, and answers the core through sessionOpened(),
 * sessionEnded() and enqueue(). Socket work stays on one strand; what other threads also touch is
 * atomic or behind a mutex. Received events wait in an inbox until poll() or drain() takes them. A
 * generation counter tells leftovers of an earlier connect() from current work.
 */
#include "platform/socketio/Client.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/Log.h"
#include "platform/socketio/WsUrl.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace tapete::sio {

using tapete::platform::logLine;

const char* toString(ClientState s) {
  switch (s) {
    case ClientState::Idle: return "idle";
    case ClientState::Connecting: return "connecting";
    case ClientState::Open: return "open";
    case ClientState::Failed: return "failed";
    case ClientState::Closed: return "closed";
  }
  // Reached only by a value outside the enumerators. Without a default label, a compiler can warn
  // when a new state has no case.
  return "?";
}

namespace detail {

using Strand = net::strand<net::io_context::executor_type>;
using Ms = std::chrono::milliseconds;

// How long a graceful WebSocket close may take before the socket is cut.
constexpr Ms kCloseGrace{1000};

class ClientSession;

// Must be owned by a shared_ptr: posted work, timers and sessions hold one, so the core lives
// until the last of them has finished, even after the Client is gone.
class ClientCore : public std::enable_shared_from_this<ClientCore> {
 public:
  // strand is declared before retryTimer_, which is built on it; members are initialized in
  // declaration order.
  ClientCore(net::io_context& ioc, ClientOptions o)
      : strand(net::make_strand(ioc)), opt(o), retryTimer_(strand) {}

  Strand strand;
  const ClientOptions opt;
  std::atomic<ClientState> state{ClientState::Idle};
  // Bumped by connect() and close(): sessions of an older generation raise no report.
  std::atomic<std::uint64_t> gen{0};

  // ---- any thread ----
  bool connect(std::string_view text);
  void close();
  void sendFrame(std::string frame);

  std::string id() const {
    std::lock_guard lock(sidMu_);
    return sid_;
  }

  // The strand copies a report out under this lock and calls the copy after releasing it, so a
  // replacement counts from the next report on and a running report holds no lock.
  void setOpen(Client::Report r) { std::lock_guard l(reportsMu_); onOpen_ = std::move(r); }
  void setClose(Client::Report r) { std::lock_guard l(reportsMu_); onClose_ = std::move(r); }
  void setFail(Client::FailReport r) { std::lock_guard l(reportsMu_); onFail_ = std::move(r); }
  void setTrace(Client::Trace t) { std::lock_guard l(reportsMu_); trace_ = std::move(t); }
  Client::Trace trace() const { std::lock_guard l(reportsMu_); return trace_; }

  // Ids start at 1 and count up, so 0 names no handler. The handler sits in a shared_ptr so that
  // dispatch() can run it without holding the lock, even if it unbinds itself meanwhile.
  Client::HandlerId bind(std::string name, Client::Handler h) {
    std::lock_guard lock(handlersMu_);
    const auto id = nextHandler_++;
    bindings_.push_back({id, std::move(name), std::make_shared<Client::Handler>(std::move(h))});
    return id;
  }
  void unbind(std::string_view name) {
    std::lock_guard lock(handlersMu_);
    std::erase_if(bindings_, [&](const Binding& b) { return b.name == name; });
  }
  void unbind(Client::HandlerId id) {
    std::lock_guard lock(handlersMu_);
    std::erase_if(bindings_, [&](const Binding& b) { return b.id == id; });
  }

  // Swapping keeps the lock short, whatever the size of the batch. Events that arrive while the
  // batch is being handled go to the new inbox and wait for the next call.
  std::deque<Event> takeInbox() {
    std::deque<Event> batch;
    std::lock_guard lock(inboxMu_);
    batch.swap(inbox_);
    return batch;
  }
  void dispatch(const Event& e);

  // ---- strand only ----
  void sessionOpened(ClientSession* s, std::string sid);
  void sessionEnded(ClientSession* s, bool wasOpen, const std::string& why);
  void enqueue(Event e) {
    std::lock_guard lock(inboxMu_);
    inbox_.push_back(std::move(e));
  }

 private:
  struct Binding {
    Client::HandlerId id;
    std::string name;
    std::shared_ptr<Client::Handler> fn;
  };

  void startAttempt(std::uint64_t g);
  void sendOnStrand(std::string frame);
  void shutdownOnStrand();
  template <class F, class... A>
  void report(const F& f, A&&... args) {
    // An unset report is an empty std::function, and calling one would throw.
    if (!f) return;
    try {
      f(std::forward<A>(args)...);
    } catch (const std::exception& e) {
      logLine(std::string("socket.io: report handler threw: ") + e.what());
    }
  }

  // strand only
  WsUrl url_;
  std::string urlText_;
  // Kept between retries, so the CA store or file is read once per connect() and not per attempt.
  std::shared_ptr<ssl::context> tls_;  // wss:// only
  // Null while no attempt or connection exists, which includes the wait between two retries.
  std::shared_ptr<ClientSession> session_;
  bool sessionOpen_ = false;
  // Reset by connect(). Once true, a later failure is a lost connection and is not retried.
  bool everOpened_ = false;
  Ms retryDelay_{0};
  net::steady_timer retryTimer_;
  // Frames already encoded, waiting for the connection to open; sendOnStrand() bounds their
  // number.
  std::deque<std::string> pending_;

  mutable std::mutex sidMu_;
  std::string sid_;

  mutable std::mutex reportsMu_;
  Client::Report onOpen_, onClose_;
  Client::FailReport onFail_;
  Client::Trace trace_;

  std::mutex handlersMu_;
  std::vector<Binding> bindings_;
  Client::HandlerId nextHandler_ = 1;

  std::mutex inboxMu_;
  std::deque<Event> inbox_;
};

// One connection attempt and, when it opens, the connection itself.
class ClientSession {
 public:
  explicit ClientSession(std::uint64_t g) : gen(g) {}
  virtual ~ClientSession() = default;
  // The core's generation when connect() was called; retries of the same connect() share it.
  const std::uint64_t gen;
  virtual void start() = 0;
  virtual void send(std::string frame) = 0;
  // The owner closes: no report.
  virtual void stop() = 0;
};

using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<ssl::stream<beast::tcp_stream>>;

// Why a TLS handshake failed, in words a person hosting a server can act on.
std::string tlsFailure(SSL* ssl, const beast::error_code& ec) {
  // The verify result comes first because it names the exact reason, such as an expired
  // certificate, where the handshake error only says that verification failed.
  const long v = SSL_get_verify_result(ssl);
  if (v != X509_V_OK)
    return "TLS: the server's certificate is not trusted: " + std::string(X509_verify_cert_error_string(v));
  return "TLS handshake: " + ec.message();
}

// One-shot: once Ended, a session is never started again. Its asynchronous handlers capture a
// shared_ptr to it, so it lives until the last one has run, and they all run on the core's strand,
// so its members need no lock.
template <class Stream>
class WsSession final : public ClientSession, public std::enable_shared_from_this<WsSession<Stream>> {
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

 public:
  // The core parameter is moved from first, so the later initializers read core_, which is
  // declared before them. For a plain stream tls_ is null and makeStream() does not use it.
  WsSession(std::shared_ptr<ClientCore> core, WsUrl url, std::uint64_t g, std::shared_ptr<ssl::context> tls)
      : ClientSession(g),
        core_(std::move(core)),
        url_(std::move(url)),
        tls_(std::move(tls)),
        resolver_(core_->strand),
        ws_(makeStream(core_->strand, tls_.get())),
        deadline_(core_->strand),
        pingTimer_(core_->strand),
        closeGuard_(core_->strand) {}

  using std::enable_shared_from_this<WsSession<Stream>>::shared_from_this;

  // One deadline covers the whole way from name lookup to the Socket.IO CONNECT answer; onFrame()
  // cancels it on reaching Open.
  void start() override {
    auto self = shared_from_this();
    deadline_.expires_after(core_->opt.connectTimeout);
    deadline_.async_wait([self](beast::error_code ec) {
      // The phase is tested because cancelling does not recall a timer handler that is already
      // queued with success; without the test, a connection opened at the last moment would be
      // dropped.
      if (!ec && self->phase_ < Phase::Open) self->end("timed out", false);
    });
    resolver_.async_resolve(url_.host, std::to_string(url_.port),
                            [self](beast::error_code ec, tcp::resolver::results_type r) {
                              self->onResolve(ec, std::move(r));
                            });
  }

  void send(std::string frame) override {
    if (phase_ == Phase::Ended) return;
    writes_.push_back(std::move(frame));
    // Beast allows one write at a time, so a frame only joins the queue while another is being
    // written. Before the upgrade is done it waits for onHandshake().
    if (!writing_ && phase_ >= Phase::WaitOpen) doWrite();
  }

  void stop() override {
    // Set before end(), which reads it to decide whether the core is told.
    stopped_ = true;
    end("closed by the application", true);
  }

 private:
  // The order matters, since phases are compared with < and >=. Resolving also covers the TCP
  // connect, and Upgrading the TLS handshake. WaitOpen waits for the Engine.IO open packet,
  // WaitConnect for the Socket.IO CONNECT answer.
  enum class Phase { Resolving, Upgrading, WaitOpen, WaitConnect, Open, Ended };

  static Stream makeStream(Strand& strand, ssl::context* tls) {
    if constexpr (kTls)
      return Stream(strand, *tls);
    else
      return Stream(strand);
  }

  void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
    // end() may have run while this operation was pending. Its handler is still called, so this
    // step and those after it check for Ended first.
    if (phase_ == Phase::Ended) return;
    if (ec) return end("cannot resolve " + url_.host + ": " + ec.message(), false);
    auto self = shared_from_this();
    // Given the whole result list, the connect tries the addresses in turn until one accepts.
    beast::get_lowest_layer(ws_).async_connect(
        results, [self](beast::error_code ec, const tcp::endpoint&) { self->onConnect(ec); });
  }

  void onConnect(beast::error_code ec) {
    if (phase_ == Phase::Ended) return;
    if (ec) return end(ec.message(), false);
    phase_ = Phase::Upgrading;
    beast::error_code ignored;
    // Sends small frames such as pongs at once. A failure here only costs latency, so the error is
    // ignored.
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    // From here the WebSocket layer and this class's own timers keep the time; Beast asks for the
    // TCP stream's timeout to be off under a WebSocket stream.
    beast::get_lowest_layer(ws_).expires_never();
    if constexpr (kTls) {
      // The name is checked by OpenSSL during the handshake: an address against the
      // certificate's IP entries, a name (also sent as SNI) against its DNS names.
      SSL* ssl = ws_.next_layer().native_handle();
      boost::system::error_code notIp;
      net::ip::make_address(url_.host, notIp);
      const bool named = notIp.failed();
      X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
      // Refuses patterns such as "w*.example.com"; a whole label, as in "*.example.com", still
      // matches.
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      const bool set = named ? SSL_set_tlsext_host_name(ssl, url_.host.c_str()) == 1 &&
                                   X509_VERIFY_PARAM_set1_host(param, url_.host.c_str(), url_.host.size()) == 1
                             : X509_VERIFY_PARAM_set1_ip_asc(param, url_.host.c_str()) == 1;
      // Without the name check, any certificate with a valid chain would pass, so the attempt ends
      // here instead of going on.
      if (!set) return end("TLS: cannot check the certificate for " + url_.host, false);
      auto self = shared_from_this();
      ws_.next_layer().async_handshake(ssl::stream_base::client,
                                       [self](beast::error_code ec) { self->onTlsHandshake(ec); });
      return;
    }
    upgrade();
  }

  void onTlsHandshake(beast::error_code ec) {
    if (phase_ == Phase::Ended) return;
    if constexpr (kTls) {
      if (ec) return end(tlsFailure(ws_.next_layer().native_handle(), ec), false);
    }
    upgrade();
  }

  void upgrade() {
    websocket::stream_base::timeout t{};
    t.handshake_timeout = core_->opt.connectTimeout;
    // No idle limit at this level: a silent server is detected by armPingTimer(), using the
    // intervals the server itself announces.
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_.set_option(t);
    // A larger message makes the read fail, which ends the session through onRead().
    ws_.read_message_max(core_->opt.maxMessage);
    // One frame per message, masked in large pieces: fewer writes.
    ws_.auto_fragment(false);
    ws_.write_buffer_bytes(64 * 1024);
    auto self = shared_from_this();
    // Asks for the WebSocket transport directly, with no HTTP polling phase before it.
    ws_.async_handshake(url_.hostHeader(), url_.path + "?EIO=4&transport=websocket",
                        [self](beast::error_code ec) { self->onHandshake(ec); });
  }

  void onHandshake(beast::error_code ec) {
    if (phase_ == Phase::Ended) return;
    if (ec) return end("WebSocket handshake: " + ec.message(), false);
    phase_ = Phase::WaitOpen;
    ws_.text(true);
    // The read loop starts before any queued write, because the server speaks first with its open
    // packet.
    doRead();
    if (!writes_.empty() && !writing_) doWrite();
  }

  void doRead() {
    auto self = shared_from_this();
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (phase_ == Phase::Ended) return;
    if (ec) {
      if (ec == websocket::error::closed) return end("the server closed the connection", false);
      return end(ec.message(), false);
    }
    if (!ws_.got_text()) return end("binary frame from the server", false);
    // flat_buffer keeps its bytes contiguous, so one view covers the whole message. The view is
    // valid only until consume(), so onFrame() must be done with it by then.
    const std::string_view frame(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    onFrame(frame);
    // The next read appends to the buffer; bytes left here would become the start of the next
    // message.
    buffer_.consume(buffer_.size());
    if (phase_ != Phase::Ended) doRead();
  }

  // Unwraps two layers: an Engine.IO packet and, for type Message, the Socket.IO packet inside it.
  // The phase decides which packets are acceptable. May end the session, so the caller must check
  // phase_ afterwards.
  void onFrame(std::string_view frame) {
    auto pkt = decodeEio(frame);
    if (!pkt) return end("parse error: unknown Engine.IO packet", false);
    switch (pkt->type) {
      case EioType::Open: {
        if (phase_ != Phase::WaitOpen) return end("unexpected open packet", false);
        std::string why;
        auto h = parseHandshake(pkt->data, &why);
        if (!h) return end("parse error: " + why, false);
        pingInterval_ = Ms(h->pingInterval);
        pingTimeout_ = Ms(h->pingTimeout);
        // With a ping interval of 25000 ms and a timeout of 20000 ms, the server has 45000 ms for
        // its first ping.
        armPingTimer();
        phase_ = Phase::WaitConnect;
        send(encodeConnectFrame());
        return;
      }
      case EioType::Ping:
        send(encodeEio(EioType::Pong));
        armPingTimer();  // only a ping from the server proves it alive
        return;
      case EioType::Close: return end("the server sent close", true);
      case EioType::Pong:
      case EioType::Noop:
      case EioType::Upgrade: return;
      case EioType::Message: break;
    }
    if (phase_ < Phase::WaitConnect) return end("message before the open packet", false);
    std::string why;
    auto p = decodeSio(pkt->data, &why);
    if (!p) return end("parse error: " + why, false);
    // Only the default namespace is joined, so packets for others are ignored.
    if (p->nsp != "/") return;
    switch (p->type) {
      case SioType::Connect: {
        // A repeated CONNECT answer is ignored, so the open report runs once per session.
        if (phase_ != Phase::WaitConnect) return;
        const Json* sid = nullptr;
        if (p->data && p->data->is_object()) {
          auto it = p->data->find("sid");
          if (it != p->data->end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            sid = &*it;
        }
        // A missing, empty or non-string sid ends here, so an open client has a usable id.
        if (!sid) return end("CONNECT answer without sid", false);
        phase_ = Phase::Open;
        deadline_.cancel();
        // Runs the open report before returning. If that calls close(), this session is already
        // Ended when control comes back to onRead().
        core_->sessionOpened(this, sid->get<std::string>());
        return;
      }
      case SioType::ConnectError: {
        // Accepts the reason as a plain string or as an object's "message": {"message":"full"}
        // gives "CONNECT refused: full". Anything else leaves "refused".
        std::string message = "refused";
        if (p->data && p->data->is_string()) message = p->data->get<std::string>();
        if (p->data && p->data->is_object() && p->data->contains("message") &&
            (*p->data)["message"].is_string())
          message = (*p->data)["message"].get<std::string>();
        return end("CONNECT refused: " + message, true);
      }
      case SioType::Event: {
        // Events that come before the CONNECT answer are dropped.
        if (phase_ != Phase::Open) return;
        auto e = eventFromPacket(std::move(*p), &why);
        if (!e) return end("parse error: " + why, false);
        // Only queued here; handlers run later on the thread that calls poll().
        core_->enqueue(std::move(*e));
        return;
      }
      case SioType::Disconnect: return end("the server disconnected", true);
      default: return;
    }
  }

  void armPingTimer() {
    // Setting a new expiry cancels the previous wait, but not a handler already queued with
    // success. The number lets such a handler see that a newer ping has re-armed the timer.
    const auto g = ++pingGen_;
    pingTimer_.expires_after(pingInterval_ + pingTimeout_);
    auto self = shared_from_this();
    pingTimer_.async_wait([self, g](beast::error_code ec) {
      if (ec || g != self->pingGen_ || self->phase_ == Phase::Ended) return;
      self->end("ping timeout", false);
    });
  }

  void doWrite() {
    writing_ = true;
    auto self = shared_from_this();
    // The buffer only points at the front string, which must stay in place until the write
    // completes. Appending to a deque does not move its elements, so send() may queue more
    // meanwhile.
    ws_.async_write(net::buffer(writes_.front()), [self](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      self->writes_.pop_front();
      if (self->phase_ == Phase::Ended) return;
      if (ec) return self->end(ec.message(), false);
      if (!self->writes_.empty()) self->doWrite();
    });
  }

  // The one way out of a session, for failures, server closes and stop() alike; calls after the
  // first do nothing. With graceful set and the upgrade done, a close frame is sent first,
  // otherwise the socket is cut at once.
  void end(const std::string& why, bool graceful) {
    if (phase_ == Phase::Ended) return;
    // Both facts are read before phase_ is overwritten. Ended is then set before anything is
    // cancelled, so the handlers that wake up find it and return.
    const bool wasOpen = phase_ == Phase::Open;
    const bool upgraded = phase_ >= Phase::WaitOpen;
    phase_ = Phase::Ended;
    deadline_.cancel();
    pingTimer_.cancel();
    resolver_.cancel();
    if (graceful && upgraded && ws_.is_open()) {
      auto self = shared_from_this();
      closeGuard_.expires_after(kCloseGrace);
      closeGuard_.async_wait([self](beast::error_code ec) {
        // The wait ends without error only if the server has not finished the close within
        // kCloseGrace; otherwise the handler below has cancelled it.
        if (!ec) beast::get_lowest_layer(self->ws_).close();
      });
      // Beast permits a close beside a pending read and write, so this does not wait for
      // doWrite(). Frames queued behind the one in flight are not sent.
      ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {
        self->closeGuard_.cancel();
        beast::get_lowest_layer(self->ws_).close();
      });
    } else {
      beast::get_lowest_layer(ws_).close();
    }
    // Told last, with the session already shut down, because the core may start on reports or a
    // retry from here.
    if (!stopped_) core_->sessionEnded(this, wasOpen, why);
  }

  std::shared_ptr<ClientCore> core_;
  WsUrl url_;
  std::shared_ptr<ssl::context> tls_;  // outlives the stream that uses it
  tcp::resolver resolver_;
  Stream ws_;
  net::steady_timer deadline_;
  net::steady_timer pingTimer_;
  net::steady_timer closeGuard_;
  beast::flat_buffer buffer_;
  std::deque<std::string> writes_;
  bool writing_ = false;
  bool stopped_ = false;
  Phase phase_ = Phase::Resolving;
  // Both values are replaced from the open packet before the timer is first armed.
  Ms pingInterval_{25000};
  Ms pingTimeout_{20000};
  std::uint64_t pingGen_ = 0;
};

// TLS 1.2 or later; the chain checked against the system's CA store or the given file.
std::shared_ptr<ssl::context> makeTlsContext(const std::string& caFile, std::string* why) {
  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
  SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
  // Makes a bad chain, or a name that fails the check set in onConnect(), abort the handshake.
  ctx->set_verify_mode(ssl::verify_peer);
  boost::system::error_code ec;
  if (caFile.empty())
    ctx->set_default_verify_paths(ec);
  else
    ctx->load_verify_file(caFile, ec);
  if (ec) {
    *why = caFile.empty() ? "cannot read the system's CA store: " + ec.message()
                          : "cannot read the CA file " + caFile + ": " + ec.message();
    return nullptr;
  }
  return ctx;
}

// True means only that an attempt has started. Parsing, claiming the state and loading the CAs
// happen on the calling thread, so their failures show in the return value; the rest is posted to
// the strand.
bool ClientCore::connect(std::string_view text) {
  std::string why;
  auto url = parseWsUrl(text, &why);
  if (!url) {
    logLine("socket.io: bad server address \"" + std::string(text) + "\": " + why);
    return false;
  }
  ClientState s = state.load();
  // A failed exchange reloads s, so the test runs again on the fresh value. If two threads call at
  // once, one moves the state to Connecting and the other is refused.
  do {
    if (s == ClientState::Connecting || s == ClientState::Open) {
      logLine("socket.io: connect ignored, already " + std::string(toString(s)));
      return false;
    }
  } while (!state.compare_exchange_weak(s, ClientState::Connecting));
  std::shared_ptr<ssl::context> tls;
  if (url->tls) {
    std::string why;
    tls = makeTlsContext(opt.caFile, &why);
    if (!tls) {
      logLine("socket.io: " + why);
      // Gives up the claim on Connecting, so that a later connect() is possible.
      state = ClientState::Failed;
      return false;
    }
  }
  const std::uint64_t g = ++gen;
  net::post(strand, [self = shared_from_this(), u = *url, t = std::string(text), g, tls]() mutable {
    // A close() or a newer connect() may have come between the post and this point.
    if (g != self->gen) return;
    self->tls_ = std::move(tls);
    self->url_ = std::move(u);
    self->urlText_ = std::move(t);
    self->everOpened_ = false;
    self->retryDelay_ = self->opt.retryFirst;
    self->startAttempt(g);
  });
  return true;
}

void ClientCore::close() {
  // The generation changes first, so a session or timer still at work is recognised as stale.
  // State and id change at once for the caller, while the socket is shut down on the strand.
  ++gen;
  state = ClientState::Closed;
  {
    std::lock_guard lock(sidMu_);
    sid_.clear();
  }
  net::dispatch(strand, [self = shared_from_this()] { self->shutdownOnStrand(); });
}

void ClientCore::sendFrame(std::string frame) {
  // dispatch runs in place when already on the strand. An emit from the open report therefore
  // reaches the session before that report returns, ahead of the frames that waited.
  net::dispatch(strand, [self = shared_from_this(), f = std::move(frame)]() mutable {
    self->sendOnStrand(std::move(f));
  });
}

void ClientCore::sendOnStrand(std::string frame) {
  if (session_ && sessionOpen_) return session_->send(std::move(frame));
  // Before the first connect(), while connecting and after Failed, frames are kept for the next
  // opening.
  if (state == ClientState::Closed) return;  // nothing is sent after a close
  // With maxPending at 1000, the 1001st waiting frame pushes out the first.
  if (pending_.size() >= opt.maxPending) pending_.pop_front();
  pending_.push_back(std::move(frame));
}

// Used for the first try and for each retry, with the same generation. session_ is set before
// start(), since the callbacks compare themselves with it.
void ClientCore::startAttempt(std::uint64_t g) {
  if (url_.tls)
    session_ = std::make_shared<WsSession<TlsStream>>(shared_from_this(), url_, g, tls_);
  else
    session_ = std::make_shared<WsSession<PlainStream>>(shared_from_this(), url_, g, nullptr);
  sessionOpen_ = false;
  session_->start();
}

void ClientCore::shutdownOnStrand() {
  retryTimer_.cancel();
  pending_.clear();
  // session_ is emptied before stop(), so nothing can send to a session that is closing.
  if (auto s = std::exchange(session_, nullptr)) {
    sessionOpen_ = false;
    s->stop();
  }
}

void ClientCore::sessionOpened(ClientSession* s, std::string sid) {
  // Ignores a session that was replaced, or one whose generation ended with a close() from another
  // thread.
  if (s != session_.get() || s->gen != gen) return;
  sessionOpen_ = true;
  everOpened_ = true;
  {
    std::lock_guard lock(sidMu_);
    sid_ = sid;
  }
  // State and id are set before the report, so its handler already sees an open connection.
  state = ClientState::Open;
  logLine("socket.io: connected to " + urlText_ + ", id " + sid);
  // The open report's emits go out first, then what waited for the connection.
  auto waiting = std::exchange(pending_, {});
  Client::Report r;
  {
    std::lock_guard lock(reportsMu_);
    r = onOpen_;
  }
  report(r);
  for (auto& f : waiting) {
    // The report may have closed the connection, in which case the waiting frames are dropped.
    // Otherwise, with A and B waiting and X emitted by the report, the order sent is X, A, B.
    if (session_.get() != s || !sessionOpen_) break;
    s->send(std::move(f));
  }
}

void ClientCore::sessionEnded(ClientSession* s, bool wasOpen, const std::string& why) {
  if (s != session_.get()) return;
  // Keeps the session alive to the end of this method, which still reads s after session_ is
  // emptied.
  auto keep = std::exchange(session_, nullptr);
  sessionOpen_ = false;
  // After close() or a new connect() the end of an old session is not news: no report, no retry,
  // no state change.
  if (s->gen != gen) return;
  if (wasOpen) {
    state = ClientState::Closed;
    {
      std::lock_guard lock(sidMu_);
      sid_.clear();
    }
    logLine("socket.io: connection lost: " + why);
    Client::Report r;
    {
      std::lock_guard lock(reportsMu_);
      r = onClose_;
    }
    report(r);
    return;
  }
  const bool retry = opt.retryFirst.count() > 0 && !everOpened_;
  std::string line = "socket.io: connect to " + urlText_ + " failed: " + why;
  if (retry) line += "; next try in " + std::to_string(retryDelay_.count()) + " ms";
  logLine(line);
  Client::FailReport r;
  {
    std::lock_guard lock(reportsMu_);
    r = onFail_;
  }
  // The state is still Connecting while this report runs, and becomes Failed only afterwards if no
  // retry follows.
  report(r, why);
  const std::uint64_t g = s->gen;
  if (g != gen) return;  // the report closed or reconnected
  if (!retry) {
    state = ClientState::Failed;
    return;
  }
  retryTimer_.expires_after(retryDelay_);
  // With retryFirst 1000 and retryMax 30000 the waits are 1000, 2000, 4000, 8000, 16000 and then
  // 30000 ms, as 32000 is capped.
  retryDelay_ = std::min(retryDelay_ * 2, opt.retryMax);
  retryTimer_.async_wait([self = shared_from_this(), g](beast::error_code ec) {
    if (!ec && g == self->gen) self->startAttempt(g);
  });
}

// Works on a snapshot of the matching bindings and holds no lock while a handler runs, so handlers
// may call on() and off(). One bound during the event does not see that event.
void ClientCore::dispatch(const Event& e) {
  std::vector<std::pair<Client::HandlerId, std::shared_ptr<Client::Handler>>> targets;
  {
    std::lock_guard lock(handlersMu_);
    for (const auto& b : bindings_)
      if (b.name == e.name) targets.emplace_back(b.id, b.fn);
  }
  for (auto& [bound, fn] : targets) {
    {
      // A handler may unbind a later one; that one must not run any more.
      const Client::HandlerId id = bound;  // clang 14 lambdas cannot capture a binding
      std::lock_guard lock(handlersMu_);
      if (std::none_of(bindings_.begin(), bindings_.end(),
                       [&](const Binding& b) { return b.id == id; }))
        continue;
    }
    try {
      (*fn)(e.payload);
    } catch (const std::exception& ex) {
      logLine("socket.io: handler of \"" + e.name + "\" threw: " + ex.what());
    }
  }
}

struct ClientRuntime {
  net::io_context ioc{1};
  // Keeps run() from returning while there is nothing to do, such as before the first connect().
  net::executor_work_guard<net::io_context::executor_type> guard{ioc.get_executor()};
  std::thread thread;

  void start() {
    thread = std::thread([this] {
      for (;;) {
        try {
          // An exception from a handler leaves run(), which may be called again without a restart.
          // It returns normally once the guard is released and no work is left.
          ioc.run();
          return;
        } catch (const std::exception& e) {
          logLine(std::string("socket.io: error on the I/O thread: ") + e.what());
        }
      }
    });
  }
};

}  // namespace detail

Client::Client(ClientOptions options) : rt_(std::make_unique<detail::ClientRuntime>()) {
  core_ = std::make_shared<detail::ClientCore>(rt_->ioc, options);
  // The thread starts last, when the core it will serve exists.
  rt_->start();
}

Client::~Client() {
  core_->close();
  // With the guard gone, run() returns as soon as the closing work is done. The join below can
  // therefore wait about kCloseGrace for a server that does not answer the close.
  rt_->guard.reset();
  if (std::this_thread::get_id() == rt_->thread.get_id()) {
    // Destroyed from one of its own reports: joining would deadlock, so the
    // runtime is left to finish on its own.
    logLine("socket.io: client destroyed on its own I/O thread");
    rt_->thread.detach();
    (void)rt_.release();
    return;
  }
  rt_->thread.join();
}

bool Client::connect(std::string_view url) { return core_->connect(url); }
void Client::close() { core_->close(); }
ClientState Client::state() const { return core_->state.load(); }
std::string Client::id() const { return core_->id(); }

void Client::emit(std::string_view name) {
  // Traced before the frame is handed over, so an emit that is later dropped is seen too. A name
  // without payload is traced with a null Json.
  if (auto t = core_->trace()) t(true, std::string(name), Json());
  core_->sendFrame(encodeEventFrame(name));
}

void Client::emit(std::string_view name, const Json& payload) {
  if (auto t = core_->trace()) t(true, std::string(name), payload);
  core_->sendFrame(encodeEventFrame(name, payload));
}

void Client::onOpen(Report r) { core_->setOpen(std::move(r)); }
void Client::onClose(Report r) { core_->setClose(std::move(r)); }
void Client::onConnectFailed(FailReport r) { core_->setFail(std::move(r)); }
void Client::setTrace(Trace t) { core_->setTrace(std::move(t)); }

Client::HandlerId Client::on(std::string name, Handler h) {
  return core_->bind(std::move(name), std::move(h));
}
void Client::off(std::string_view name) { core_->unbind(name); }
void Client::off(HandlerId id) { core_->unbind(id); }

// Takes what is queued now and runs it on the calling thread. The count includes events that had
// no handler.
std::size_t Client::poll() {
  auto batch = core_->takeInbox();
  auto t = core_->trace();
  for (const auto& e : batch) {
    if (t) t(false, e.name, e.payload);
    core_->dispatch(e);
  }
  return batch.size();
}

std::size_t Client::drain(const std::function<void(const Event&)>& f) {
  auto batch = core_->takeInbox();
  auto t = core_->trace();
  for (const auto& e : batch) {
    if (t) t(false, e.name, e.payload);
    // Caught per event, so one failure does not lose the rest of the batch, which has already left
    // the inbox.
    try {
      f(e);
    } catch (const std::exception& ex) {
      logLine("socket.io: drain handler threw on \"" + e.name + "\": " + ex.what());
    }
  }
  return batch.size();
}

}  // namespace tapete::sio
