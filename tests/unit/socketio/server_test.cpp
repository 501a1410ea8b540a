// The server side, driven by a bare WebSocket peer over loopback.
#include <gtest/gtest.h>

#include "LoopbackSupport.h"
#include "platform/Log.h"
#include "platform/socketio/Packet.h"

using namespace looptest;
using tapete::platform::LogCapture;
using tapete::sio::ServerOptions;

// The three values differ from one another, so swapped fields in the open packet would show. The
// answer to CONNECT is checked next, then the server's own view of the connection.
TEST(SocketIoServer, HandshakeOpenPacketAndConnectAnswer) {
  ServerOptions o = quiet();
  o.pingInterval = 4321ms;
  o.pingTimeout = 1234ms;
  o.maxPayload = 5555;
  ServerThread srv(o);
  ASSERT_TRUE(srv.started());
  RawPeer peer;
  auto answer = peer.join(srv.port());
  ASSERT_TRUE(answer);

  // Drops the leading 0, the Engine.IO packet type, and leaves the JSON for the parser.
  auto open = tapete::sio::parseHandshake(std::string_view(peer.openFrame()).substr(1));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->pingInterval, 4321);
  EXPECT_EQ(open->pingTimeout, 1234);
  EXPECT_EQ(open->maxPayload, 5555);
  EXPECT_TRUE(open->upgrades.empty());
  // Looks at the raw text too: the field itself must be there as an empty array, not merely end up
  // empty after parsing.
  EXPECT_EQ(peer.openFrame().find(R"("upgrades":[])") != std::string::npos, true);

  ASSERT_EQ(answer->substr(0, 2), "40");
  const Json sid = Json::parse(answer->substr(2));
  ASSERT_TRUE(sid.is_object() && sid["sid"].is_string());
  EXPECT_NE(sid["sid"].get<std::string>(), open->sid);  // a new id, not the Engine.IO one

  // The client can have its answer before the list of connects shows the new id, so wait before
  // taking element 0.
  ASSERT_TRUE(waitUntil([&] { return srv.connects().size() == 1; }));
  const ConnId id = srv.connects()[0];
  EXPECT_EQ(srv.call([&] { return srv.server().sid(id); }), sid["sid"].get<std::string>());
  EXPECT_EQ(srv.call([&] { return srv.server().connectedCount(); }), 1u);
}

TEST(SocketIoServer, RefusesOtherProtocolsOverHttp) {
  ServerThread srv(quiet());
  struct Case {
    const char* target;
    unsigned status;
    const char* body;
  } cases[] = {
      {"/socket.io/?EIO=3&transport=websocket", 400, "Unsupported protocol version"},
      {"/socket.io/?transport=websocket", 400, "Unsupported protocol version"},
      {"/socket.io/?EIO=4&transport=polling", 400, "Transport unknown"},
      {"/socket.io/?EIO=4&transport=websocket&sid=abc", 400, "Session ID unknown"},
      {"/other/?EIO=4&transport=websocket", 404, "Not Found"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    RawPeer peer;
    EXPECT_EQ(peer.upgrade(srv.port(), c.target), c.status) << c.target;
    EXPECT_NE(peer.response().body().find(c.body), std::string::npos) << c.target;
    EXPECT_TRUE(log.contains("refused")) << c.target;
  }
  // The server is still fine.
  RawPeer good;
  EXPECT_TRUE(good.join(srv.port()));
}

TEST(SocketIoServer, DeliversEventsInOrderPerConnection) {
  ServerThread srv(quiet(), /*echo=*/false);
  RawPeer a, b;
  ASSERT_TRUE(a.join(srv.port()));
  ASSERT_TRUE(b.join(srv.port()));
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(a.write(tapete::sio::encodeEventFrame("n", Json(i))));
    ASSERT_TRUE(b.write(tapete::sio::encodeEventFrame("m", Json(100 + i))));
  }
  // An array with a name alone: the event must come out without a payload, and a space in the name
  // is kept.
  ASSERT_TRUE(b.write(R"(42["own DatosJugadores"])"));
  ASSERT_TRUE(waitUntil([&] { return srv.events().size() == 101; }));
  const auto conns = srv.connects();
  ASSERT_EQ(conns.size(), 2u);
  int nextA = 0, nextB = 100;
  // Both connections share this one list and may interleave in it. Each has its own event name and
  // its own counter, so order is checked per connection: n runs from 0, m from 100.
  for (const auto& [id, e] : srv.events()) {
    if (e.name == "own DatosJugadores") {
      EXPECT_FALSE(e.hasPayload);
      continue;
    }
    if (e.name == "n") {
      EXPECT_EQ(e.payload.get<int>(), nextA++);
    }
    if (e.name == "m") {
      EXPECT_EQ(e.payload.get<int>(), nextB++);
    }
  }
  // The counters end one past the last value, 49 and 149, which shows that none was lost.
  EXPECT_EQ(nextA, 50);
  EXPECT_EQ(nextB, 150);
}

