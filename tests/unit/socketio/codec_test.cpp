/*
 * Table-driven checks of the Socket.IO wire format, with no network involved. A received frame
 * passes through decodeEio, which takes off the Engine.IO digit, then decodeSio, which reads the
 * Socket.IO packet and its JSON, then eventFromPacket, which yields the event's name and payload.
 * The tests follow that path stage by stage and also cover the handshake, the JSON limits, the
 * encoders and the server address parser. Refusals come back as an empty optional or a discarded
 * Json, and several of the functions can also give a reason through a text argument.
 */
#include <gtest/gtest.h>

#include "GameOnLine/Mensajes.h"
#include "platform/socketio/Packet.h"
#include "platform/socketio/WsUrl.h"

using namespace tapete::sio;

// Only the first character selects the type and the remainder is passed on untouched, so 42["a"]
// leaves 2["a"] for the Socket.IO decoder. A case without a type expects refusal.
TEST(EngineIoCodec, DecodesEveryPacketType) {
  struct Case {
    std::string frame;
    std::optional<EioType> type;
    std::string data;
  } cases[] = {
      {"0{\"sid\":\"x\"}", EioType::Open, "{\"sid\":\"x\"}"},
      {"1", EioType::Close, ""},
      {"2", EioType::Ping, ""},
      {"3", EioType::Pong, ""},
      {"3probe", EioType::Pong, "probe"},
      {"42[\"a\"]", EioType::Message, "2[\"a\"]"},
      {"5", EioType::Upgrade, ""},
      {"6", EioType::Noop, ""},
      {"", std::nullopt, ""},
      {"7", std::nullopt, ""},
      {"x2", std::nullopt, ""},
      {"b4AAA", std::nullopt, ""},  // base64 binary of the polling transport
  };
  for (const auto& c : cases) {
    auto p = decodeEio(c.frame);
    ASSERT_EQ(p.has_value(), c.type.has_value()) << c.frame;
    // Presence already matched, so an empty p here is an expected refusal and must not be
    // dereferenced.
    if (!p) continue;
    EXPECT_EQ(p->type, *c.type) << c.frame;
    EXPECT_EQ(p->data, c.data) << c.frame;
  }
  EXPECT_EQ(encodeEio(EioType::Ping), "2");
  EXPECT_EQ(encodeEio(EioType::Pong), "3");
}

TEST(EngineIoCodec, OpenPacketOfTheReferenceServer) {
  const std::string frame =
      R"(0{"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})";
  auto p = decodeEio(frame);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->type, EioType::Open);
  auto h = parseHandshake(p->data);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->sid, "lv_VI97HAXpY6yYWAAAC");
  EXPECT_TRUE(h->upgrades.empty());
  EXPECT_EQ(h->pingInterval, 25000);
  EXPECT_EQ(h->pingTimeout, 20000);
  EXPECT_EQ(h->maxPayload, 1000000);

  // Round trip of our own open frame.
  Handshake mine{"abc", {}, 300, 200, 5000};
  // The frame from encodeOpenFrame carries the type digit, so it has to go through decodeEio
  // before parseHandshake, which takes the JSON alone.
  auto again = parseHandshake(decodeEio(encodeOpenFrame(mine))->data);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->sid, "abc");
  EXPECT_EQ(again->pingInterval, 300);
  EXPECT_EQ(again->pingTimeout, 200);
  EXPECT_EQ(again->maxPayload, 5000);
  // Fixes the member order too, and shows an empty upgrades list written as [] rather than left
  // out.
  EXPECT_EQ(encodeOpenFrame(mine),
            R"(0{"sid":"abc","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":5000})");
}

TEST(EngineIoCodec, RejectsBadOpenPackets) {
  // maxPayload may be absent, as the ping test below shows, but a negative or fractional value
  // refuses the whole handshake.
  const char* bad[] = {
      "",
      "not json",
      "[]",
      R"({"upgrades":[],"pingInterval":100,"pingTimeout":100})",        // no sid
      R"({"sid":"","pingInterval":100,"pingTimeout":100})",             // empty sid
      R"({"sid":5,"pingInterval":100,"pingTimeout":100})",              // sid not a string
      R"({"sid":"a","pingTimeout":100})",                               // no interval
      R"({"sid":"a","pingInterval":100,"pingTimeout":100,"maxPayload":-4})",
      R"({"sid":"a","pingInterval":100,"pingTimeout":100,"maxPayload":2.5})",
  };
  for (const char* b : bad) {
    // Declared anew for each case, so a reason left by an earlier one cannot satisfy the emptiness
    // check.
    std::string why;
    EXPECT_FALSE(parseHandshake(b, &why)) << b;
    EXPECT_FALSE(why.empty()) << b;
  }
}

