// The client against our server side, and against scripted stub servers.
#include <gtest/gtest.h>

#include <atomic>

#include "LoopbackSupport.h"
#include "platform/Log.h"
#include "platform/socketio/Client.h"

using namespace looptest;
using tapete::platform::LogCapture;
using tapete::sio::Client;
using tapete::sio::ClientOptions;
using tapete::sio::ClientState;
using tapete::sio::ServerOptions;

namespace {

// One scripted WebSocket server connection, run synchronously on its thread.
class StubServer {
 public:
  using Ws = websocket::stream<tcp::socket>;
  // Port 0 lets the system choose a free one. The acceptor is already listening when the thread
  // starts, so a client may connect as soon as the constructor returns.
  explicit StubServer(std::function<void(Ws&)> script)
      : acceptor_(ioc_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
    // Stored before the thread starts and left unchanged afterwards, so url() needs no lock.
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this, script] {
      // Every operation here blocks, so the io_context is needed only to construct the sockets and
      // is not run.
      tcp::socket sock(ioc_);
      beast::error_code ec;
      acceptor_.accept(sock, ec);
      // The destructor's own connection also completes the accept; `stopping_` tells it from a
      // real client.
      if (ec || stopping_) return;
      Ws ws(std::move(sock));
      ws.accept(ec);
      if (ec) return;
      ws.text(true);
      // The blocking reads and writes throw when the connection ends, which is how a script
      // normally finishes. An exception leaving the thread function would terminate the whole test
      // program.
      try {
        script(ws);
      } catch (const std::exception&) {
        // the client went away mid-script
      }
    });
  }
  ~StubServer() {
    // Unblock an accept that never got its client.
    stopping_ = true;
    beast::error_code ec;
    tcp::socket poke(ioc_);
    // The outcome is ignored: if the script already has its client, this connection is simply not
    // accepted by anyone.
    poke.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_), ec);
    poke.close(ec);
    // Waits for the script, which may still be in readToEnd() until the client goes away. Tests
    // therefore declare the stub before the client, so that the client is destroyed first.
    thread_.join();
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }

  static void sendOpen(Ws& ws, int interval, int timeout) {
    ws.write(net::buffer(std::string(R"(0{"sid":"eio","upgrades":[],"pingInterval":)") +
                         std::to_string(interval) + R"(,"pingTimeout":)" + std::to_string(timeout) +
                         R"(,"maxPayload":1000000})"));
  }
  // Blocks for one whole message and throws once the connection is closed or lost.
  static std::string read(Ws& ws) {
    beast::flat_buffer b;
    ws.read(b);
    return beast::buffers_to_string(b.data());
  }
  // Reads until the client closes or drops the connection.
  static void readToEnd(Ws& ws) {
    // The way out is normally the exception from read(), caught in the thread function, so script
    // lines after this call would not run. The count merely bounds a client that keeps sending.
    for (int i = 0; i < 10000; ++i) read(ws);
  }

 private:
  net::io_context ioc_;
  tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  // Written by the destroying thread and read by the stub's thread, hence atomic.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

struct Received {
  std::vector<std::pair<std::string, Json>> events;
};

}  // namespace

