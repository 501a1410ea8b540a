// Our client against the npm socket.io server, and the npm socket.io-client
// against our server side, over loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

#include "LoopbackSupport.h"
#include "NodeProcess.h"
#include "platform/Log.h"
#include "platform/socketio/Client.h"

using namespace looptest;
using tapete::platform::LogCapture;
using tapete::sio::Client;
using tapete::sio::ClientState;
using tapete::sio::ServerOptions;

namespace {

class Interop : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st{};
    ASSERT_EQ(stat((std::string(TAPETE_INTEROP_DIR) + "/node_modules/socket.io").c_str(), &st), 0)
        << "npm peers missing: run `npm ci` in tests/interop (./test does)";
    ASSERT_EQ(stat(TAPETE_NODE, &st), 0) << "node not found";
  }
};

// Starts the npm server and returns its address.
std::optional<std::string> startNpmServer(NodeProcess& node) {
  auto port = node.waitFor("PORT ");
  if (!port) return std::nullopt;
  return "ws://127.0.0.1:" + *port;
}

}  // namespace

TEST_F(Interop, OurClientTalksToTheNpmServer) {
  NodeProcess node("npm_server.js", {});
  auto url = startNpmServer(node);
  ASSERT_TRUE(url) << node.output();

  Client client;
  ASSERT_TRUE(client.connect(*url));
  ASSERT_TRUE(waitUntil([&] { return client.connected(); })) << node.output();
  auto sid = node.waitFor("CONNECTED ");
  ASSERT_TRUE(sid);
  EXPECT_EQ(client.id(), *sid);  // the connection identifier is the socket's id

  std::vector<std::string> got;
  auto record = [&](const std::string& name) {
    return [&, name](const Json& p) { got.push_back(name + " " + tapete::sio::dumpJson(p)); };
  };
  client.on("welcome", record("welcome"));
  client.on("echo", record("echo"));
  client.on("seq", record("seq"));
  client.on("own DatosJugadores", record("own DatosJugadores"));
  client.on("FinApuesta", record("FinApuesta"));

  std::vector<std::string> expected{"welcome {\"id\":\"" + *sid + "\"}"};
  for (int i = 0; i < 30; ++i) {
    client.emit("n", Json(i));
    expected.push_back("echo [\"n\"," + std::to_string(i) + "]");
  }
  client.emit("ShowMesas");
  expected.push_back("echo [\"ShowMesas\"]");
  Json apuesta = Json::object();
  apuesta["id"] = "M-7";
  apuesta["jugador"] = 1;
  apuesta["apuesta"] = 2;
  client.emit("Apuesta", apuesta);
  expected.push_back(R"(echo ["Apuesta",{"id":"M-7","jugador":1,"apuesta":2}])");
  client.emit("burst", Json(25));
  for (int i = 0; i < 25; ++i) expected.push_back("seq " + std::to_string(i));
  expected.push_back(R"(own DatosJugadores {"jugadores":{"0":1,"1":2,"2":3,"3":4}})");
  expected.push_back("FinApuesta null");

  ASSERT_TRUE(waitUntil([&] {
    client.poll();
    return got.size() >= expected.size();
  })) << got.size() << "\n" << node.output();
  EXPECT_EQ(got, expected);
  // And the server saw ours in order.
  EXPECT_NE(node.output().find(R"(EVENT ["ShowMesas"])"), std::string::npos);
}

TEST_F(Interop, LoneSurrogateFromTheNpmServerIsReplaced) {
  NodeProcess node("npm_server.js", {});
  auto url = startNpmServer(node);
  ASSERT_TRUE(url) << node.output();
  Client client;
  ASSERT_TRUE(client.connect(*url));
  ASSERT_TRUE(waitUntil([&] { return client.connected(); })) << node.output();
  std::string mensaje;
  client.on("MensajeChat", [&](const Json& p) { mensaje = p["mensaje"].get<std::string>(); });
  client.emit("lone");
  ASSERT_TRUE(waitUntil([&] {
    client.poll();
    return !mensaje.empty();
  })) << node.output();
  EXPECT_EQ(mensaje, "a\xEF\xBF\xBD" "b");
  EXPECT_TRUE(client.connected());
}

TEST_F(Interop, ServerInitiatedCloseIsReportedAsClose) {
  NodeProcess node("npm_server.js", {});
  auto url = startNpmServer(node);
  ASSERT_TRUE(url);
  Client client;
  std::atomic<int> closes{0};
  client.onClose([&] { ++closes; });
  ASSERT_TRUE(client.connect(*url));
  ASSERT_TRUE(waitUntil([&] { return client.connected(); }));
  client.emit("pleaseClose");
  ASSERT_TRUE(waitUntil([&] { return closes.load() == 1; })) << node.output();
  EXPECT_EQ(client.state(), ClientState::Closed);
  EXPECT_TRUE(node.waitFor("DISCONNECT server namespace disconnect"));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(closes, 1);
}