// The ping values become timer durations: only whole milliseconds within
// bounds are taken, for either member.
TEST(EngineIoCodec, PingValuesOutsideTheBoundsAreAMalformedHandshake) {
  // ms is what the member must read as; empty means refusal. The edges are tried on both sides: 20
  // and 3600000 pass, 19 and 3600001 do not. 25000.0 passes because its value is whole. Huge
  // numbers have to be refused before any narrowing: 18446744073709551615, for one, would turn
  // into -1 as a signed 64-bit integer.
  struct Case {
    const char* value;
    std::optional<std::int64_t> ms;
  } cases[] = {
      {"25000", 25000},
      {"25000.0", 25000},
      {"20", kMinPingMs},
      {"3600000", kMaxPingMs},
      {"19", {}},
      {"3600001", {}},
      {"0", {}},
      {"0.5", {}},
      {"1000.5", {}},
      {"-1", {}},
      {"-25000", {}},
      {"9e18", {}},
      {"9223372036854775807", {}},
      {"18446744073709551615", {}},
      {"1e300", {}},
      {"\"25000\"", {}},
      {"true", {}},
      {"null", {}},
      {"[25000]", {}},
  };
  for (const auto& c : cases) {
    // The value goes into one member while the other holds a valid 25000, so the outcome depends
    // on it alone.
    for (const bool interval : {true, false}) {
      const std::string other = "25000";
      // The value is pasted in as raw JSON, which lets the table hold strings, booleans and arrays
      // too. upgrades and maxPayload are left out, so the accepted cases also show that neither is
      // required.
      const std::string text = std::string(R"({"sid":"a","pingInterval":)") +
                               (interval ? c.value : other) + R"(,"pingTimeout":)" +
                               (interval ? other : c.value) + "}";
      std::string why;
      auto h = parseHandshake(text, &why);
      ASSERT_EQ(h.has_value(), c.ms.has_value()) << text << ": " << why;
      if (h) {
        EXPECT_EQ(interval ? h->pingInterval : h->pingTimeout, *c.ms) << text;
      } else {
        // The reason names the two members together, whichever one is at fault.
        EXPECT_NE(why.find("pingInterval/pingTimeout"), std::string::npos) << text << ": " << why;
      }
    }
  }
}

// Nesting is counted outside strings only; past the bound the text is
// refused before anything is built from it, however deep it goes.
TEST(PeerJson, RefusesNestingPastTheBound) {
  // Gives depth openers followed by as many closers: depth 3 with square brackets is [[[]]].
  auto nested = [](int depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
  };
  std::string why;
  // Exactly the bound is still accepted; the loop below starts one level past it.
  EXPECT_FALSE(parsePeerJson(nested(kMaxJsonDepth, '[', ']'), &why).is_discarded()) << why;
  for (const int depth : {kMaxJsonDepth + 1, 100000}) {
    why.clear();
    EXPECT_TRUE(parsePeerJson(nested(depth, '[', ']'), &why).is_discarded()) << depth;
    EXPECT_NE(why.find("nested deeper than 32"), std::string::npos) << why;
  }
  std::string objects;
  // Each round opens an object as the value of the previous one's "a". With the 1 and the closing
  // braces the text is valid JSON, so it is not refused for its syntax.
  for (int i = 0; i < 100000; ++i) objects += R"({"a":)";
  objects += "1" + std::string(100000, '}');
  EXPECT_TRUE(parsePeerJson(objects).is_discarded());
  // Brackets inside strings (escaped quotes included) are text, not nesting.
  const std::string inString = "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]";
  const Json j = parsePeerJson(inString, &why);
  ASSERT_TRUE(j.is_array()) << why;
  // 1000 square brackets, the unescaped quote and 1000 braces make 2001.
  EXPECT_EQ(j[0].get<std::string>().size(), 2001u);

  // Through the packet decoder, as both sides read events.
  const std::string deepEvent = "2[\"MensajeChat\"," + nested(100000, '[', ']') + "]";
  // Emptied so that the text checked below can only come from this call.
  why.clear();
  EXPECT_FALSE(decodeSio(deepEvent, &why));
  EXPECT_NE(why.find("nested deeper than"), std::string::npos) << why;
}