TEST(SocketIoClient, ConnectsWithTheServersIdAndTalksInOrder) {
  ServerThread srv(quiet());
  Client client;
  std::atomic<int> opens{0};
  std::atomic<bool> openOnOtherThread{false};
  const auto uiThread = std::this_thread::get_id();
  // Bound before connect(), so the opening cannot be missed. The callback runs on another thread,
  // which is why the values it changes are atomic.
  client.onOpen([&] {
    openOnOtherThread = std::this_thread::get_id() != uiThread;
    // The id must already be set when the open report runs; the check of PlayerData's payload
    // below depends on it.
    client.emit("PlayerData", Json{{"id", client.id()}});
    ++opens;
  });
  // Emitted before the connection opens: they wait and follow the open's own emit.
  client.emit("ShowMesas");
  client.emit("n", Json(0));
  ASSERT_TRUE(client.connect(srv.url()));
  ASSERT_TRUE(waitUntil([&] { return client.connected(); }));
  for (int i = 1; i < 50; ++i) client.emit("n", Json(i));

  Received got;
  // The echo's payload is a pair: the original name, then the original payload. Binding this late
  // loses nothing, because poll() has not run yet and received events wait for it. Handlers run
  // inside poll() on this thread, so `got` needs no lock.
  client.on("echo", [&](const Json& p) { got.events.emplace_back(p[0].get<std::string>(), p[1]); });
  ASSERT_TRUE(waitUntil([&] {
    client.poll();
    // PlayerData, ShowMesas and the numbers 0 to 49 make 52.
    return got.events.size() == 52;
  }));
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(openOnOtherThread);
  EXPECT_EQ(client.state(), ClientState::Open);

  // The connection identifier is the server's Socket.IO sid.
  ASSERT_EQ(srv.connects().size(), 1u);
  const ConnId id = srv.connects()[0];
  EXPECT_FALSE(client.id().empty());
  EXPECT_EQ(client.id(), srv.call([&] { return srv.server().sid(id); }));

  // Order on the server and back on the client: PlayerData, ShowMesas, 0..49.
  const auto events = srv.events();
  ASSERT_EQ(events.size(), 52u);
  EXPECT_EQ(events[0].second.name, "PlayerData");
  EXPECT_EQ(events[0].second.payload["id"], client.id());
  EXPECT_EQ(events[1].second.name, "ShowMesas");
  EXPECT_FALSE(events[1].second.hasPayload);
  EXPECT_EQ(got.events[0].first, "PlayerData");
  EXPECT_EQ(got.events[1].first, "ShowMesas");
  EXPECT_TRUE(got.events[1].second.is_null());
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(events[2 + i].second.payload, Json(i));
    EXPECT_EQ(got.events[2 + i].second, Json(i));
  }
}

TEST(SocketIoClient, HandlersRunOnPollInBindOrder) {
  ServerThread srv(quiet(), /*echo=*/false);
  Client client;
  ASSERT_TRUE(client.connect(srv.url()));
  // Both sides are awaited: the client may be open before the test server has recorded the
  // connection that the next line reads.
  ASSERT_TRUE(waitUntil([&] { return client.connected() && srv.connects().size() == 1; }));
  const ConnId id = srv.connects()[0];
  // Five events, with n = 1, 2 and 3 around one that has no handler. Since order is kept, seeing
  // "end" means that the four before it have been dealt with.
  auto burst = [&] {
    srv.call([&] {
      srv.server().emit(id, "own DatosJugadores", Json{{"n", 1}});
      srv.server().emit(id, "DatosJugadores", Json{{"n", 2}});
      srv.server().emit(id, "nobody listens");
      srv.server().emit(id, "own DatosJugadores", Json{{"n", 3}});
      return srv.server().emit(id, "end");
    });
  };

  std::vector<std::string> calls;
  // Declared ahead of the first handler, which captures it by reference. It gets its value before
  // any poll() can run that handler.
  Client::HandlerId second = 0;
  client.on("own DatosJugadores", [&](const Json& p) {
    calls.push_back("first " + p["n"].dump());
    if (p["n"] == 3) client.off(second);  // unbinding a later handler stops it at once
  });
  second = client.on("own DatosJugadores", [&](const Json& p) { calls.push_back("second " + p["n"].dump()); });
  client.on("DatosJugadores", [&](const Json& p) { calls.push_back("plain " + p["n"].dump()); });
  bool ended = false;
  client.on("end", [&](const Json& p) {
    EXPECT_TRUE(p.is_null());
    ended = true;
  });
  burst();
  ASSERT_TRUE(waitUntil([&] {
    client.poll();
    return ended;
  }));
  // For n = 3 the first handler unbinds the second during the same dispatch, so "second 3" is
  // missing from the list.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "plain 2", "first 3"}));

  // Unbound by name: dropped, not kept for later.
  client.off("own DatosJugadores");
  calls.clear();
  ended = false;
  burst();
  ASSERT_TRUE(waitUntil([&] {
    client.poll();
    return ended;
  }));
  // Unbinding by name removes every handler of that name, but "DatosJugadores" is a different name
  // and keeps its own.
  EXPECT_EQ(calls, (std::vector<std::string>{"plain 2"}));

  // drain() hands over everything, handlers or not.
  std::vector<std::string> names;
  burst();
  ASSERT_TRUE(waitUntil([&] {
    // One drain may catch just part of the burst, so names add up over several passes until all
    // five are there.
    client.drain([&](const tapete::sio::Event& e) { names.push_back(e.name); });
    return names.size() == 5;
  }));
  EXPECT_EQ(names, (std::vector<std::string>{"own DatosJugadores", "DatosJugadores", "nobody listens",
                                             "own DatosJugadores", "end"}));
}