TEST_F(Interop, OurPongsKeepUsAliveAndASilentServerTimesOut) {
  // pingInterval 250 ms, pingTimeout 250 ms: the npm server drops us within
  // 250 ms of a missed pong; we give it up 500 ms after its last ping. Short,
  // yet loose enough for a loaded two-core machine.
  NodeProcess node("npm_server.js", {"250", "250"});
  auto url = startNpmServer(node);
  ASSERT_TRUE(url);
  Client client;
  std::atomic<int> closes{0};
  client.onClose([&] { ++closes; });
  ASSERT_TRUE(client.connect(*url));
  ASSERT_TRUE(waitUntil([&] { return client.connected(); }));
  std::this_thread::sleep_for(1200ms);  // several ping rounds
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(client.connected());
  EXPECT_EQ(node.output().find("DISCONNECT"), std::string::npos) << node.output();

  // The server stops answering (frozen with its socket still open).
  node.signal(SIGSTOP);
  const auto frozen = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitUntil([&] { return closes.load() == 1; }, 3000ms));
  const auto took = std::chrono::steady_clock::now() - frozen;
  EXPECT_LT(took, 1500ms);
  EXPECT_EQ(client.state(), ClientState::Closed);
  node.signal(SIGCONT);
}

// ---- the npm client against our server side ----

namespace {

// Our server answering like a game server would: "hola" with the sid on
// connect, and every event echoed back as "echo" [name, payload].
struct OurServer {
  explicit OurServer(ServerOptions o) : srv(o, /*echo=*/true) {
    srv.call([this] {
      srv.server().onConnect([this](ConnId id) {
        {
          std::lock_guard l(mu);
          connects.push_back(id);
        }
        srv.server().emit(id, "hola", Json{{"sid", srv.server().sid(id)}});
      });
      return 0;
    });
  }
  std::string url() const { return srv.url(); }
  std::vector<ConnId> connected() {
    std::lock_guard l(mu);
    return connects;
  }
  ServerThread srv;
  std::mutex mu;
  std::vector<ConnId> connects;
};

ServerOptions options(int pingMs, std::size_t maxPayload = 1000000) {
  ServerOptions o;
  o.pingInterval = std::chrono::milliseconds(pingMs);
  o.pingTimeout = std::chrono::milliseconds(pingMs);
  o.maxPayload = maxPayload;
  return o;
}

}  // namespace

TEST_F(Interop, NpmClientTalksToOurServer) {
  OurServer ours(options(10000));
  NodeProcess node("npm_client.js", {ours.url(), "talk"});
  EXPECT_EQ(node.wait(), 0) << node.output();
  EXPECT_NE(node.output().find("OK talk"), std::string::npos) << node.output();
  // Our side saw the events in the order sent.
  const auto events = ours.srv.events();
  ASSERT_EQ(events.size(), 22u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(events[i].second.payload, Json(i));
  EXPECT_EQ(events[20].second.name, "ShowMesas");
  EXPECT_FALSE(events[20].second.hasPayload);
  EXPECT_EQ(events[21].second.name, "own DatosJugadores");
  EXPECT_EQ(events[21].second.payload["jugadores"]["0"]["name"], "Ana");
}

TEST_F(Interop, OurPingsKeepTheNpmClientConnected) {
  // The npm client gives up a server that sends no ping within
  // pingInterval + pingTimeout (500 ms here); it must stay for 2 s.
  OurServer ours(options(250));
  NodeProcess node("npm_client.js", {ours.url(), "alive"});
  EXPECT_EQ(node.wait(), 0) << node.output();
  EXPECT_NE(node.output().find("OK alive"), std::string::npos) << node.output();
  // No ping timeout on our side either: its pongs came back.
  for (const auto& [id, why] : ours.srv.disconnects()) EXPECT_NE(why, "ping timeout");
}

TEST_F(Interop, NpmClientsLoneSurrogateIsReplacedByOurServer) {
  OurServer ours(options(10000));
  NodeProcess node("npm_client.js", {ours.url(), "lone"});
  EXPECT_EQ(node.wait(), 0) << node.output();
  EXPECT_NE(node.output().find("OK lone surrogate replaced"), std::string::npos) << node.output();
  const auto events = ours.srv.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second.payload["mensaje"], "a\xEF\xBF\xBD" "b");
}

TEST_F(Interop, OversizedMessageClosesOnlyThatNpmSocket) {
  LogCapture log;
  OurServer ours(options(10000, 1000));
  NodeProcess node("npm_client.js", {ours.url(), "oversized"});
  EXPECT_EQ(node.wait(), 0) << node.output();
  const std::string out = node.output();
  EXPECT_NE(out.find("OK oversized"), std::string::npos) << out;
  // The npm client sees the WebSocket close code we sent.
  EXPECT_NE(out.find("BIG transport close 1009"), std::string::npos) << out;
  EXPECT_TRUE(log.contains("message over 1000 bytes, closed with code 1009"));
  ASSERT_TRUE(waitUntil([&] { return !ours.srv.disconnects().empty(); }));
  EXPECT_EQ(ours.srv.disconnects()[0].second, "message too big");
}