// Members of one object or array, and values in all, are bounded before anything is
// built: the ordered object looks every key up on insert, so 99,000 keys would cost
// seconds. Only commas outside strings count.
TEST(PeerJson, RefusesMoreMembersOrValuesThanTheLimits) {
  // Members k0 to k(n-1) with the value 1: the keys are distinct, so n is the true member count.
  auto object = [](int n) {
    std::string s = "{";
    for (int i = 0; i < n; ++i) s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    return s + "}";
  };
  auto array = [](int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += i ? ",0" : "0";
    return s + "]";
  };
  // At most 64 members in one object or array, and 1024 values in the whole text.
  const JsonLimits server{64, 1024};
  struct Case {
    std::string text;
    JsonLimits limits;
    bool ok;
    const char* why;
  };
  // 64 members pass and 65 fail. Two objects of 60 pass together because members are counted per
  // container, not summed.
  const std::vector<Case> cases{
      {object(64), server, true, ""},
      {object(65), server, false, "more than 64 members"},
      {array(65), server, false, "more than 64 members"},
      {"[" + object(60) + "," + object(60) + "]", server, true, ""},
      {"[" + std::string(20, '[') + array(60) + std::string(20, ']') + "]", server, true, ""},
      {[&] {  // many small objects: within members, past values
         // 40 arrays around objects of 30 members hold 1200 numbers, past 1024, while no container
         // has more than 40 members.
         std::string s = "[";
         for (int i = 0; i < 40; ++i) s += std::string(i ? "," : "") + "[" + object(30) + "]";
         return s + "]";
       }(),
       server, false, "more than 1024 values"},
      {"[\"" + std::string(5000, ',') + "\"]", server, true, ""},  // commas inside a string
      {object(200), JsonLimits{}, true, ""},
      {object(99000), JsonLimits{}, false, "more than 256 members"},
  };
  for (const Case& c : cases) {
    std::string why;
    const Json j = parsePeerJson(c.text, &why, c.limits);
    // The message shows only the first 60 characters, as the largest text has 99000 members.
    EXPECT_EQ(!j.is_discarded(), c.ok) << c.text.substr(0, 60) << ": " << why;
    if (!c.ok) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  // The event decoder applies them too.
  std::string why;
  // 100 members would pass the default limits, which let 200 through above, so this refusal shows
  // that the limits argument is honoured.
  EXPECT_FALSE(decodeSio("2[\"PlayerData\"," + object(100) + "]", &why, server));
  EXPECT_NE(why.find("members"), std::string::npos) << why;
  EXPECT_TRUE(decodeSio("2[\"PlayerData\"," + object(20) + "]", &why, server)) << why;
}

// The roster readers keep "jugadores" as received and send it back with
// "LevantarBots": whatever the decoder lets through goes back unchanged.
TEST(PeerJson, RosterAtTheDepthBoundGoesBackUnchanged) {
  std::string extra = "1";
  // The four levels are the event array, its payload object, the jugadores object and player "0".
  // With the 28 arrays added here the frame reaches exactly 32.
  for (int d = 0; d < kMaxJsonDepth - 4; ++d) extra = "[" + extra + "]";  // 4 levels above it
  const std::string jugadores = R"({"0":{"name":"ana","type":"person","idavatar":"3","voz":1,"x":)" +
                                extra + R"(},"1":0,"2":0,"3":0})";
  const std::string frame = R"(42["DatosJugadores",{"jugadores":)" + jugadores +
                            R"(,"juegosequiporojo":0,"juegosequipoazul":0}])";
  std::string why;
  // substr(1) drops the Engine.IO 4, since decodeSio starts at the Socket.IO type.
  auto p = decodeSio(std::string_view(frame).substr(1), &why);
  ASSERT_TRUE(p) << why;
  auto e = eventFromPacket(std::move(*p));
  ASSERT_TRUE(e);
  auto r = GameOnLine::ReadDatosJugadores(e->payload);
  ASSERT_TRUE(r);
  // Text equality covers the member order, the extra member x and the seats that are a bare 0
  // instead of an object.
  EXPECT_EQ(encodeEventFrame("LevantarBots", r->jugadoresJson), R"(42["LevantarBots",)" + jugadores + "]");
  // One level more and the decoder refuses the frame.
  const std::string deeper = R"(42["DatosJugadores",{"jugadores":{"0":{"x":[)" + extra + "]}}}]";
  EXPECT_FALSE(decodeSio(std::string_view(deeper).substr(1)));
}

TEST(PeerJson, LoneSurrogatesBecomeTheReplacementCharacter) {
  // U+FFFD in UTF-8.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* json;  // a JSON string
    std::string text;  // its UTF-8 value
  } cases[] = {
      {R"("\ud83d")", fffd},
      {R"("hola \ud83d!")", "hola " + fffd + "!"},
      {R"("\uDE00")", fffd},                                   // low alone
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},                  // a proper pair
      {R"("\ud83d\ud83d\ude00")", fffd + "\xF0\x9F\x98\x80"},      // high, then a pair
      {R"("\ude00\ud83d")", fffd + fffd},                      // reversed
      {R"("\ud83dx\ude00")", fffd + "x" + fffd},
      {R"("\\ud83d")", "\\ud83d"},                               // an escaped backslash, no escape
      {R"("\u00e9")", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    std::string why;
    const Json j = parsePeerJson(c.json, &why);
    ASSERT_TRUE(j.is_string()) << c.json << ": " << why;
    EXPECT_EQ(j.get<std::string>(), c.text) << c.json;
  }
  // A chat message with one, through the event decoder.
  auto p = decodeSio(R"(2["MensajeChat",{"nombre":"ana","mensaje":"\ud83d"}])");
  ASSERT_TRUE(p);
  auto e = eventFromPacket(std::move(*p));
  ASSERT_TRUE(e);
  // Event payloads get the same replacement as text given to parsePeerJson directly.
  EXPECT_EQ(e->payload["mensaje"].get<std::string>(), fffd);
}

