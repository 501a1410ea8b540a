#pragma once
// The server's layer under the WebSocket stream: lets a session hand the
// socket every frame it has queued in one write (one sendmsg), instead of one
// write per message.
//
// Synchronous writes do not touch the socket: they only append to a gather
// buffer (so a synchronous WebSocket write just frames a message into it).
// The next asynchronous write sends the gathered bytes and its own in one go,
// and reports only its own bytes. The gathered bytes are whole WebSocket
// frames, so whatever asynchronous write carries them (the session's own, or
// one the WebSocket stream makes for a control frame) keeps the frames whole
// and in order. Gather only while writing() is false: a write that is under
// way must not get bytes in front of the part it has not sent yet.
//
// Reads pass through. One thread only, like everything of the server side.

#include <cstddef>
#include <string>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>

namespace tapete::sio::detail {

class GatherStream {
 public:
  using next_layer_type = boost::beast::tcp_stream;
  using executor_type = next_layer_type::executor_type;

  explicit GatherStream(next_layer_type&& s) : next_(std::move(s)) {}

  next_layer_type& next_layer() { return next_; }
  const next_layer_type& next_layer() const { return next_; }
  executor_type get_executor() { return next_.get_executor(); }

  // An asynchronous write is under way.
  bool writing() const { return inFlight_ > 0; }

  // ---- SyncWriteStream: gather ----
  template <class ConstBufferSequence>
  std::size_t write_some(const ConstBufferSequence& b, boost::beast::error_code& ec) {
    ec = {};
    const auto n = boost::asio::buffer_size(b);
    gathered_.reserve(gathered_.size() + n);
    for (auto it = boost::asio::buffer_sequence_begin(b); it != boost::asio::buffer_sequence_end(b); ++it) {
      const boost::asio::const_buffer piece(*it);
      gathered_.append(static_cast<const char*>(piece.data()), piece.size());
    }
    return n;
  }
  template <class ConstBufferSequence>
  std::size_t write_some(const ConstBufferSequence& b) {
    boost::beast::error_code ec;
    return write_some(b, ec);
  }

  // ---- SyncReadStream (required with the above; the server reads asynchronously) ----
  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& b, boost::beast::error_code& ec) {
    return next_.read_some(b, ec);
  }
  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& b) {
    return next_.read_some(b);
  }

  // ---- AsyncStream ----
  template <class MutableBufferSequence, class ReadHandler>
  auto async_read_some(const MutableBufferSequence& b, ReadHandler&& h) {
    return next_.async_read_some(b, std::forward<ReadHandler>(h));
  }

  template <class ConstBufferSequence, class WriteHandler>
  auto async_write_some(const ConstBufferSequence& b, WriteHandler&& handler) {
    return boost::asio::async_initiate<WriteHandler, void(boost::beast::error_code, std::size_t)>(
        [this](auto h, const ConstBufferSequence& b) { initiateWrite(std::move(h), b); }, handler, b);
  }

 private:
  template <class Handler, class ConstBufferSequence>
  void initiateWrite(Handler h, const ConstBufferSequence& b) {
    auto ex = boost::asio::get_associated_executor(h, next_.get_executor());
    ++inFlight_;
    if (gathered_.empty()) {
      next_.async_write_some(b, boost::asio::bind_executor(
                                    ex, [this, h = std::move(h)](boost::beast::error_code ec,
                                                                 std::size_t n) mutable {
                                      --inFlight_;
                                      std::move(h)(ec, n);
                                    }));
      return;
    }
    // The gathered frames, then this write's bytes, all sent before the
    // handler runs; the buffer is freed after, so an idle connection holds none.
    const std::size_t own = boost::asio::buffer_size(b);
    boost::beast::error_code ignored;
    write_some(b, ignored);
    sending_ = std::exchange(gathered_, std::string());
    boost::asio::async_write(
        next_, boost::asio::buffer(sending_),
        boost::asio::bind_executor(
            ex, [this, own, h = std::move(h)](boost::beast::error_code ec, std::size_t) mutable {
              --inFlight_;
              sending_ = std::string();
              std::move(h)(ec, ec ? 0 : own);
            }));
  }

  next_layer_type next_;
  std::string gathered_;  // whole frames waiting for the next asynchronous write
  std::string sending_;   // what that write is sending
  int inFlight_ = 0;
};

// Closing the WebSocket tears down the TCP stream underneath.
template <class TeardownHandler>
void async_teardown(boost::beast::role_type role, GatherStream& s, TeardownHandler&& h) {
  using boost::beast::async_teardown;
  async_teardown(role, s.next_layer(), std::forward<TeardownHandler>(h));
}

inline void teardown(boost::beast::role_type role, GatherStream& s, boost::beast::error_code& ec) {
  using boost::beast::teardown;
  teardown(role, s.next_layer(), ec);
}

}  // namespace tapete::sio::detail
