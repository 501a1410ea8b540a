#pragma once
// Socket.IO client (Engine.IO 4 over WebSocket, default namespace).
//
// Threads:
//  - The client runs its network I/O on a thread of its own.
//  - Server events are queued in the order received and handed to the UI
//    thread by poll() (or drain()), which the UI calls at the start of each
//    frame. Handlers bound with on() run there, inside poll().
//  - THE REPORTS "open", "close" AND "connect failed" RUN ON THE I/O THREAD.
//    Their handlers may only emit(), set atomics/flags, call off()/on(),
//    read id() or call close(). They must not touch the scene, must not
//    block, and must never destroy the Client.
//  - emit(), close(), on(), off(), id(), state() may be called from any thread.
//    poll() and drain() belong to the UI thread.
//
// Lifecycle: Idle -> connect() -> Connecting -> Open (after the Socket.IO
// CONNECT answer; id() is the sid of that answer) -> Closed (lost, or close()).
// A failed attempt ends in Failed, or, with retries on, stays Connecting and
// tries again with a growing delay until it opens once. A connection that was
// open and is lost is not reopened by the client.
//
// Emits made before the connection opens wait and go out, in order, right
// after the "open" report's own emits. Emits after Closed are dropped.
//
// A packet from the server that cannot be read (not JSON, nested past
// kMaxJsonDepth, a bad open packet: ping values outside kMinPingMs..kMaxPingMs)
// drops the connection with a log line, as the reference client does.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/socketio/Packet.h"

namespace tapete::sio {

namespace detail {
class ClientCore;
struct ClientRuntime;
}  // namespace detail

struct ClientOptions {
  // From the TCP connect up to the Socket.IO CONNECT answer.
  std::chrono::milliseconds connectTimeout{10000};
  // Largest message accepted from the server (a larger one drops the link);
  // the reference peers stop at the same size.
  std::size_t maxMessage = 1000000;
  // Retry a failed attempt after retryFirst, doubling up to retryMax, until the
  // first open. Zero: no retry (the attempt ends in Failed).
  std::chrono::milliseconds retryFirst{0};
  std::chrono::milliseconds retryMax{30000};
  // Emits kept while not yet open; beyond that the oldest is dropped.
  std::size_t maxPending = 1000;
  // wss://: the CAs (PEM) the server's chain must lead to; empty: the system's store.
  // A chain or a name that does not check out fails the attempt, never falls back to ws://.
  std::string caFile;
};

enum class ClientState : int { Idle, Connecting, Open, Failed, Closed };
const char* toString(ClientState s);

class Client {
 public:
  using Handler = std::function<void(const Json& payload)>;  // null payload: name only
  using HandlerId = std::uint64_t;
  using Report = std::function<void()>;
  using FailReport = std::function<void(const std::string& why)>;
  using Trace = std::function<void(bool sent, const std::string& name, const Json& payload)>;

  explicit Client(ClientOptions options = {});
  // Closes (without a "close" report) and joins the I/O thread.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Starts connecting to "ws://host:port" or "wss://host:port". False (and a
  // log line) for a bad address, an unreadable CA file, or when already
  // connecting/open; the result comes as a report.
  bool connect(std::string_view url);
  // Idempotent. Ends the connection or the pending attempts; raises no report.
  void close();

  ClientState state() const;
  bool connected() const { return state() == ClientState::Open; }
  // The connection identifier of the Socket.IO handshake; "" until open.
  std::string id() const;

  void emit(std::string_view name);
  void emit(std::string_view name, const Json& payload);

  // ---- I/O-thread reports (see the top of this file) ----
  void onOpen(Report r);           // after the CONNECT answer
  void onClose(Report r);          // an open connection was lost
  void onConnectFailed(FailReport r);  // an attempt failed before opening

  // ---- Server events, UI thread ----
  // Handlers of the same name run in the order they were bound.
  HandlerId on(std::string name, Handler h);
  void off(std::string_view name);  // every handler of that name
  void off(HandlerId id);
  // Runs the handlers of every event queued so far, in order; events without
  // a handler are dropped. Returns the number of events taken.
  std::size_t poll();
  // Hands every queued event to `f` instead (no handler lookup).
  std::size_t drain(const std::function<void(const Event&)>& f);

  // Sees every event sent (on the emitting thread) and received (in poll/drain).
  void setTrace(Trace t);

 private:
  std::unique_ptr<detail::ClientRuntime> rt_;
  std::shared_ptr<detail::ClientCore> core_;
};

}  // namespace tapete::sio