TEST(SocketIoCodec, DecodesPacketsOfTheDefaultNamespace) {
  // The order is type digit, optional namespace ended by a comma, optional ack id, optional JSON.
  // In 212["x"] the first 2 is the event type and 12 the ack id; in 2/admin,7["x",1] the id 7
  // follows the comma. Without a namespace, nsp is "/".
  struct Case {
    std::string data;  // after the Engine.IO '4'
    SioType type;
    std::string nsp;
    std::optional<std::uint64_t> ack;
    std::optional<std::string> json;  // dumped data
  } cases[] = {
      {"0", SioType::Connect, "/", {}, {}},
      {"0{\"token\":\"t\"}", SioType::Connect, "/", {}, R"({"token":"t"})"},
      {"0{\"sid\":\"oSO0OpakMV_3jnilAAAA\"}", SioType::Connect, "/", {}, R"({"sid":"oSO0OpakMV_3jnilAAAA"})"},
      {"0/admin,", SioType::Connect, "/admin", {}, {}},
      {"1", SioType::Disconnect, "/", {}, {}},
      {"2[\"ShowMesas\"]", SioType::Event, "/", {}, R"(["ShowMesas"])"},
      {"2[\"mano\",{\"mano\":2}]", SioType::Event, "/", {}, R"(["mano",{"mano":2}])"},
      {"212[\"x\"]", SioType::Event, "/", 12, R"(["x"])"},
      {"2/admin,7[\"x\",1]", SioType::Event, "/admin", 7, R"(["x",1])"},
      {"3[]", SioType::Ack, "/", {}, "[]"},
      {"4{\"message\":\"Invalid namespace\"}", SioType::ConnectError, "/", {}, R"({"message":"Invalid namespace"})"},
      {"4\"bad\"", SioType::ConnectError, "/", {}, R"("bad")"},
  };
  for (const auto& c : cases) {
    std::string why;
    auto p = decodeSio(c.data, &why);
    ASSERT_TRUE(p) << c.data << ": " << why;
    EXPECT_EQ(p->type, c.type) << c.data;
    EXPECT_EQ(p->nsp, c.nsp) << c.data;
    EXPECT_EQ(p->ackId, c.ack) << c.data;
    // Checked before the dump, because a packet without data must stay distinct from one that has
    // some, and the dump dereferences it.
    ASSERT_EQ(p->data.has_value(), c.json.has_value()) << c.data;
    if (c.json) {
      EXPECT_EQ(dumpJson(*p->data), *c.json) << c.data;
    }
  }
}