TEST(SocketIoClient, ServerCloseIsReportedOnceAsClose) {
  ServerThread srv(quiet());
  Client client;
  std::atomic<int> closes{0};
  client.onClose([&] {
    ++closes;
    client.close();  // allowed from the report: no join, no deadlock
  });
  ASSERT_TRUE(client.connect(srv.url()));
  ASSERT_TRUE(waitUntil([&] { return srv.connects().size() == 1; }));
  srv.call([&] {
    srv.server().close(srv.connects()[0]);
    return 0;
  });
  ASSERT_TRUE(waitUntil([&] { return closes.load() == 1; }));
  EXPECT_EQ(client.state(), ClientState::Closed);
  EXPECT_EQ(client.id(), "");
  // Emits after the loss go nowhere; no second report.
  client.emit("late");
  // Gives a second report or the late emit time to show up before the two checks below.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(srv.events().empty());
}

TEST(SocketIoClient, FailedAttemptIsReportedAndRetriedUntilTheServerAppears) {
  const std::uint16_t port = freePort();
  const std::string url = "ws://127.0.0.1:" + std::to_string(port);
  {
    // No retries: one report, state Failed; connect() may be called again.
    LogCapture log;
    Client client;
    std::atomic<int> fails{0};
    client.onConnectFailed([&](const std::string&) { ++fails; });
    client.onOpen([] { ADD_FAILURE() << "opened"; });
    ASSERT_TRUE(client.connect(url));
    ASSERT_TRUE(waitUntil([&] { return client.state() == ClientState::Failed; }));
    // Read without further waiting, so the failure has to be reported before the state becomes
    // Failed.
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(log.contains("socket.io: connect to " + url + " failed"));
    ASSERT_TRUE(client.connect(url));
    ASSERT_TRUE(waitUntil([&] { return fails.load() == 2; }));
  }
  {
    // With retries: stays Connecting and opens once a server listens there.
    ClientOptions o;
    // Short delays keep the wait for three failures brief.
    o.retryFirst = 20ms;
    o.retryMax = 80ms;
    Client client(o);
    std::atomic<int> fails{0}, opens{0};
    client.onConnectFailed([&](const std::string&) { ++fails; });
    client.onOpen([&] { ++opens; });
    client.emit("PlayerData", Json{{"id", ""}});  // waits through the failures
    ASSERT_TRUE(client.connect(url));
    ASSERT_TRUE(waitUntil([&] { return fails.load() >= 3; }));
    // Failed attempts must not surface as Failed while retries are on, or a caller would take the
    // connection as given up.
    EXPECT_EQ(client.state(), ClientState::Connecting);
    ServerOptions so = quiet();
    so.port = port;
    ServerThread srv(so);
    // The port was free earlier but not reserved, so binding it could still fail; stopping here
    // gives a clearer error than a timeout further down.
    ASSERT_TRUE(srv.started());
    ASSERT_TRUE(waitUntil([&] { return opens.load() == 1; }));
    EXPECT_EQ(client.state(), ClientState::Open);
    // Exactly one event: the queued emit outlives the failed attempts and is not sent once per
    // attempt.
    ASSERT_TRUE(waitUntil([&] { return srv.events().size() == 1; }));
    EXPECT_EQ(srv.events()[0].second.name, "PlayerData");
  }
}

