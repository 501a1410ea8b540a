/*
 * Serves the server's figures and its health over plain HTTP, and watches the store with a probe
 * on a second thread. Abrir starts both threads: one runs the io_context, where Aceptar hands each
 * accepted socket to a Peticion that lives until its answer is written; the other loops in
 * Sondear. They meet the game thread in atomics: Latido writes latido_, Sondear writes sondaDesde_
 * and almacenOk_, and Salud reads all three without a lock. The mutex guards parar_ alone, so that
 * the destructor can cut the probe's pause short.
 */
#include "MetricasHttp.h"

#include <charconv>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/Log.h"

namespace tapete::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using platform::logLine;

namespace {

std::int64_t Ahora() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Covers reading the request and writing the answer together: the deadline is set once, in
// Empezar, and not renewed.
constexpr std::chrono::seconds kPeticionMaxima{5};

// One request, one answer, then the connection is closed.
class Peticion : public std::enable_shared_from_this<Peticion> {
 public:
  Peticion(tcp::socket s, const PuertoMetricas& puerto, const Metricas& m)
      : stream_(std::move(s)), puerto_(puerto), m_(m) {}

  // The handler's copy of self keeps the object alive. After a failed or late read no other
  // operation starts, so the last copy goes and the socket closes with it.
  void Empezar() {
    stream_.expires_after(kPeticionMaxima);
    parser_.body_limit(1024);
    parser_.header_limit(8 * 1024);
    http::async_read(stream_, buffer_, parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->Responder();
    });
  }

 private:
  void Responder() {
    const auto& req = parser_.get();
    const std::string_view destino(req.target().data(), req.target().size());
    // Without a '?' find gives npos and substr keeps the whole target; "/metrics?x=1" becomes
    // "/metrics".
    const std::string_view ruta = destino.substr(0, destino.find('?'));
    res_.version(req.version());
    res_.keep_alive(false);
    res_.set(http::field::server, "tapete-server");
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
      Texto(http::status::method_not_allowed, "GET only\n");
    } else if (ruta == "/metrics") {
      res_.result(http::status::ok);
      res_.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
      res_.body() = m_.Texto();
    } else if (ruta == "/healthz") {
      const std::string mal = puerto_.Salud();
      Texto(mal.empty() ? http::status::ok : http::status::service_unavailable, mal.empty() ? "ok\n" : mal + "\n");
    } else {
      Texto(http::status::not_found, "/metrics or /healthz\n");
    }
    if (req.method() == http::verb::head) res_.body().clear();
    res_.prepare_payload();
    http::async_write(stream_, res_, [self = shared_from_this()](beast::error_code, std::size_t) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
  }

  void Texto(http::status s, std::string cuerpo) {
    res_.result(s);
    res_.set(http::field::content_type, "text/plain; charset=utf-8");
    res_.body() = std::move(cuerpo);
  }

  beast::tcp_stream stream_;
  const PuertoMetricas& puerto_;
  const Metricas& m_;
  beast::flat_buffer buffer_;
  http::request_parser<http::string_body> parser_;
  http::response<http::string_body> res_;
};

}  // namespace

// Splits at the last colon, since an IPv6 address has colons of its own: "[::1]:9100" gives
// "[::1]", then "::1" without its brackets, and 9100. addr and port are written only once both
// halves have passed.
bool LeerDireccion(const std::string& texto, std::string& addr, std::uint16_t& port) {
  const auto dos = texto.rfind(':');
  if (dos == std::string::npos || dos == 0) return false;
  std::string a = texto.substr(0, dos);
  if (a.size() > 2 && a.front() == '[' && a.back() == ']') a = a.substr(1, a.size() - 2);
  boost::system::error_code ec;
  net::ip::make_address(a, ec);
  if (ec) return false;
  unsigned p = 0;
  const char* fin = texto.data() + texto.size();
  auto [q, e] = std::from_chars(texto.data() + dos + 1, fin, p);
  if (e != std::errc() || q != fin || dos + 1 == texto.size() || p > 65535) return false;
  addr = a;
  port = static_cast<std::uint16_t>(p);
  return true;
}

// Construction counts as a beat, so the game loop has kLatidoMaximo to make its first one before
// Salud complains.
PuertoMetricas::PuertoMetricas(const Metricas& m, PlayerStore& sonda) : m_(m), sonda_(sonda), latido_(Ahora()) {}

PuertoMetricas::~PuertoMetricas() {
  {
    // Set under the mutex so that the change cannot fall between Sondear's test of parar_ and its
    // wait, where the wake-up would be lost.
    std::lock_guard l(mu_);
    parar_ = true;
  }
  cv_.notify_all();
  ioc_.stop();
  if (http_.joinable()) http_.join();
  // A probe stuck in a frozen store ends at the store's own deadline.
  if (hiloSonda_.joinable()) hiloSonda_.join();
}

bool PuertoMetricas::Abrir(const std::string& addr, std::uint16_t port, std::string* why) {
  boost::system::error_code ec;
  const tcp::endpoint ep(net::ip::make_address(addr, ec), port);
  if (!ec) acceptor_.open(ep.protocol(), ec);
  if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(ep, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    *why = "cannot listen for metrics on " + addr + ":" + std::to_string(port) + ": " + ec.message();
    return false;
  }
  puerto_ = acceptor_.local_endpoint().port();
  // An accept must be pending before run() starts, or run() would find no work and return at once.
  Aceptar();
  http_ = std::thread([this] { ioc_.run(); });
  hiloSonda_ = std::thread([this] { Sondear(); });
  return true;
}

void PuertoMetricas::Aceptar() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
    if (ec == net::error::operation_aborted) return;
    if (!ec) std::make_shared<Peticion>(std::move(s), *this, m_)->Empezar();
    Aceptar();
  });
}

void PuertoMetricas::Latido() { latido_.store(Ahora(), std::memory_order_relaxed); }

void PuertoMetricas::Sondear() {
  std::unique_lock l(mu_);
  bool caido = false;
  while (!parar_) {
    // The probe runs unlocked: it may block for long, and the destructor needs the mutex to set
    // parar_.
    l.unlock();
    sondaDesde_.store(Ahora());
    const bool ok = sonda_.winners().ok();
    sondaDesde_.store(0);
    almacenOk_.store(ok);
    // Said once per change, not once a second.
    if (ok == caido) logLine(ok ? "metrics: the store answers again" : "metrics: the store does not answer");
    caido = !ok;
    l.lock();
    cv_.wait_for(l, kSondaCada, [this] { return parar_; });
  }
}

std::string PuertoMetricas::Salud() const {
  // Taken before sondaDesde_ is read, so a probe that starts in between gives a small negative
  // age, which the signed arithmetic leaves under the limit.
  const std::int64_t ahora = Ahora();
  const auto nsMax = [](std::chrono::milliseconds d) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  };
  const std::int64_t sinLatido = ahora - latido_.load(std::memory_order_relaxed);
  if (sinLatido > nsMax(kLatidoMaximo))
    return "the game loop has not turned for " + std::to_string(sinLatido / 1000000) + " ms";
  const std::int64_t desde = sondaDesde_.load();
  if (desde != 0 && ahora - desde > nsMax(kSondaMaxima))
    return "the store has not answered for " + std::to_string((ahora - desde) / 1000000) + " ms";
  if (!almacenOk_.load()) return "the store does not answer";
  return "";
}

}  // namespace tapete::server