TEST(SocketIoCodec, RejectsMalformedPackets) {
  // The data must suit the type: CONNECT takes an object but no array, CONNECT_ERROR an object or
  // a string but no array. The ack id in the last case, 1234567890123456 after the type digit, is
  // refused although it would fit in 64 bits.
  const char* bad[] = {
      "",                   // no type
      "9",                  // unknown type
      "x[\"a\"]",           // not a digit
      "51-[\"a\",{\"_placeholder\":true,\"num\":0}]",  // binary event
      "6",                  // binary ack
      "2[\"a\"",            // broken JSON
      "2{\"a\":1}",         // event data not an array
      "2\"name\"",          // event data a string
      "0[1]",               // CONNECT data not an object
      "1{}",                // DISCONNECT with data
      "4[1]",               // CONNECT_ERROR data an array
      "2[\"a\"] trailing",  // garbage after the JSON
      "21234567890123456[\"a\"]",  // absurd ack id
  };
  for (const char* b : bad) {
    std::string why;
    EXPECT_FALSE(decodeSio(b, &why)) << b;
    EXPECT_FALSE(why.empty()) << b;
  }
}

TEST(SocketIoCodec, EventsWithAndWithoutPayload) {
  // hasPayload is what separates ["ShowMesas"], which has no second element, from ["a",null]: both
  // payloads dump as null.
  struct Case {
    std::string frame;  // whole Engine.IO frame
    std::string name;
    bool hasPayload;
    std::string payload;
  } cases[] = {
      {R"(42["ShowMesas"])", "ShowMesas", false, "null"},
      {R"(42["ManoCliente",{"mano":3}])", "ManoCliente", true, R"({"mano":3})"},
      {R"(42["own DatosJugadores",{"juegosequiporojo":1}])", "own DatosJugadores", true,
       R"({"juegosequiporojo":1})"},
      {R"(42["own_UnidoMesa",{"cod":"0"}])", "own_UnidoMesa", true, R"({"cod":"0"})"},
      {R"(42["a",null])", "a", true, "null"},
      {R"(42["a",1,2,3])", "a", true, "1"},  // extra arguments are dropped
      {R"(42["ñandú \"x\"",[1]])", "ñandú \"x\"", true, "[1]"},
  };
  for (const auto& c : cases) {
    auto eio = decodeEio(c.frame);
    ASSERT_TRUE(eio && eio->type == EioType::Message) << c.frame;
    auto p = decodeSio(eio->data);
    ASSERT_TRUE(p) << c.frame;
    // p is moved from here, so the checks that follow read only e.
    auto e = eventFromPacket(std::move(*p));
    ASSERT_TRUE(e) << c.frame;
    EXPECT_EQ(e->name, c.name);
    EXPECT_EQ(e->hasPayload, c.hasPayload) << c.frame;
    EXPECT_EQ(dumpJson(e->payload), c.payload) << c.frame;
  }
}

TEST(SocketIoCodec, EventDataThatIsNoEvent) {
  // These are well-formed packets, so decodeSio must accept them; the refusal belongs to
  // eventFromPacket.
  const char* bad[] = {
      R"(2[])",               // no name
      R"(2[5,{}])",           // name not a string
      R"(2[null])",
      R"(2["connect"])",      // reserved names
      R"(2["disconnect",1])",
      R"(2["newListener"])",
      "2",                    // no data at all
  };
  for (const char* b : bad) {
    auto p = decodeSio(b);
    ASSERT_TRUE(p) << b;
    std::string why;
    EXPECT_FALSE(eventFromPacket(std::move(*p), &why)) << b;
    EXPECT_FALSE(why.empty()) << b;
  }
}