TEST(SocketIoServer, EmitsReachTheClientInOrder) {
  ServerThread srv(quiet());
  RawPeer peer;
  ASSERT_TRUE(peer.join(srv.port()));
  ASSERT_TRUE(waitUntil([&] { return srv.connects().size() == 1; }));
  const ConnId id = srv.connects()[0];
  srv.call([&] {
    for (int i = 0; i < 20; ++i) srv.server().emit(id, "ManoCliente", Json{{"mano", i % 4}});
    srv.server().emit(id, "FinApuesta");
    return 0;
  });
  // mano cycles through 0, 1, 2, 3, so two neighbouring frames that swapped places would be
  // noticed.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(peer.readSkippingPings(), R"(42["ManoCliente",{"mano":)" + std::to_string(i % 4) + "}]");
  EXPECT_EQ(peer.readSkippingPings(), R"(42["FinApuesta"])");
  // With one connection open, 9999 is nobody's id; emit reports that with false.
  EXPECT_FALSE(srv.call([&] { return srv.server().emit(9999, "x"); }));
}

// Queued frames leave in gathered socket writes, and pongs are entries of the
// same queue: with pings arriving while megabytes are queued (so the writes
// are partial), every frame still comes whole and in order.
TEST(SocketIoServer, GatheredWritesStayWholeAroundPongs) {
  ServerOptions o = quiet();
  // 400 frames of 20,000 bytes come to a little over 8 MB, queued in one go; the bound has to stay
  // above that or it would cut the peer.
  o.maxQueuedBytes = 16000000;
  ServerThread srv(o);
  RawPeer peer;
  ASSERT_TRUE(peer.join(srv.port()));
  ASSERT_TRUE(waitUntil([&] { return srv.connects().size() == 1; }));
  const ConnId id = srv.connects()[0];
  const std::string big(20000, 'x');
  constexpr int kFrames = 400;
  constexpr int kPingEvery = 10;
  constexpr int kLastPing = kFrames - 100;  // its pong comes long before "fin"
  srv.call([&] {
    for (int i = 0; i < kFrames; ++i) srv.server().emit(id, "n", Json{{"i", i}, {"b", big}});
    return 0;
  });
  int pings = 0;
  for (int i = 0; i < kFrames; ++i) {
    // Pings go out at frames 0, 10 and so on up to 300, 31 in total, spread over the time the
    // queue drains.
    if (i % kPingEvery == 0 && i <= kLastPing) {
      ASSERT_TRUE(peer.ping());
      ++pings;
    }
    const auto f = peer.readSkippingPings();
    ASSERT_TRUE(f) << "frame " << i << ": " << peer.lastError().message();
    // Compares the full text, so bytes lost or sent twice when a partial write resumes would show
    // here.
    ASSERT_EQ(*f, R"(42["n",{"i":)" + std::to_string(i) + R"(,"b":")" + big + "\"}]") << "frame " << i;
  }
  srv.call([&] { return srv.server().emit(id, "fin"); });
  EXPECT_EQ(peer.readSkippingPings(), R"(42["fin"])");
  ASSERT_TRUE(peer.write(R"(42["x"])"));
  EXPECT_EQ(peer.readSkippingPings(), R"(42["echo",["x",null]])");
  EXPECT_EQ(peer.pongs(), pings);
}

