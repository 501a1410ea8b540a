#pragma once
// Socket.IO server side (Engine.IO 4 over WebSocket, default namespace).
//
// Made for a game server that runs all of its state on one Asio thread: the
// server uses the io_context it is given, and every callback runs on the
// thread that runs that io_context. Call every member from that thread too.
// (Run the io_context on one thread only.)
//
// Per connection: the handshake (HTTP 400 for another EIO or transport, 426
// for another WebSocket version), the open packet, a ping every pingInterval
// (a client that does not answer within pingTimeout is dropped), events
// delivered in order. A message over maxPayload closes that connection with
// code 1009, text that is not UTF-8 with 1007; a malformed WebSocket frame
// (unmasked, RSV bits, unknown opcode, a long or fragmented control frame) or
// packet (not JSON, nested past kMaxJsonDepth, wrong shape, unknown type, an
// event before the CONNECT, a second CONNECT, a binary frame, a client ping)
// with 1002. Each closes that connection only and writes a log line.
//
// Writes: every connection keeps a queue of frames waiting for the socket,
// sent once per turn of the loop in one gathered write; a peer that stops
// reading lets it grow (events, and the pongs its pings ask for), so past
// maxQueuedBytes, frame headers counted, the connection is cut (log line,
// onDisconnect "send queue full") and the others go on.
//
// TLS (options.tls): the same socket, poller and queue; OpenSSL works on memory
// buffers of each connection (ServerTls.h), so the handshake is read and written
// like the upgrade request, and a turn's frames become records in one write.
//
// Budgets, so that no client can exhaust the server: a connection that has
// not joined may send only what joining needs (messages of
// kMaxUnjoinedMessage bytes, no event is parsed), and must join within
// quietJoinTimeout unless it sends a whole frame; a joined client's payloads
// are parsed within jsonLimits. maxPerAddress counts every connection from
// the moment it is accepted. maxHeldBytes bounds the bytes that all
// connections hold together in unfinished frames and unsent queues: past it
// the newest connections that have not joined are closed first, then the
// joined ones that hold the most. The server accepts no more connections than
// the descriptor limit less kReservedDescriptors: past it, and past the
// per-address limit, a newcomer is accepted and closed at once.
//
// Broadcasts: encode an event once with Server::frame() and hand the same
// Frame to send() or broadcast(); every connection queues a reference to
// those bytes, never a copy:
//
//   const auto f = tapete::sio::Server::frame("DatosJugadores", roster);
//   server.broadcast(seatsOfTheTable, f);   // std::span<const ConnId>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>

#include "platform/socketio/Packet.h"

namespace tapete::sio {

namespace detail {
class ServerCore;
}
class TlsContext;  // platform/socketio/ServerTls.h

using ConnId = std::uint64_t;

struct ServerOptions {
  std::string bind = "127.0.0.1";
  std::uint16_t port = 0;  // 0: a free port, see Server::port()
  std::chrono::milliseconds pingInterval{25000};
  std::chrono::milliseconds pingTimeout{20000};
  std::size_t maxPayload = 1000000;                 // largest message accepted, bytes
  std::size_t maxQueuedBytes = 4000000;             // unsent bytes per connection before it is cut
  std::chrono::milliseconds connectTimeout{45000};  // to send the Socket.IO CONNECT
  // wss://: every connection speaks TLS with this certificate first; null: plain ws://.
  std::shared_ptr<TlsContext> tls;
  std::chrono::milliseconds quietJoinTimeout{10000};  // the same, while nothing whole has come
  JsonLimits jsonLimits{64, 1024};                  // of a joined client's payloads
  std::size_t maxPerAddress = 0;                    // connections from one address; 0: any number
  std::size_t maxHeldBytes = 0;                     // held by all connections together; 0: no bound
};

// Largest message a connection that has not joined may send: a CONNECT.
inline constexpr std::size_t kMaxUnjoinedMessage = 1024;
// Descriptors kept for the store, the log and refusing a newcomer.
inline constexpr std::size_t kReservedDescriptors = 64;

// What went through the socket side since it started.
struct ServerCounters {
  std::uint64_t messagesIn = 0;   // Engine.IO packets received
  std::uint64_t messagesOut = 0;  // Engine.IO packets queued by send/emit/broadcast
  std::uint64_t bytesIn = 0;      // read from the sockets (TLS records as they came)
  std::uint64_t bytesOut = 0;     // written to the sockets
};

class Server {
 public:
  using ConnectHandler = std::function<void(ConnId)>;
  using EventHandler = std::function<void(ConnId, const Event&)>;
  using DisconnectHandler = std::function<void(ConnId, const std::string& reason)>;
  using TurnHandler = std::function<void(std::chrono::nanoseconds)>;
  // One encoded event frame, shared by every connection it is queued on.
  using Frame = std::shared_ptr<const std::string>;

  Server(boost::asio::io_context& ioc, ServerOptions options = {});
  ~Server();  // stop()
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens. False (and a log line) when the address cannot be used.
  bool start();
  // A new certificate for the connections made from now on (a reload); those open keep
  // theirs. Only for a server started with TLS: it never turns ws:// into wss://.
  void setTls(std::shared_ptr<TlsContext> tls);
  bool tls() const;
  // The port listened on (after start()).
  std::uint16_t port() const;

  // A client joined the default namespace.
  void onConnect(ConnectHandler h);
  // An event of a joined client, in the order it sent them.
  void onEvent(EventHandler h);
  // A joined client is gone (once per onConnect; never inside emit/close).
  void onDisconnect(DisconnectHandler h);
  // After each turn over the ready connections (their reads, the handlers they ran, the
  // writes): how long it took.
  void onTurn(TurnHandler h);
  const ServerCounters& counters() const;

  // The frame of an event: 42["name"] or 42["name",payload].
  static Frame frame(std::string_view name);
  static Frame frame(std::string_view name, const Json& payload);

  // False when the connection is not (or no longer) joined, or was cut just
  // now for a full send queue.
  bool emit(ConnId id, std::string_view name);
  bool emit(ConnId id, std::string_view name, const Json& payload);
  bool send(ConnId id, const Frame& f);
  // The same frame to every joined connection of `ids`; how many queued it.
  std::size_t broadcast(std::span<const ConnId> ids, const Frame& f);
  // Disconnects the namespace ("41") and closes the WebSocket.
  void close(ConnId id);
  // Stops accepting and closes every connection; no callback runs after it.
  void stop();

  std::size_t connectedCount() const;
  // Bytes held in unfinished frames and unsent queues by every connection.
  std::size_t heldBytes() const;
  // Bytes queued for the connection and not yet written (0 if unknown): a sender that
  // can skip a state (the lobby) waits while a peer reads slowly.
  std::size_t queuedBytes(ConnId id) const;
  // The Socket.IO sid given to a joined connection ("" if unknown).
  std::string sid(ConnId id) const;
  // The peer's IP address as text ("" if unknown).
  std::string remoteAddress(ConnId id) const;

 private:
  std::shared_ptr<detail::ServerCore> core_;
};

}  // namespace tapete::sio
