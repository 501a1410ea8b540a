#pragma once
// A light Socket.IO client for load: many connections per thread, each an
// Engine.IO 4 WebSocket session on the default namespace that answers pings
// and hands every event frame to its listener undecoded. Workers own one
// io_context and one thread each; a connection and its listener's state live
// on its worker's thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace tapete::load {

class LoadConn;

class ConnListener {
 public:
  virtual ~ConnListener() = default;
  // The Socket.IO CONNECT was answered.
  virtual void joined(LoadConn& c) = 0;
  // An event: the JSON array text after "42".
  virtual void event(LoadConn& c, std::string_view array) = 0;
  // The connection failed or ended (once).
  virtual void ended(LoadConn& c, const std::string& why) = 0;
};

class LoadConn : public std::enable_shared_from_this<LoadConn> {
 public:
  LoadConn(boost::asio::io_context& ioc, boost::asio::ip::tcp::endpoint server, ConnListener& l,
           int index, std::string path = "/socket.io/?EIO=4&transport=websocket");

  const int index;  // the listener's own number for it

  void start();
  // One Engine.IO frame, as is.
  void send(std::string frame);
  void close();

  bool open() const { return joined_ && !ended_; }
  std::uint64_t pings() const { return pings_; }

 private:
  void onConnect(boost::beast::error_code ec);
  void onHandshake(boost::beast::error_code ec);
  void doRead();
  void onFrame(std::string_view frame);
  void doWrite();
  void end(const std::string& why);

  boost::asio::ip::tcp::endpoint server_;
  std::string path_;
  ConnListener& listener_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> writes_;
  bool writing_ = false;
  bool joined_ = false;
  bool ended_ = false;
  std::uint64_t pings_ = 0;
};

// One io_context run by one thread until the worker goes.
class Worker {
 public:
  Worker();
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  boost::asio::io_context& ioc() { return ioc_; }
  // Runs fn on the worker's thread and waits for it.
  void run(std::function<void()> fn);
  // Runs fn on the worker's thread later.
  void post(std::function<void()> fn);

 private:
  boost::asio::io_context ioc_{1};
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_;
  std::thread thread_;
};

// Now on the steady clock, ns (messages carry it; every worker shares the clock).
std::int64_t nowNs();

}  // namespace tapete::load