// Each bad frame closes its own connection with a log line; a bystander
// connection keeps working.
TEST(SocketIoServer, MalformedPacketsCloseOnlyThatConnection) {
  struct Case {
    const char* what;
    std::string frame;
    // False leaves the connection between the open packet and CONNECT. The one such case gets no
    // disconnect report, which is why the count at the end is the number of cases minus one, 12.
    bool joinFirst;
    bool binary;
    const char* log;
  } cases[] = {
      {"not JSON", R"(42["a",{)", true, false, "payload is not JSON"},
      {"event data an object", R"(42{"a":1})", true, false, "wrong type"},
      {"event name a number", R"(42[1,2])", true, false, "array starting with a name"},
      {"reserved event name", R"(42["disconnect"])", true, false, "reserved event name"},
      {"unknown Engine.IO type", "9", true, false, "unknown Engine.IO packet type"},
      {"unknown Socket.IO type", R"(47["a"])", true, false, "unknown Socket.IO packet type"},
      {"empty frame", "", true, false, "unknown Engine.IO packet type"},
      {"event before CONNECT", R"(42["PlayerData",{}])", false, false, "event before CONNECT"},
      {"second CONNECT", "40", true, false, "second CONNECT"},
      {"client ping", "2", true, false, "ping from the client"},
      {"binary event packet", R"(451-["a",{"_placeholder":true,"num":0}])", true, false, "binary packets"},
      {"binary frame", "42[\"a\"]", true, true, "binary frame"},
      {"100,000 nested arrays", "42[\"a\"," + std::string(100000, '[') + std::string(100000, ']') + "]",
       true, false, "nested deeper than 32 levels"},
  };
  ServerThread srv(quiet());
  RawPeer bystander;
  ASSERT_TRUE(bystander.join(srv.port()));
  for (const auto& c : cases) {
    LogCapture log;
    RawPeer bad;
    if (c.joinFirst) {
      ASSERT_TRUE(bad.join(srv.port())) << c.what;
    } else {
      ASSERT_EQ(bad.upgrade(srv.port()), 101u) << c.what;
      // Must be taken off the stream here, or the read below would return it and take the
      // connection for open.
      ASSERT_TRUE(bad.read()) << c.what;  // the open packet
    }
    ASSERT_TRUE(bad.write(c.frame, c.binary)) << c.what;
    // An empty result can mean a timeout as well as a close, so the next two checks tell them
    // apart.
    EXPECT_FALSE(bad.readSkippingPings()) << c.what << ": still open";
    EXPECT_FALSE(bad.timedOut()) << c.what;
    // This error stands for a completed closing handshake; a socket that was just dropped would
    // give another.
    EXPECT_EQ(bad.lastError(), websocket::error::closed) << c.what << ": " << bad.lastError().message();
    EXPECT_EQ(bad.closeReason().code, websocket::close_code::protocol_error) << c.what;
    EXPECT_TRUE(waitUntil([&] { return log.contains(c.log); })) << c.what;
    EXPECT_TRUE(log.contains("closing it")) << c.what;

    ASSERT_TRUE(bystander.write(R"(42["still",1])")) << c.what;
    EXPECT_EQ(bystander.readSkippingPings(), R"(42["echo",["still",1]])") << c.what;
  }
  // Every joined bad connection was reported gone; the bystander never.
  ASSERT_TRUE(waitUntil([&] { return srv.disconnects().size() == std::size(cases) - 1; }));
  const ConnId bystanderId = srv.connects()[0];
  for (const auto& [id, why] : srv.disconnects()) {
    EXPECT_NE(id, bystanderId);
    EXPECT_NE(why.find("protocol error"), std::string::npos) << why;
  }
}

TEST(SocketIoServer, OversizedMessageClosesThatConnectionWith1009) {
  ServerOptions o = quiet();
  o.maxPayload = 1000;
  ServerThread srv(o);
  RawPeer big, other;
  ASSERT_TRUE(big.join(srv.port()));
  ASSERT_TRUE(other.join(srv.port()));

  // Exactly the limit is fine.
  std::string atLimit = tapete::sio::encodeEventFrame("x", Json(std::string(1000 - 10, 'a')));
  // 42["x",""] is 10 characters, so 990 letters fill the frame to exactly 1000. The check guards
  // that arithmetic against a change in the encoder.
  ASSERT_EQ(atLimit.size(), 1000u);
  ASSERT_TRUE(big.write(atLimit));
  // Has to be read, or the next read would find it instead of the close. At 1009 bytes it is over
  // the limit itself: maxPayload bounds what comes in, not what the server sends.
  ASSERT_TRUE(big.readSkippingPings());  // its echo

  LogCapture log;
  ASSERT_TRUE(big.write(tapete::sio::encodeEventFrame("x", Json(std::string(2000, 'b')))));
  EXPECT_FALSE(big.readSkippingPings());
  EXPECT_EQ(big.lastError(), websocket::error::closed);
  EXPECT_EQ(big.closeReason().code, websocket::close_code::too_big);
  EXPECT_TRUE(waitUntil([&] { return log.contains("message over 1000 bytes, closed with code 1009"); }));

  ASSERT_TRUE(other.write(R"(42["ok"])"));
  EXPECT_EQ(other.readSkippingPings(), R"(42["echo",["ok",null]])");
  ASSERT_TRUE(waitUntil([&] { return srv.disconnects().size() == 1; }));
  EXPECT_EQ(srv.disconnects()[0].second, "message too big");
}