TEST(SocketIoCodec, EncodesFramesAsTheReferenceDoes) {
  EXPECT_EQ(encodeConnectFrame(), "40");
  EXPECT_EQ(encodeConnectAnswerFrame("oSO0OpakMV_3jnilAAAA"), R"(40{"sid":"oSO0OpakMV_3jnilAAAA"})");
  // A namespace other than the default is written before the JSON and closed by a comma; the
  // default one is left out, as the next check shows.
  EXPECT_EQ(encodeConnectErrorFrame("Invalid namespace", "/admin"),
            R"(44/admin,{"message":"Invalid namespace"})");
  EXPECT_EQ(encodeConnectErrorFrame("no"), R"(44{"message":"no"})");
  EXPECT_EQ(encodeEventFrame("ShowMesas"), R"(42["ShowMesas"])");
  EXPECT_EQ(encodeEventFrame("own DatosJugadores"), R"(42["own DatosJugadores"])");
  Json payload = Json::object();
  payload["id"] = "M-7";
  payload["jugador"] = 2;
  payload["apuesta"] = 4;
  // Members keep the order they were written in.
  EXPECT_EQ(encodeEventFrame("Apuesta", payload),
            R"(42["Apuesta",{"id":"M-7","jugador":2,"apuesta":4}])");
  // The payload may be a bare string. Its newline and the quotes in the name come out escaped,
  // which keeps the frame valid JSON.
  EXPECT_EQ(encodeEventFrame("say \"hi\"", Json("a\nb")), R"(42["say \"hi\"","a\nb"])");
  // Invalid UTF-8 in a text is replaced rather than throwing.
  EXPECT_NO_THROW(encodeEventFrame("MensajeChat", Json(std::string("\xff\xfe"))));
}

TEST(SocketIoCodec, EncodeDecodeRoundTrip) {
  // The keys z, a, m and 2, 1 are not in sorted order, so a decoder that rearranged members would
  // give a different dump.
  Json payload = Json::parse(R"({"z":1,"a":[true,null,"x"],"m":{"2":0,"1":1}})");
  const std::string frame = encodeEventFrame("own ManoCliente", payload);
  auto e = eventFromPacket(std::move(*decodeSio(decodeEio(frame)->data)));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "own ManoCliente");
  EXPECT_EQ(dumpJson(e->payload), dumpJson(payload));  // order kept on the way in too
}

TEST(WsUrl, ParsesServerAddresses) {
  // For a refused address the host, port and path columns are not read. An accepted one gets port
  // 80 for ws or 443 for wss when none is given, and the path /socket.io/ when it is missing or
  // just a slash. Another path gains a closing slash: /game/io becomes /game/io/. Brackets around
  // an IPv6 host are removed.
  struct Case {
    std::string url;
    bool ok;
    std::string host;
    std::uint16_t port;
    std::string path;
    bool tls = false;
  } cases[] = {
      {"ws://127.0.0.1:3000", true, "127.0.0.1", 3000, "/socket.io/"},
      {"ws://localhost:3000/", true, "localhost", 3000, "/socket.io/"},
      {"ws://localhost", true, "localhost", 80, "/socket.io/"},
      {"ws://[::1]:4000", true, "::1", 4000, "/socket.io/"},
      {"ws://h:1/game/io", true, "h", 1, "/game/io/"},
      {"wss://h:1", true, "h", 1, "/socket.io/", true},
      {"wss://game.example.org", true, "game.example.org", 443, "/socket.io/", true},
      {"wss://[::1]/io", true, "::1", 443, "/io/", true},
      {"wss:/h:1", false, "", 0, ""},
      {"wss://:443", false, "", 0, ""},
      {"http://h:1", false, "", 0, ""},
      {"ws://:3000", false, "", 0, ""},
      {"ws://h:", false, "", 0, ""},
      {"ws://h:0", false, "", 0, ""},
      {"ws://h:70000", false, "", 0, ""},
      {"ws://h:30x0", false, "", 0, ""},
      {"ws://h:1/?EIO=4", false, "", 0, ""},
      {"", false, "", 0, ""},
  };
  // The refused addresses include port 0, 70000 (beyond 16 bits), an empty port, one with a letter
  // in it, an empty host, a query string and the http scheme.
  for (const auto& c : cases) {
    auto u = parseWsUrl(c.url);
    ASSERT_EQ(u.has_value(), c.ok) << c.url;
    if (!u) continue;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->path, c.path) << c.url;
    EXPECT_EQ(u->tls, c.tls) << c.url;
  }
  // host is stored without brackets, so hostHeader has to put them back around an IPv6 address,
  // whose colons would otherwise run into the port.
  EXPECT_EQ(parseWsUrl("ws://[::1]:4000")->hostHeader(), "[::1]:4000");
  EXPECT_EQ(parseWsUrl("ws://127.0.0.1:3000")->hostHeader(), "127.0.0.1:3000");
}