TEST(SocketIoClient, PingTimeoutWhenTheServerGoesSilent) {
  // The stub pings five times, then stops talking but keeps the socket open.
  std::atomic<int> pongs{0};
  StubServer stub([&](StubServer::Ws& ws) {
    // By the Engine.IO rules a client may count the link as dead after interval plus timeout
    // without a ping, here 150 + 150 = 300 ms. The stub pings about every 50 ms, well inside that.
    StubServer::sendOpen(ws, 150, 150);
    EXPECT_EQ(StubServer::read(ws), "40");
    ws.write(net::buffer(std::string(R"(40{"sid":"stub-sid"})")));
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(50ms);
      ws.write(net::buffer(std::string("2")));
      // The client's "tick" events can arrive ahead of the pong, so other messages are skipped, up
      // to 1000 of them.
      for (int k = 0; k < 1000 && StubServer::read(ws) != "3"; ++k) {
      }
      ++pongs;
    }
    // Keeps taking in the client's messages without answering: the socket stays healthy and only
    // the missing pings can end the connection.
    StubServer::readToEnd(ws);
  });
  Client client;
  std::atomic<int> closes{0};
  client.onClose([&] { ++closes; });
  ASSERT_TRUE(client.connect(stub.url()));
  ASSERT_TRUE(waitUntil([&] { return client.connected(); }));
  EXPECT_EQ(client.id(), "stub-sid");
  // Our own sends must not keep a dead link alive.
  const auto silentFrom = std::chrono::steady_clock::now();
  // The 3 s limit is ten times the 300 ms of silence allowed, and it ends the loop if no close is
  // ever reported.
  while (closes == 0 && std::chrono::steady_clock::now() - silentFrom < 3s) {
    client.emit("tick");
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(pongs, 5);  // alive while pinged: no timeout during the five pings
  EXPECT_EQ(client.state(), ClientState::Closed);
}