TEST(SocketIoServer, PingsKeepAnsweringClientsAndDropSilentOnes) {
  ServerOptions o;
  o.pingInterval = 100ms;
  o.pingTimeout = 200ms;
  ServerThread srv(o);
  RawPeer peer;
  ASSERT_TRUE(peer.join(srv.port()));
  // Answer five pings: still joined.
  for (int i = 0; i < 5; ++i) {
    // 2 is the Engine.IO ping and 3 its answer, both plain text messages. Plain read is used
    // because readSkippingPings would hide the pings.
    ASSERT_EQ(peer.read(5000ms), "2") << i;
    ASSERT_TRUE(peer.write("3"));
  }
  EXPECT_EQ(srv.call([&] { return srv.server().connectedCount(); }), 1u);
  EXPECT_TRUE(srv.disconnects().empty());
  // Then stay silent: the next ping goes unanswered and the server drops us.
  ASSERT_EQ(peer.read(5000ms), "2");
  // The 5 seconds are far above the 200 ms limit, so a read that ends by timeout means the server
  // did not drop the peer.
  EXPECT_FALSE(peer.read(5000ms));
  EXPECT_FALSE(peer.timedOut());
  ASSERT_TRUE(waitUntil([&] { return srv.disconnects().size() == 1; }));
  EXPECT_EQ(srv.disconnects()[0].second, "ping timeout");
}

TEST(SocketIoServer, ClosesAConnectionThatJoinsNoNamespace) {
  ServerOptions o = quiet();
  o.connectTimeout = 80ms;
  ServerThread srv(o);
  RawPeer peer;
  // The upgrade is done but no 40 follows, so the connection stays outside any namespace until
  // connectTimeout runs out.
  ASSERT_EQ(peer.upgrade(srv.port()), 101u);
  ASSERT_TRUE(peer.read());  // open packet
  EXPECT_FALSE(peer.read(10000ms));
  EXPECT_FALSE(peer.timedOut());
  EXPECT_TRUE(srv.disconnects().empty());  // it never joined, so no report
}

TEST(SocketIoServer, ServerCloseSendsDisconnectThenCloses) {
  ServerThread srv(quiet());
  RawPeer peer;
  ASSERT_TRUE(peer.join(srv.port()));
  ASSERT_TRUE(waitUntil([&] { return srv.connects().size() == 1; }));
  const ConnId id = srv.connects()[0];
  // The event emitted before close must still go out. What is emitted after it must not: the peer
  // sees the event, then 41, then the close with code 1000.
  srv.call([&] {
    srv.server().emit(id, "MensajeError", Json{{"cod", "2"}, {"message", "Mesa llena"}});
    srv.server().close(id);
    srv.server().close(id);  // twice is harmless
    return srv.server().emit(id, "late");
  });
  EXPECT_EQ(peer.readSkippingPings(), R"(42["MensajeError",{"cod":"2","message":"Mesa llena"}])");
  EXPECT_EQ(peer.readSkippingPings(), "41");
  EXPECT_FALSE(peer.readSkippingPings());
  EXPECT_EQ(peer.closeReason().code, websocket::close_code::normal);
  ASSERT_TRUE(waitUntil([&] { return srv.disconnects().size() == 1; }));
  // One report with the server's reason, although close was called twice.
  EXPECT_EQ(srv.disconnects()[0], (std::pair<ConnId, std::string>{id, "server disconnect"}));
}

TEST(SocketIoServer, OtherNamespacesAreRefusedWithoutClosing) {
  ServerThread srv(quiet());
  RawPeer peer;
  ASSERT_EQ(peer.upgrade(srv.port()), 101u);
  ASSERT_TRUE(peer.read());
  // The comma ends the namespace name. The refusal, type 44, names the same namespace, and a later
  // 40 on the same connection still joins the default one.
  ASSERT_TRUE(peer.write("40/admin,"));
  EXPECT_EQ(peer.readSkippingPings(), R"(44/admin,{"message":"Invalid namespace"})");
  ASSERT_TRUE(peer.write("40"));
  auto answer = peer.readSkippingPings();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->substr(0, 3), "40{");
}

TEST(SocketIoServer, ClientDisconnectIsReported) {
  ServerThread srv(quiet());
  RawPeer peer;
  ASSERT_TRUE(peer.join(srv.port()));
  // The peer sends the disconnect packet and leaves its socket open, so the reason must come from
  // the packet and not from a lost connection.
  ASSERT_TRUE(peer.write("41"));
  ASSERT_TRUE(waitUntil([&] { return srv.disconnects().size() == 1; }));
  EXPECT_EQ(srv.disconnects()[0].second, "client namespace disconnect");
}

