#pragma once
// Helpers for tests over loopback sockets: our server on a thread of its own,
// a raw WebSocket peer, and bounded waiting.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/socketio/Server.h"

namespace looptest {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;
using tapete::sio::ConnId;
using tapete::sio::Event;
using tapete::sio::Json;

// Server options under which no ping gets in the way unless a test asks.
inline tapete::sio::ServerOptions quiet() {
  tapete::sio::ServerOptions o;
  o.pingInterval = 10000ms;
  o.pingTimeout = 5000ms;
  return o;
}

// Polls `pred` every 2 ms, for at most `limit`.
inline bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return pred();
}

// A loopback port nobody listens on (bound, then released).
inline std::uint16_t freePort() {
  net::io_context ioc;
  tcp::acceptor a(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

// Our server running on its own thread, recording what it sees. By default
// it echoes each event back as "echo" with [name, payload].
class ServerThread {
 public:
  explicit ServerThread(tapete::sio::ServerOptions o = {}, bool echo = true) {
    server_ = std::make_unique<tapete::sio::Server>(ioc_, o);
    server_->onConnect([this](ConnId id) {
      std::lock_guard l(mu_);
      connects_.push_back(id);
    });
    server_->onEvent([this, echo](ConnId id, const Event& e) {
      {
        std::lock_guard l(mu_);
        events_.emplace_back(id, e);
      }
      if (echo) server_->emit(id, "echo", Json::array({e.name, e.payload}));
    });
    server_->onDisconnect([this](ConnId id, const std::string& why) {
      std::lock_guard l(mu_);
      disconnects_.emplace_back(id, why);
    });
    started_ = server_->start();
    thread_ = std::thread([this] { ioc_.run(); });
  }
  ~ServerThread() {
    call([this] { server_.reset(); });
    guard_.reset();
    ioc_.stop();
    thread_.join();
  }

  bool started() const { return started_; }
  std::uint16_t port() const { return server_ ? server_->port() : 0; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port()); }

  // Runs f on the server's thread and waits for it.
  template <class F>
  auto call(F f) -> decltype(f()) {
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto fut = task.get_future();
    net::post(ioc_, [&task] { task(); });
    return fut.get();
  }
  tapete::sio::Server& server() { return *server_; }

  std::vector<ConnId> connects() const {
    std::lock_guard l(mu_);
    return connects_;
  }
  std::vector<std::pair<ConnId, Event>> events() const {
    std::lock_guard l(mu_);
    return events_;
  }
  std::vector<std::pair<ConnId, std::string>> disconnects() const {
    std::lock_guard l(mu_);
    return disconnects_;
  }

 private:
  net::io_context ioc_;
  net::executor_work_guard<net::io_context::executor_type> guard_{ioc_.get_executor()};
  std::unique_ptr<tapete::sio::Server> server_;
  std::thread thread_;
  bool started_ = false;
  mutable std::mutex mu_;
  std::vector<ConnId> connects_;
  std::vector<std::pair<ConnId, Event>> events_;
  std::vector<std::pair<ConnId, std::string>> disconnects_;
};

// A bare WebSocket peer driven step by step, every step bounded in time.
class RawPeer {
 public:
  // Runs the io_context until `done` or the limit; false on timeout.
  bool runUntil(const bool& done, std::chrono::milliseconds limit) {
    ioc_.restart();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done && std::chrono::steady_clock::now() < end) ioc_.run_for(5ms);
    return done;
  }

  // The WebSocket upgrade; the HTTP status of the answer.
  std::optional<unsigned> upgrade(std::uint16_t port,
                                  const std::string& target = "/socket.io/?EIO=4&transport=websocket") {
    bool done = false;
    beast::error_code err;
    beast::get_lowest_layer(ws_).async_connect(
        tcp::endpoint(net::ip::make_address("127.0.0.1"), port), [&](beast::error_code ec) {
          if (ec) {
            err = ec;
            done = true;
            return;
          }
          ws_.async_handshake(res_, "127.0.0.1:" + std::to_string(port), target,
                              [&](beast::error_code ec) {
                                err = ec;
                                done = true;
                              });
        });
    if (!runUntil(done, 3000ms)) return std::nullopt;
    if (!err) ws_.text(true);
    return res_.result_int();
  }
  const http::response<http::string_body>& response() const { return res_; }

  // The next frame, or nothing when the connection ended (see lastError()).
  std::optional<std::string> read(std::chrono::milliseconds limit = 3000ms) {
    bool done = false;
    std::optional<std::string> out;
    buffer_.clear();
    ws_.async_read(buffer_, [&](beast::error_code ec, std::size_t) {
      err_ = ec;
      if (!ec) out = beast::buffers_to_string(buffer_.data());
      done = true;
    });
    if (!runUntil(done, limit)) {
      timedOut_ = true;
      beast::get_lowest_layer(ws_).close();
      runUntil(done, 1000ms);
      return std::nullopt;
    }
    return out;
  }

  // Reads until a frame that is not a ping (answering pings as it goes).
  std::optional<std::string> readSkippingPings(std::chrono::milliseconds limit = 3000ms) {
    for (int i = 0; i < 100; ++i) {
      auto f = read(limit);
      if (!f || *f != "2") return f;
      write("3");
    }
    return std::nullopt;
  }

  bool write(const std::string& frame, bool binary = false) {
    bool done = false;
    beast::error_code err;
    ws_.binary(binary);
    ws_.async_write(net::buffer(frame), [&](beast::error_code ec, std::size_t) {
      err = ec;
      done = true;
    });
    const bool ok = runUntil(done, 3000ms) && !err;
    ws_.text(true);
    return ok;
  }

  // A WebSocket ping (not an Engine.IO one); pongs are counted by pongs().
  bool ping() {
    if (!pongCounter_) {
      pongCounter_ = true;
      ws_.control_callback([this](websocket::frame_type t, beast::string_view) {
        if (t == websocket::frame_type::pong) ++pongs_;
      });
    }
    bool done = false;
    beast::error_code err;
    ws_.async_ping({}, [&](beast::error_code ec) {
      err = ec;
      done = true;
    });
    return runUntil(done, 3000ms) && !err;
  }
  int pongs() const { return pongs_; }

  // Upgrade, open packet, "40" and its answer. Returns the answer frame.
  std::optional<std::string> join(std::uint16_t port) {
    if (upgrade(port) != 101u) return std::nullopt;
    auto open = read();
    if (!open || open->empty() || (*open)[0] != '0') return std::nullopt;
    openFrame_ = *open;
    if (!write("40")) return std::nullopt;
    return readSkippingPings();
  }

  beast::error_code lastError() const { return err_; }
  bool timedOut() const { return timedOut_; }
  websocket::close_reason closeReason() const { return ws_.reason(); }
  const std::string& openFrame() const { return openFrame_; }

 private:
  net::io_context ioc_;
  websocket::stream<beast::tcp_stream> ws_{ioc_};
  beast::flat_buffer buffer_;
  http::response<http::string_body> res_;
  beast::error_code err_;
  bool timedOut_ = false;
  std::string openFrame_;
  bool pongCounter_ = false;
  int pongs_ = 0;
};

}  // namespace looptest