TEST(SocketIoClient, RefusedOrIncompleteHandshakesFail) {
  struct Case {
    const char* what;
    std::string open;    // first frame
    std::string answer;  // to "40"; empty: none
    const char* why;
  } cases[] = {
      {"refused", R"(0{"sid":"e","pingInterval":5000,"pingTimeout":5000})", R"(44{"message":"nope"})", "CONNECT refused: nope"},
      {"answer without sid", R"(0{"sid":"e","pingInterval":5000,"pingTimeout":5000})", R"(40{})", "CONNECT answer without sid"},
      {"bad open packet", R"(0{"pingInterval":5000})", "", "open packet without sid"},
      {"event before open", R"(42["x"])", "", "message before the open packet"},
  };
  for (const auto& c : cases) {
    StubServer stub([&](StubServer::Ws& ws) {
      ws.write(net::buffer(c.open));
      // With no answer to give, the first frame alone must make the client fail, so the stub does
      // not wait for a "40".
      if (!c.answer.empty()) {
        EXPECT_EQ(StubServer::read(ws), "40");
        ws.write(net::buffer(c.answer));
      }
      // Holds the connection open, so the failure must come from what was sent and not from a
      // disconnect.
      StubServer::readToEnd(ws);
    });
    Client client;
    // The reason is written on the client's thread and read on this one.
    std::mutex mu;
    std::string why;
    client.onConnectFailed([&](const std::string& w) {
      std::lock_guard l(mu);
      why = w;
    });
    client.onOpen([&] { ADD_FAILURE() << c.what << ": opened"; });
    ASSERT_TRUE(client.connect(stub.url()));
    ASSERT_TRUE(waitUntil([&] { return client.state() == ClientState::Failed; })) << c.what;
    std::lock_guard l(mu);
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

TEST(SocketIoClient, ConnectTimeoutAndQuickShutdownWhileConnecting) {
  // A listener that never accepts: TCP connects, the upgrade never answers.
  net::io_context ioc;
  // The system completes TCP connections for a listening socket even if accept() is not called, so
  // the client gets past connecting and waits for an HTTP answer that does not come.
  tcp::acceptor mute(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  const std::string url = "ws://127.0.0.1:" + std::to_string(mute.local_endpoint().port());
  {
    ClientOptions o;
    // The limit has to cover the WebSocket upgrade as well as the TCP connect, since the latter
    // succeeds here.
    o.connectTimeout = 100ms;
    Client client(o);
    std::mutex mu;
    std::string why;
    client.onConnectFailed([&](const std::string& w) {
      std::lock_guard l(mu);
      why = w;
    });
    ASSERT_TRUE(client.connect(url));
    ASSERT_TRUE(waitUntil([&] { return client.state() == ClientState::Failed; }));
    std::lock_guard l(mu);
    EXPECT_NE(why.find("timed out"), std::string::npos) << why;
  }
  const auto start = std::chrono::steady_clock::now();
  {
    Client client;  // default 10 s connect timeout
    ASSERT_TRUE(client.connect(url));
    std::this_thread::sleep_for(30ms);
    client.close();
    // A second close() must be harmless.
    client.close();
    EXPECT_EQ(client.state(), ClientState::Closed);
  }
  // Far below the 10 s connect timeout, so close() has to interrupt the pending upgrade instead of
  // waiting it out. The client's destructor falls within the measured time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(SocketIoClient, QuickShutdownWhileOpenAndNoReportForOwnClose) {
  ServerThread srv(quiet());
  const auto start = std::chrono::steady_clock::now();
  {
    Client client;
    std::atomic<int> closes{0};
    client.onClose([&] { ++closes; });
    ASSERT_TRUE(client.connect(srv.url()));
    ASSERT_TRUE(waitUntil([&] { return client.connected(); }));
    client.emit("bye");
    client.close();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(closes, 0);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  // Waiting for the disconnect first makes the event list final, so the count below can neither
  // miss a late event nor run too early.
  ASSERT_TRUE(waitUntil([&] { return srv.disconnects().size() == 1; }));
  // The emit made before close() went out first.
  ASSERT_EQ(srv.events().size(), 1u);
  EXPECT_EQ(srv.events()[0].second.name, "bye");
  // Destroying a client that never connected is immediate too.
  { Client idle; }
}

TEST(SocketIoClient, BadAddressesAreRefusedWithALogLine) {
  LogCapture log;
  Client client;
  EXPECT_FALSE(client.connect("http://127.0.0.1:3000"));
  EXPECT_FALSE(client.connect("ws://127.0.0.1:notaport"));
  // A refused address starts no attempt, so the state stays Idle instead of turning Failed.
  EXPECT_EQ(client.state(), ClientState::Idle);
  EXPECT_TRUE(log.contains("bad server address"));
}

// The reference peers stop at 1,000,000 bytes a message; so do we.
TEST(SocketIoClient, LargestMessageIsOneMillionBytes) {
  ServerThread srv(quiet(), /*echo=*/false);
  Client client;
  std::atomic<int> closes{0};
  client.onClose([&] { ++closes; });
  ASSERT_TRUE(client.connect(srv.url()));
  ASSERT_TRUE(waitUntil([&] { return client.connected() && srv.connects().size() == 1; }));
  const ConnId id = srv.connects()[0];
  // Builds a frame of exactly `size` bytes: the head takes 10 and the closing quote and bracket 2,
  // leaving size - 12 letters. For 1000000 that is 999988, the length checked below.
  auto frameOf = [](std::size_t size) {
    const std::string head = R"(42["big",")";
    return std::make_shared<const std::string>(head + std::string(size - head.size() - 2, 'x') + "\"]");
  };
  ASSERT_EQ(frameOf(1000000)->size(), 1000000u);
  std::size_t got = 0;
  client.on("big", [&](const Json& p) { got = p.get_ref<const std::string&>().size(); });
  ASSERT_TRUE(srv.call([&] { return srv.server().send(id, frameOf(1000000)); }));
  ASSERT_TRUE(waitUntil([&] {
    client.poll();
    return got > 0;
  }));
  EXPECT_EQ(got, 1000000u - 12);

  LogCapture log;
  // The sending side accepts the larger frame; it is the client that refuses it. The text inside
  // is still under a million bytes, so the limit counts the whole message with its digits and
  // brackets.
  ASSERT_TRUE(srv.call([&] { return srv.server().send(id, frameOf(1000001)); }));
  // One byte too many costs the whole connection, not just that message.
  ASSERT_TRUE(waitUntil([&] { return closes.load() == 1; }));
  EXPECT_TRUE(log.contains("connection lost"));
  EXPECT_EQ(client.state(), ClientState::Closed);
}