TEST(SocketIoServer, BroadcastGoesToEveryJoinedConnectionOfTheList) {
  ServerThread srv(quiet());
  RawPeer a, b, c;
  ASSERT_TRUE(a.join(srv.port()));
  ASSERT_TRUE(b.join(srv.port()));
  ASSERT_TRUE(c.join(srv.port()));
  ASSERT_TRUE(waitUntil([&] { return srv.connects().size() == 3; }));
  const auto ids = srv.connects();
  // a and c, plus an id that belongs to no connection: it is skipped and not counted, so the
  // result is 2. The joins ran one after another, so the ids stand in the order a, b, c.
  const std::vector<ConnId> table{ids[0], ids[2], 9999};
  const auto sent = srv.call([&] {
    const auto f = tapete::sio::Server::frame("DatosJugadores", Json{{"juegosequiporojo", 1}});
    return srv.server().broadcast(table, f);
  });
  EXPECT_EQ(sent, 2u);
  EXPECT_EQ(a.readSkippingPings(), R"(42["DatosJugadores",{"juegosequiporojo":1}])");
  EXPECT_EQ(c.readSkippingPings(), R"(42["DatosJugadores",{"juegosequiporojo":1}])");
  // b was not in the list: the next thing it sees is its own echo.
  ASSERT_TRUE(b.write(R"(42["x"])"));
  EXPECT_EQ(b.readSkippingPings(), R"(42["echo",["x",null]])");
}

// A peer that never reads fills its socket and then its queue; past the bound
// it is cut, while a second peer fed the same frames gets every one of them.
TEST(SocketIoServer, PeerThatNeverReadsIsCutAndTheOthersKeepReceiving) {
  ServerOptions o = quiet();
  // Room for about ten of the 100,000-byte frames, once the socket's own buffers are full.
  o.maxQueuedBytes = 1000000;
  ServerThread srv(o);
  RawPeer slow, good;
  ASSERT_TRUE(slow.join(srv.port()));
  ASSERT_TRUE(good.join(srv.port()));
  ASSERT_TRUE(waitUntil([&] { return srv.connects().size() == 2; }));
  const std::vector<ConnId> both = srv.connects();
  const std::string big(100000, 'x');
  LogCapture log;

  auto broadcast = [&](int i) {
    return srv.call([&] {
      return srv.server().broadcast(both, tapete::sio::Server::frame("n", Json{{"i", i}, {"b", big}}));
    });
  };
  auto expectFrame = [&](int i) {
    auto f = good.readSkippingPings();
    ASSERT_TRUE(f) << "frame " << i;
    EXPECT_TRUE(f->starts_with(R"(42["n",{"i":)" + std::to_string(i) + ",")) << "frame " << i;
  };
  auto slowGone = [&] { return !srv.disconnects().empty(); };

  int i = 0;
  // Loopback buffers hold some megabytes; a few hundred frames overflow them.
  for (; i < 2000 && !slowGone(); ++i) {
    // good reads each frame before the next is broadcast, so its queue stays short while slow's
    // grows.
    broadcast(i);
    expectFrame(i);
  }
  ASSERT_TRUE(waitUntil(slowGone)) << "the slow peer was never cut";
  EXPECT_EQ(srv.disconnects()[0], (std::pair<ConnId, std::string>{both[0], "send queue full"}));
  EXPECT_TRUE(log.contains("bytes waiting for a peer that does not read, closing it"));

  for (int k = 0; k < 20; ++k, ++i) {
    // Only good is left to receive, hence 1. i goes on from the loop above, so the frame numbers
    // stay in sequence.
    EXPECT_EQ(broadcast(i), 1u);
    expectFrame(i);
  }
  EXPECT_EQ(srv.disconnects().size(), 1u);
  EXPECT_EQ(srv.call([&] { return srv.server().connectedCount(); }), 1u);
}

TEST(SocketIoServer, LoneSurrogateIsReplacedNotRefused) {
  ServerThread srv(quiet());
  RawPeer peer;
  ASSERT_TRUE(peer.join(srv.port()));
  // The raw literal sends the escape itself, six ASCII characters, so the WebSocket UTF-8 check
  // passes. The JSON decoding meets half a surrogate pair and puts U+FFFD, the bytes EF BF BD, in
  // its place; the ! behind it survives.
  ASSERT_TRUE(peer.write(R"(42["MensajeChat",{"nombre":"ana","mensaje":"\ud83d!"}])"));
  EXPECT_EQ(peer.readSkippingPings(),
            "42[\"echo\",[\"MensajeChat\",{\"nombre\":\"ana\",\"mensaje\":\"\xEF\xBF\xBD!\"}]]");
  EXPECT_TRUE(srv.disconnects().empty());
}
