// What a connection may cost the server before and after it joins: the bytes an unjoined
// one may send, the connections one address may hold, the bytes all of them may hold
// together, and how soon a silent one must join.
#include <gtest/gtest.h>

#include "LoopbackSupport.h"
#include "RawTcp.h"
#include "platform/Log.h"

using namespace looptest;
using rawtcp::clientHeader;
using rawtcp::Peer;
using rawtcp::text;
using tapete::platform::LogCapture;
using tapete::sio::ServerOptions;

namespace {

// Upgraded, open packet read, namespace not joined.
bool upgrade(Peer& p, std::uint16_t port) {
  if (!p.connect(port)) return false;
  auto res = p.http(Peer::upgradeRequest());
  return res && res->rfind("HTTP/1.1 101", 0) == 0 && p.readText().has_value();
}

// The close frame's code, once the server closes.
int closeCode(Peer& p) {
  for (;;) {
    auto f = p.readFrame();
    if (!f) return -1;
    if (f->opcode() == 8) return f->code();
  }
}

// A whole event frame whose payload is `n` bytes long.
std::string eventOf(std::size_t n) { return text("42[\"x\",\"" + std::string(n - 10, 'a') + "\"]"); }

}  // namespace

// Before it joins, a connection may send a CONNECT and little else: a large frame is
// refused from its header, before its bytes are held, and an event is refused unread.
TEST(SocketIoServerBudget, AnUnjoinedConnectionSendsOnlyWhatJoiningNeeds) {
  ServerOptions o = quiet();
  o.maxPayload = 100000;
  ServerThread srv(o);
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"a frame announcing 999,000 bytes", clientHeader(0x81, 999000) + std::string(1000, 'a'), 1009},
      {"a CONNECT past the bound", text("40{\"x\":\"" + std::string(2000, 'a') + "\"}"), 1009},
      {"an event of 99,000 keys", text([] {
         std::string s = "42[\"x\",{";
         for (int i = 0; i < 99000; ++i) s += (i ? ",\"" : "\"") + std::to_string(i) + "\":1";
         return s + "}]";
       }()),
       1009},
      {"a small event", text(R"(42["PlayerData",{}])"), 1002},
  };
  for (const auto& c : cases) {
    LogCapture log;
    Peer p;
    ASSERT_TRUE(upgrade(p, srv.port())) << c.what;
    ASSERT_TRUE(p.send(c.bytes)) << c.what;
    EXPECT_EQ(closeCode(p), c.code) << c.what;
  }
  EXPECT_TRUE(srv.events().empty());
  // Joined, the same server takes the larger messages.
  Peer joined;
  ASSERT_TRUE(joined.join(srv.port()));
  ASSERT_TRUE(joined.send(text("42[\"big\",\"" + std::string(50000, 'b') + "\"]")));
  auto echo = joined.readText();
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->rfind(R"(42["echo",["big")", 0), 0u);
}

TEST(SocketIoServerBudget, ConnectionsFromOneAddressAreCountedFromTheAccept) {
  ServerOptions o = quiet();
  o.maxPerAddress = 2;
  ServerThread srv(o);
  LogCapture log;
  auto first = std::make_unique<Peer>();
  Peer second, third;
  ASSERT_TRUE(first->connect(srv.port()));  // neither has even sent its request
  ASSERT_TRUE(second.connect(srv.port()));
  ASSERT_TRUE(third.connect(srv.port()));
  EXPECT_TRUE(third.closedByServer());
  EXPECT_TRUE(waitUntil([&] { return log.contains("more than 2 from that address"); }));
  // A place comes free when one goes.
  first.reset();
  EXPECT_TRUE(waitUntil([&] {
    Peer again;
    return again.join(srv.port());
  }));
}

// Past the budget of bytes held by all connections, the newest unjoined connections go
// first, then the joined one holding the most; a connection holding nothing stays.
TEST(SocketIoServerBudget, PastTheBudgetTheNewestUnjoinedGoFirstThenTheLargest) {
  ServerOptions o = quiet();
  o.maxPayload = 300000;
  o.maxHeldBytes = 300000;
  ServerThread srv(o);
  LogCapture log;
  Peer bystander, older, unjoinedOld, unjoinedNew, larger;
  ASSERT_TRUE(bystander.join(srv.port()));
  ASSERT_TRUE(older.join(srv.port()));
  ASSERT_TRUE(upgrade(unjoinedOld, srv.port()));
  ASSERT_TRUE(upgrade(unjoinedNew, srv.port()));
  ASSERT_TRUE(larger.join(srv.port()));
  // Half-sent frames: 60 KB held, then 250 KB more.
  const std::string olderFrame = eventOf(120000);
  ASSERT_TRUE(older.send(std::string_view(olderFrame).substr(0, 60000)));
  ASSERT_TRUE(unjoinedOld.send(eventOf(900).substr(0, 500)));
  ASSERT_TRUE(unjoinedNew.send(eventOf(900).substr(0, 500)));
  ASSERT_TRUE(waitUntil([&] { return srv.call([&] { return srv.server().heldBytes(); }) >= 61000; }));
  ASSERT_TRUE(larger.send(eventOf(280000).substr(0, 250000)));

  EXPECT_TRUE(unjoinedNew.closedByServer());
  EXPECT_TRUE(unjoinedOld.closedByServer());
  EXPECT_TRUE(larger.closedByServer());
  EXPECT_TRUE(waitUntil([&] { return log.contains("over the budget of 300000: closed 2 connections not joined and 1 joined"); }))
      << log.text();
  EXPECT_LE(srv.call([&] { return srv.server().heldBytes(); }), 300000u);
  ASSERT_TRUE(bystander.send(text(R"(42["still"])")));
  EXPECT_EQ(bystander.readText(), R"(42["echo",["still",null]])");
  // The older one still finishes its frame.
  ASSERT_TRUE(older.send(std::string_view(olderFrame).substr(60000)));
  auto echo = older.readText();
  ASSERT_TRUE(echo) << "the older connection was cut";
}

TEST(SocketIoServerBudget, AConnectionThatSendsNothingMustJoinSooner) {
  ServerOptions o = quiet();
  o.connectTimeout = 60000ms;
  o.quietJoinTimeout = 200ms;
  ServerThread srv(o);
  Peer silent;
  ASSERT_TRUE(upgrade(silent, srv.port()));
  EXPECT_EQ(closeCode(silent), 1000);  // within readFrame's 3 s, not the 60 s
}
