/*
 * Drives a Socket.IO session over a WebSocket as a chain of asynchronous steps on the worker's
 * io_context: connect, handshake, then a read loop that answers pings and passes events to the
 * listener. Outgoing frames queue up and are written one at a time. Each pending handler holds a
 * shared_ptr to its connection, so one dropped by its owner lives until its last handler is done.
 * Connections are not locked, so their calls belong on the worker's thread.
 */
#include "LoadClient.h"

#include <chrono>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/socketio/Packet.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace tapete::load {

namespace sio = tapete::sio;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

LoadConn::LoadConn(net::io_context& ioc, tcp::endpoint server, ConnListener& l, int index,
                   std::string path)
    : index(index), server_(server), path_(std::move(path)), listener_(l), ws_(ioc) {}

void LoadConn::start() {
  // One 30 s limit for connecting and the handshake together.
  beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(30));
  beast::get_lowest_layer(ws_).async_connect(
      server_, [self = shared_from_this()](beast::error_code ec) { self->onConnect(ec); });
}

void LoadConn::onConnect(beast::error_code ec) {
  if (ec) return end("connect: " + ec.message());
  beast::error_code ignored;
  // Small frames go out at once instead of waiting to be merged, which would distort latencies. A
  // failure here does not stop the session.
  beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
  ws_.async_handshake(server_.address().to_string() + ":" + std::to_string(server_.port()), path_,
                      [self = shared_from_this()](beast::error_code ec) { self->onHandshake(ec); });
}

void LoadConn::onHandshake(beast::error_code ec) {
  if (ec) return end("handshake: " + ec.message());
  // Lifts the limit set in start(); otherwise a healthy long-lived connection would time out.
  beast::get_lowest_layer(ws_).expires_never();
  ws_.text(true);
  ws_.auto_fragment(false);
  doRead();
}

void LoadConn::doRead() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (self->ended_) return;
    if (ec) return self->end("read: " + ec.message());
    // Points into the read buffer and is valid only until the consume below, so a listener must
    // copy what it wants to keep.
    const std::string_view frame(static_cast<const char*>(self->buffer_.data().data()),
                                 self->buffer_.size());
    self->onFrame(frame);
    self->buffer_.consume(self->buffer_.size());
    if (!self->ended_) self->doRead();
  });
}

void LoadConn::onFrame(std::string_view frame) {
  const auto p = sio::decodeEio(frame);
  if (!p) return end("unknown Engine.IO packet");
  switch (p->type) {
    case sio::EioType::Open:
      if (!sio::parseHandshake(p->data)) return end("bad open packet");
      return send(sio::encodeConnectFrame());
    case sio::EioType::Ping:
      ++pings_;
      return send(sio::encodeEio(sio::EioType::Pong));
    case sio::EioType::Close: return end("server sent close");
    case sio::EioType::Message: break;
    default: return;
  }
  const std::string_view d = p->data;
  // Drops the type digit: the frame 42["joined"] reaches the listener as ["joined"].
  if (d.size() >= 2 && d[0] == '2') return listener_.event(*this, d.substr(1));
  if (!d.empty() && d[0] == '0' && !joined_) {
    std::string why;
    const auto pkt = sio::decodeSio(d, &why);
    if (!pkt || !pkt->data || !pkt->data->contains("sid")) return end("bad CONNECT answer " + why);
    // Set before the callback, so open() is already true inside joined().
    joined_ = true;
    return listener_.joined(*this);
  }
  if (!d.empty() && d[0] == '1') return end("server disconnected the namespace");
  if (!d.empty() && d[0] == '4') return end("CONNECT refused");
}

void LoadConn::send(std::string frame) {
  if (ended_) return;
  // The stream allows one write at a time. The frame stays at the front of the deque until its
  // write completes, and adding others behind it does not move it.
  writes_.push_back(std::move(frame));
  if (!writing_) doWrite();
}

void LoadConn::doWrite() {
  writing_ = true;
  ws_.async_write(net::buffer(writes_.front()),
                  [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    self->writing_ = false;
                    self->writes_.pop_front();
                    if (self->ended_) return;
                    if (ec) return self->end("write: " + ec.message());
                    if (!self->writes_.empty()) self->doWrite();
                  });
}

// Closing from our side: unlike end(), it does not call the listener.
void LoadConn::close() {
  if (ended_) return;
  ended_ = true;
  beast::get_lowest_layer(ws_).close();
}

void LoadConn::end(const std::string& why) {
  if (ended_) return;
  ended_ = true;
  beast::get_lowest_layer(ws_).close();
  listener_.ended(*this, why);
}

Worker::Worker()
    : guard_(net::make_work_guard(ioc_)), thread_([this] { ioc_.run(); }) {}

Worker::~Worker() {
  guard_.reset();
  ioc_.stop();
  thread_.join();
}

void Worker::run(std::function<void()> fn) {
  // Capturing by reference is fine because the caller waits. Called from the worker's own thread,
  // it would wait for itself forever.
  std::promise<void> done;
  net::post(ioc_, [&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

void Worker::post(std::function<void()> fn) { net::post(ioc_, std::move(fn)); }

}  // namespace tapete::load
