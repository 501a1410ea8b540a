#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "GameOnLine/Mensajes.h"
#include "GameOnLine/RegistrosJson.h"
#include "GameOnLine/Privadas.h"
#include "platform/Log.h"

using namespace GameOnLine;
using tapete::platform::LogCapture;

namespace {

// Malformed text makes parse throw, so a typo in a literal shows up as an exception in the test
// and not as a refused payload.
Json J(const char* text) { return Json::parse(text); }

Json Carta(const char* palo, const char* figura, int valor) {
  return Json{{"palo", palo}, {"figura", figura}, {"valor", valor}};
}

// The avatar is text in a seat, such as "3", while the player's own sync payload carries it as a
// number; the readers refuse either form in the other's place.
Json Persona(const char* name, const char* idavatar, int voz) {
  return Json{{"name", name}, {"type", "person"}, {"idavatar", idavatar}, {"voz", voz}};
}

// A full table of three people and one bot. Seats are inserted as "0" to "3" in that order because
// the readers also check the position of each key, so inserting them in another order would make
// every payload built on this one fail.
Json Mesa4() {
  Json js = Json::object();
  js["0"] = Persona("Ana", "3", 1);
  js["1"] = Json{{"name", "Bot1"}, {"type", "bot"}, {"idavatar", "-1"}, {"voz", 0}};
  js["2"] = Persona("Luis", "-1", 0);
  js["3"] = Persona("Eva", "12", 1);
  return js;
}

// Builds the twenty-card pack, one suit after another with five figures each, so the index is suit
// * 5 + figure. Index 3 is the caballo of oros (0 * 5 + 3) and index 19 the rey of bastos (3 * 5 +
// 4). Tests address cards by these indexes, so the two tables must keep their order.
Json Veinte() {
  static const char* palos[] = {"oros", "copas", "espadas", "bastos"};
  static const std::pair<const char*, int> figuras[] = {
      {"as", 11}, {"tres", 10}, {"sota", 2}, {"caballo", 3}, {"rey", 4}};
  Json cartas = Json::array();
  for (auto p : palos)
    for (auto [f, v] : figuras) cartas.push_back(Carta(p, f, v));
  return cartas;
}

// Members sit at the top level here; ReconectarOk extends the same object and wraps it in
// "message". Tests rely on exactly these values, so a change here must be carried into their
// expectations.
Json DatosPartidaOk() {
  Json d = Json::object();
  d["jugadores"] = Mesa4();
  d["njuegosganar"] = 7;
  d["juegosequiporojo"] = 2;
  d["juegosequipoazul"] = 3;
  d["mano"] = 2;
  d["juego"] = Json{{"cartas", Veinte()}};
  return d;
}

// Describes a game in progress with four players, a bet above 1 and cards already won, so that the
// reader has to go through its optional parts as well: declarer, piles and current trick.
Json ReconectarOk() {
  Json m = DatosPartidaOk();
  m["njugadores"] = 4;
  m["apostando"] = false;
  m["ultimojugadorrecibetokenjugar"] = 1;
  // This reference points into m, so the top-level members are added before it is taken. An object
  // that keeps insertion order may move its members when it gains a key, which would leave the
  // reference dangling.
  Json& juego = m["juego"];
  juego["apuesta"] = 4;
  // Needed because the bet above is 4; with a bet of 1 the reader does not ask for the declarer.
  juego["jugadorapuesta"] = 1;
  // A pile mixes won cards with songs. The second entry is a song, marked by the figure "cantar",
  // and must name its singer in "jugador"; the plain card before it has no such member and is
  // still accepted.
  juego["cartasrojo"] = Json::array({Carta("oros", "as", 11),
                                     Json{{"palo", "copas"}, {"figura", "cantar"}, {"valor", 20}, {"jugador", 2}}});
  juego["cartasazul"] = Json::array();
  // Cards of the current trick carry suit and figure only, without a value.
  juego["cartasmano"] = Json::array({Json{{"palo", "bastos"}, {"figura", "rey"}}});
  return Json{{"message", m}};
}

// Builds the lobby with all 35 tables, "M-1" to "M-35". M-5 alone is full, with four named seats
// and scores that count; the others have one player and three free seats. Tests that need a full
// table must therefore point at M-5.
Json MesasOk() {
  Json lista = Json::object();
  for (int m = 1; m <= 35; ++m) {
    Json t = Json::object();
    t["njugadores"] = m == 5 ? 4 : 1;
    // The fraction is there to show that lobby scores are cut: 6.7 is read as 6.
    t["juegosequiporojo"] = m == 5 ? 6.7 : 0;
    t["juegosequipoazul"] = m == 5 ? 2 : 0;
    Json js = Json::object();
    js["0"] = Json{{"name", "P" + std::to_string(m)}};
    // A number in place of an object marks a free seat, and its value does not matter, so 0, 1 and
    // 2.5 are all used across the three free seats.
    js["1"] = m == 5 ? Json{{"name", "Q"}} : Json(0);
    js["2"] = m == 5 ? Json{{"name", "R"}} : Json(1);
    js["3"] = m == 5 ? Json{{"name", "S"}} : Json(2.5);
    t["jugadores"] = js;
    lista["M-" + std::to_string(m)] = t;
  }
  return Json{{"Mesas", lista}};
}

}  // namespace

TEST(ProtocolRecords, WireFormKeepsFieldOrder) {
  struct Case {
    Json json;
    const char* wire;
  } cases[] = {
      {ToJson(Apuesta{"M-7", 2, 4}), R"({"id":"M-7","jugador":2,"apuesta":4})"},
      {ToJson(CartaEchada{"M-1", "oros", "caballo", 3, 0}),
       R"({"id":"M-1","palo":"oros","figura":"caballo","valor":3,"jugador":0})"},
      {ToJson(CartaEchada{}), R"({"id":"","palo":"","figura":"","valor":0,"jugador":0})"},
      {ToJson(Cante{"M-35", 3, "espadas", "cantar", 40}),
       R"({"id":"M-35","jugador":3,"palo":"espadas","figura":"cantar","valor":40})"},
      {ToJson(Cante{}), R"({"id":"","jugador":0,"palo":"","figura":"cantar","valor":0})"},
      {ToJson(MiMensajeChat{"Ana", "hola <sprite=2>"}), R"({"nombre":"Ana","mensaje":"hola <sprite=2>"})"},
      {ToJson(CodigoUnidoMesa{"1"}), R"({"cod":"1"})"},
      {ToJson(UnirseMesaPrivada{"K7P2QX", 3}), R"({"codigo":"K7P2QX","asiento":3})"},
      {ToJson(MirarMesa{"M-12"}), R"({"mesa":"M-12"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.json.dump(), c.wire);
}

TEST(ProtocolRecords, ServerReadsWhatTheAppWrites) {
  const Apuesta a{"M-3", 1, 5};
  EXPECT_EQ(ReadApuesta(ToJson(a)), a);
  const CartaEchada c{"M-3", "copas", "tres", 10, 2};
  EXPECT_EQ(ReadCartaEchada(ToJson(c)), c);
  const Cante s{"M-3", 1, "bastos", "cantar", 20};
  EXPECT_EQ(ReadCante(ToJson(s)), s);
  const MiMensajeChat m{"Eva", "buenas"};
  EXPECT_EQ(ReadMiMensajeChat(ToJson(m)), m);
  const CodigoUnidoMesa k{"0"};
  EXPECT_EQ(ReadCodigoUnidoMesa(ToJson(k)), k);
  const UnirseMesaPrivada u{"abc def", 2};
  EXPECT_EQ(ReadUnirseMesaPrivada(ToJson(u)), u);
  const MirarMesa v{"M-4"};
  EXPECT_EQ(ReadMirarMesa(ToJson(v)), v);

  LogCapture log;
  EXPECT_FALSE(ReadApuesta(J(R"({"id":"M-3","jugador":"1","apuesta":2})")));
  EXPECT_TRUE(log.contains(R"(Apuesta: payload ignored, member "jugador" is a string, expected a number)"));
  EXPECT_FALSE(ReadCartaEchada(J(R"({"id":"M-3","palo":"oros","figura":"as","valor":11})")));
  EXPECT_TRUE(log.contains(R"(CartaMandadaServidor: payload ignored, member "jugador" missing)"));
  EXPECT_FALSE(ReadUnirseMesaPrivada(J(R"({"codigo":"K7P2QX","asiento":"2"})")));
  EXPECT_TRUE(log.contains(R"(UnirseMesaPrivada: payload ignored, member "asiento" is a string, expected a number)"));
  EXPECT_FALSE(ReadMirarMesa(J(R"({"mesa":7})")));
}

TEST(ProtocolRecords, PrivateTableCodesAsTyped) {
  struct Caso {
    const char* escrito;
    std::optional<std::string> codigo;
  } casos[] = {
      {"K7P2QX", "K7P2QX"},   {"k7p2qx", "K7P2QX"},  {" k7p 2qx ", "K7P2QX"}, {"K7P-2QX", "K7P2QX"},
      {"K7P2Q", std::nullopt}, {"K7P2QXA", std::nullopt},  // one short, one over
      {"K7P2Q0", std::nullopt}, {"K7P2QO", std::nullopt}, {"K7P2Q1", std::nullopt}, {"K7P2QI", std::nullopt},
      {"", std::nullopt},       {"K7P2Q\xc3\x91", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(NormalizarCodigo(c.escrito), c.codigo) << c.escrito;
  EXPECT_EQ(kAlfabetoCodigo.size(), 32u);  // 6 symbols carry 30 bits
}

// Pins the lenient conversion used for in-game numbers: to a 32-bit real, then cut toward zero,
// then held within the int32 range. A 32-bit real has 24 significant bits, so 16777217 (2^24 + 1)
// becomes 16777216, and 1e20 ends at the largest int32 instead of overflowing.
TEST(ProtocolReaders, NumbersAreRealsCutTowardZero) {
  struct Case {
    const char* mano;
    std::int32_t expected;
  } cases[] = {
      {"3.9", 3},
      {"-2.5", -2},
      {"-1.5", -1},
      {"2", 2},
      {"0.999", 0},
      {"-0.5", 0},
      {"1e3", 1000},
      {"16777217", 16777216},  // read as a 32-bit real first
      {"1e20", std::numeric_limits<std::int32_t>::max()},
      {"-1e20", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    // The number is spliced in as text so that the parser decides its kind, an integer for "2" and
    // a real for "1e3"; both must give the same sort of result. The second argument is the event
    // name for the log, since one reader serves several events.
    auto m = ReadMano(J((std::string(R"({"mano":)") + c.mano + "}").c_str()), "ManoCliente");
    ASSERT_TRUE(m) << c.mano;
    EXPECT_EQ(*m, c.expected) << c.mano;
  }
}

TEST(ProtocolReaders, GoodPayloads) {
  {
    auto id = ReadSincronizarDatos(
        J(R"({"id":"u7","name":"Ana","token":"t0k","idavatar":-1,"voz":1,"puntos":41.0,"extra":true})"));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->id, "u7");
    EXPECT_EQ(id->name, "Ana");
    EXPECT_EQ(id->token, "t0k");
    EXPECT_EQ(id->idavatar, -1);
    EXPECT_EQ(id->voz, 1);
    EXPECT_EQ(id->puntos, 41);
  }
  {
    auto d = ReadDatosPartida(DatosPartidaOk());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->njuegosganar, 7);
    EXPECT_EQ(d->juegosequiporojo, 2);
    EXPECT_EQ(d->juegosequipoazul, 3);
    EXPECT_EQ(d->mano, 2);
    ASSERT_EQ(d->cartas.size(), 20u);
    EXPECT_EQ(d->cartas[0], (EntradaCarta{"oros", "as", 11}));
    EXPECT_EQ(d->cartas[19], (EntradaCarta{"bastos", "rey", 4}));
    EXPECT_EQ(d->jugadores[0], (EntradaJugador{false, "Ana", "person", "3", 1}));
    EXPECT_EQ(d->jugadores[1].type, "bot");
    EXPECT_EQ(d->jugadores[1].idavatar, "-1");
    EXPECT_EQ(d->jugadoresJson.dump(), Mesa4().dump());
  }
  {
    // Seats are read by position, free seats as any number; the raw value is
    // kept exactly for "LevantarBots".
    Json roster = J(R"({"jugadores":{"0":{"name":"Ana","type":"person","idavatar":"3","voz":1},
                                      "1":0,"2":1.5,"3":{"name":"B","type":"bot","idavatar":"-1","voz":0}},
                        "juegosequiporojo":4.2,"juegosequipoazul":0})");
    auto r = ReadDatosJugadores(roster, "own DatosJugadores");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->jugadores[0].libre);
    EXPECT_TRUE(r->jugadores[1].libre);
    EXPECT_TRUE(r->jugadores[2].libre);
    EXPECT_EQ(r->jugadores[3].name, "B");
    EXPECT_EQ(r->juegosequiporojo, 4);
    EXPECT_EQ(r->jugadoresJson.dump(), roster["jugadores"].dump());
    EXPECT_EQ(r->jugadoresJson.dump(),
              R"({"0":{"name":"Ana","type":"person","idavatar":"3","voz":1},"1":0,"2":1.5,"3":{"name":"B","type":"bot","idavatar":"-1","voz":0}})");
  }
  {
    auto r = ReadDatosReconectarPartida(ReconectarOk());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->njugadores, 4);
    EXPECT_FALSE(r->apostando);
    EXPECT_EQ(r->ultimojugadorrecibetokenjugar, 1);
    EXPECT_EQ(r->apuesta, 4);
    EXPECT_EQ(r->jugadorapuesta, 1);
    ASSERT_EQ(r->cartasrojo.size(), 2u);
    EXPECT_EQ(r->cartasrojo[0].figura, "as");
    EXPECT_EQ(r->cartasrojo[1], (CartaEchada{"", "copas", "cantar", 20, 2}));
    ASSERT_EQ(r->cartasmano.size(), 1u);
    EXPECT_EQ(r->cartasmano[0].palo, "bastos");
  }
  {
    // Fewer than four players: nothing else is needed.
    auto r = ReadDatosReconectarPartida(J(R"({"message":{"njugadores":3}})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->njugadores, 3);
    // No game running: no piles needed; no "apuesta" means 1.
    Json m = ReconectarOk();
    m["message"]["juego"] = J(R"({"cartas":[]})");
    r = ReadDatosReconectarPartida(m);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->cartas.empty());
    EXPECT_EQ(r->apuesta, 1);
    // "apuesta" 1: the declarer is not read.
    m = ReconectarOk();
    m["message"]["juego"].erase("apuesta");
    m["message"]["juego"].erase("jugadorapuesta");
    r = ReadDatosReconectarPartida(m);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apuesta, 1);
  }
  {
    auto l = ReadMesas(MesasOk());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->mesas[0].njugadores, 1);
    EXPECT_EQ(l->mesas[0].jugadores[0].name, "P1");
    EXPECT_TRUE(l->mesas[0].jugadores[1].libre);
    EXPECT_TRUE(l->mesas[0].jugadores[3].libre);
    EXPECT_EQ(l->mesas[4].juegosequiporojo, 6);
    EXPECT_EQ(l->mesas[4].jugadores[3].name, "S");
    EXPECT_EQ(l->mesas[34].jugadores[0].name, "P35");
    EXPECT_FALSE(l->mesas[1].experto);
    // A table whose server players are experts says so; other levels read as the book.
    Json n = MesasOk();
    n["Mesas"]["M-2"]["nivel"] = "experto";
    n["Mesas"]["M-3"]["nivel"] = "libro";
    auto e = ReadMesas(n);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->mesas[1].experto);
    EXPECT_FALSE(e->mesas[2].experto);
    EXPECT_FALSE(e->mesas[0].experto);
    // Scores of a table that is not full are not needed.
    Json p = MesasOk();
    p["Mesas"]["M-1"].erase("juegosequiporojo");
    EXPECT_TRUE(ReadMesas(p));
  }
  {
    auto m = ReadRecibirRankingMensual(J(R"({"users":[{"id":"a","nick":"A","puntosmes":12.9},{"id":"b","nick":"B","puntosmes":3}]})"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 2u);
    EXPECT_EQ((*m)[0].puntosmes, 12);
    EXPECT_EQ((*m)[1].nick, "B");
    EXPECT_TRUE(ReadRecibirRankingMensual(J(R"({"users":[]})"))->empty());
    auto p = ReadRecibirMiPosicionRanking(J(R"({"users":[{"posicion":0,"puntosmes":5}]})"));
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0].posicion, 0);
    auto g = ReadRecibirRankingGanadores(J(R"({"users":[{"id":"a","nick":"A","mes":"202403"}]})"));
    ASSERT_TRUE(g);
    EXPECT_EQ((*g)[0].mes, "202403");
  }
  {
    Json roster = J(R"({"jugadores":{"0":1,"1":2,"2":3,"3":4},"juegosequiporojo":0,"juegosequipoazul":0})");
    auto u = ReadUnidoMesa(Json{{"cod", "0"}, {"message", roster}});
    ASSERT_TRUE(u);
    ASSERT_TRUE(u->message);
    EXPECT_TRUE(u->message->jugadores[2].libre);
    // Other codes do not read the roster.
    u = ReadUnidoMesa(J(R"({"cod":"2"})"));
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->message);
  }
  {
    struct Case {
      const char* payload;
      std::int32_t codigo;
    } cases[] = {{R"({"cod":"2","message":"Mesa llena"})", 2},
                 {R"({"cod":"0"})", 0},  // ignored code: its text is not needed
                 {R"({"cod":"-3"})", -3},
                 {R"({"cod":"x"})", 0}};
    for (const auto& c : cases) {
      auto e = ReadMensajeError(J(c.payload));
      ASSERT_TRUE(e) << c.payload;
      EXPECT_EQ(e->codigo, c.codigo) << c.payload;
    }
    EXPECT_EQ(ReadMensajeError(J(R"({"cod":"2","message":"Mesa llena"})"))->message, "Mesa llena");
  }
  {
    auto g = ReadGanadorJuegoCliente(J(R"({"ganador":"Rojo","bazas":[2,1,2,0],"puntosequiporojo":70,
        "puntosequipoazul":50,"juegosequiporojo":3,"juegosequipoazul":1})"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ganador, "Rojo");
    EXPECT_EQ(g->bazas, (std::array<std::int32_t, 4>{2, 1, 2, 0}));
    EXPECT_EQ(g->puntosequipoazul, 50);
  }
  {
    auto c = ReadCartaMandadaCliente(J(R"({"palo":"oros","figura":"sota"})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->palo, "oros");
    EXPECT_EQ(c->valor, 0);
    c = ReadCartaMandadaCliente(J(R"({"id":"M-2","palo":"oros","figura":"sota","valor":2,"jugador":3})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->valor, 2);
    EXPECT_EQ(c->jugador, 3);
  }
  EXPECT_EQ(ReadMostrarApuesta(J(R"({"jugador":1,"apuesta":5})"))->apuesta, 5);
  EXPECT_EQ(ReadCanteRecibido(J(R"({"jugador":3,"palo":"copas","valor":40})"))->valor, 40);
  EXPECT_EQ(ReadFinPartida(J(R"({"mesa":{"juegosequiporojo":1,"juegosequipoazul":2}})"))->juegosequipoazul, 2);
  EXPECT_EQ(ReadMensajeChat(J(R"({"nombre":"Ana","mensaje":"hola"})"))->mensaje, "hola");
  EXPECT_EQ(ReadComenzarPartida(J(R"({"message":"Comienza"})")), "Comienza");
}

// Each case breaks one member of a good payload; the reader must refuse the
// whole payload and log the event and the member.
TEST(ProtocolReaders, RejectMissingMembersAndWrongTypes) {
  using Reader = std::function<bool(const Json&)>;
  // The readers return different types, so each is wrapped to answer just whether the payload was
  // accepted, which lets one table drive them all. An "own" name is passed explicitly to show that
  // it reaches the log; the calls without a name rely on the reader's default event name.
  const Reader datosPartida = [](const Json& p) { return ReadDatosPartida(p, "own DatosPartida").has_value(); };
  const Reader reconectar = [](const Json& p) { return ReadDatosReconectarPartida(p).has_value(); };
  const Reader mesas = [](const Json& p) { return ReadMesas(p).has_value(); };
  const Reader sync = [](const Json& p) { return ReadSincronizarDatos(p).has_value(); };
  const Reader roster = [](const Json& p) { return ReadDatosJugadores(p).has_value(); };
  const Reader ganador = [](const Json& p) { return ReadGanadorJuegoCliente(p).has_value(); };

  const Reader mensual = [](const Json& p) { return ReadRecibirRankingMensual(p).has_value(); };
  const Reader posicion = [](const Json& p) { return ReadRecibirMiPosicionRanking(p).has_value(); };
  const Reader ganadores = [](const Json& p) { return ReadRecibirRankingGanadores(p).has_value(); };

  // Three entries, so that a bad one can be placed in the middle and at the end. Either must
  // reject the list, even when the entries before it are good.
  const Json mensualOk = J(R"({"users":[{"id":"a","nick":"A","puntosmes":9},{"id":"b","nick":"B","puntosmes":5},
        {"id":"c","nick":"C","puntosmes":1}]})");
  const Json posicionOk = J(R"({"users":[{"posicion":7,"puntosmes":5}]})");
  const Json ganadoresOk = J(R"({"users":[{"id":"a","nick":"A","mes":"202402"},{"id":"b","nick":"B","mes":"202403"}]})");
  const Json syncOk = J(R"({"id":"u","name":"n","token":"t","idavatar":2,"voz":0,"puntos":0})");
  const Json rosterOk = J(R"({"jugadores":{"0":1,"1":2,"2":3,"3":4},"juegosequiporojo":0,"juegosequipoazul":0})");
  const Json ganadorOk = J(R"({"ganador":"Rojo","bazas":[2,1,2,0],"puntosequiporojo":70,
        "puntosequipoazul":50,"juegosequiporojo":3,"juegosequipoazul":1})");

  // One way to break a payload. The table holds pointers to the readers above, which outlive it.
  struct Case {
    const char* what;
    const Reader* reader;
    Json good;
    const char* pointer;          // member to break
    // An empty optional removes the member, while Json(nullptr) keeps it and sets it to null. The
    // two are reported differently, as "missing" and "is null".
    std::optional<Json> value;    // new value; none: remove it
    const char* log;              // expected in the log line
  };
  // Logged paths use dots for members and brackets for array indexes, so /juego/cartas/3/palo is
  // reported as juego.cartas[3].palo. The sync rows show the strict number rule: 2147483648 is
  // refused, where ReadMano would hold it at the int32 maximum. Seat rows keep four keys but
  // change their order or names, because a reader that looked up names alone would miss a swap.
  const Case cases[] = {
      {"sync without token", &sync, syncOk, "/token", {}, R"(SincronizarDatos: payload ignored, member "token" missing)"},
      {"sync idavatar as text", &sync, syncOk, "/idavatar", Json("2"), R"(member "idavatar" is a string, expected a number)"},
      {"sync name as number", &sync, syncOk, "/name", Json(5), R"(member "name" is a number, expected a string)"},
      // Its numbers are stored: only whole numbers within 32 bits.
      {"sync idavatar huge", &sync, syncOk, "/idavatar", Json(1e39), R"(member "idavatar" is 1e+39, outside the 32-bit range)"},
      {"sync voz fraction", &sync, syncOk, "/voz", Json(2.9), R"(member "voz" is 2.9, expected a whole number)"},
      {"sync puntos past int32", &sync, syncOk, "/puntos", Json(2147483648LL), R"(member "puntos" is 2147483648, outside the 32-bit range)"},
      {"sync puntos unsigned", &sync, syncOk, "/puntos", Json(18446744073709551615ULL), R"(member "puntos" is 18446744073709551615, outside the 32-bit range)"},
      {"sync puntos below int32", &sync, syncOk, "/puntos", Json(-2147483649.0), R"(member "puntos" is -2147483649.0, outside the 32-bit range)"},
      {"game without mano", &datosPartida, DatosPartidaOk(), "/mano", {}, R"(own DatosPartida: payload ignored, member "mano" missing)"},
      {"game card suit number", &datosPartida, DatosPartidaOk(), "/juego/cartas/3/palo", Json(1), R"(member "juego.cartas[3].palo" is a number)"},
      {"game card without value", &datosPartida, DatosPartidaOk(), "/juego/cartas/19/valor", {}, R"(member "juego.cartas[19].valor" missing)"},
      {"game 19 cards", &datosPartida, DatosPartidaOk(), "/juego/cartas/19", {}, R"(member "juego.cartas" has 19 cards, expected 20)"},
      {"game free seat", &datosPartida, DatosPartidaOk(), "/jugadores/2", Json(0), R"(member "jugadores.2" is a number, expected an object)"},
      {"game idavatar as number", &datosPartida, DatosPartidaOk(), "/jugadores/1/idavatar", Json(-1), R"(member "jugadores.1.idavatar" is a number, expected a string)"},
      {"game voz missing", &datosPartida, DatosPartidaOk(), "/jugadores/3/voz", {}, R"(member "jugadores.3.voz" missing)"},
      {"game jugadores array", &datosPartida, DatosPartidaOk(), "/jugadores", Json::array({1, 2, 3, 4}), R"(member "jugadores" is an array, expected an object)"},
      {"game seat before seat 0", &datosPartida, DatosPartidaOk(), "/jugadores", J(R"({"x":1,"0":{},"1":{},"2":{},"3":{}})"), R"(member "jugadores.0" missing at position 0 (found "x"))"},
      {"game juego not object", &datosPartida, DatosPartidaOk(), "/juego", Json("x"), R"(member "juego" is a string, expected an object)"},
      {"reconnect apostando number", &reconectar, ReconectarOk(), "/message/apostando", Json(0), R"(member "message.apostando" is a number, expected a boolean)"},
      {"reconnect no declarer", &reconectar, ReconectarOk(), "/message/juego/jugadorapuesta", {}, R"(member "message.juego.jugadorapuesta" missing)"},
      {"reconnect song without singer", &reconectar, ReconectarOk(), "/message/juego/cartasrojo/1/jugador", {}, R"(member "message.juego.cartasrojo[1].jugador" missing)"},
      {"reconnect pile missing", &reconectar, ReconectarOk(), "/message/juego/cartasazul", {}, R"(member "message.juego.cartasazul" missing)"},
      {"reconnect trick figure", &reconectar, ReconectarOk(), "/message/juego/cartasmano/0/figura", Json(true), R"(member "message.juego.cartasmano[0].figura" is a boolean)"},
      {"reconnect njugadores text", &reconectar, ReconectarOk(), "/message/njugadores", Json("4"), R"(member "message.njugadores" is a string)"},
      {"reconnect no message", &reconectar, ReconectarOk(), "/message", {}, R"(member "message" missing)"},
      {"lobby table missing", &mesas, MesasOk(), "/Mesas/M-35", {}, R"(Mesas: payload ignored, member "Mesas.M-35" missing)"},
      {"lobby full table score", &mesas, MesasOk(), "/Mesas/M-5/juegosequipoazul", {}, R"(member "Mesas.M-5.juegosequipoazul" missing)"},
      {"lobby seat name number", &mesas, MesasOk(), "/Mesas/M-5/jugadores/2/name", Json(3), R"(member "Mesas.M-5.jugadores.2.name" is a number)"},
      {"lobby seat text", &mesas, MesasOk(), "/Mesas/M-9/jugadores/1", Json("libre"), R"(member "Mesas.M-9.jugadores.1" is a string, expected an object)"},
      {"lobby seat missing", &mesas, MesasOk(), "/Mesas/M-9/jugadores/3", {}, R"(member "Mesas.M-9.jugadores.3" missing)"},
      {"roster scores missing", &roster, rosterOk, "/juegosequipoazul", {}, R"(DatosJugadores: payload ignored, member "juegosequipoazul" missing)"},
      {"roster three seats", &roster, rosterOk, "/jugadores/3", {}, R"(member "jugadores.3" missing)"},
      // Read by name and by position: the two must agree.
      {"roster seats swapped", &roster, rosterOk, "/jugadores", J(R"({"1":2,"0":1,"2":3,"3":4})"), R"(member "jugadores.0" missing at position 0 (found "1"))"},
      {"roster seat misnamed", &roster, rosterOk, "/jugadores", J(R"({"0":1,"1":2,"2":3,"4":4})"), R"(member "jugadores.3" missing at position 3 (found "4"))"},
      {"lobby seats swapped", &mesas, MesasOk(), "/Mesas/M-3/jugadores", J(R"({"0":{"name":"a"},"2":1,"1":0,"3":2})"), R"(member "Mesas.M-3.jugadores.1" missing at position 1 (found "2"))"},
      {"result bazas short", &ganador, ganadorOk, "/bazas/3", {}, R"(member "bazas[3]" missing)"},
      {"result bazas object", &ganador, ganadorOk, "/bazas", Json::object(), R"(member "bazas" is an object, expected an array)"},
      {"result winner null", &ganador, ganadorOk, "/ganador", Json(nullptr), R"(member "ganador" is null, expected a string)"},
      // A ranking list is taken whole or not at all: a bad entry anywhere rejects it.
      {"ranking null entry", &mensual, mensualOk, "/users/1", Json(nullptr), R"(RecibirRankingMensual: payload ignored, member "users[1]" is null, expected an object)"},
      {"ranking null last entry", &mensual, mensualOk, "/users/2", Json(nullptr), R"(member "users[2]" is null, expected an object)"},
      {"ranking entry without nick", &mensual, mensualOk, "/users/1/nick", {}, R"(member "users[1].nick" missing)"},
      {"own position entry number", &posicion, posicionOk, "/users/0", Json(3), R"(RecibirMiPosicionRanking: payload ignored, member "users[0]" is a number, expected an object)"},
      {"winners month number", &ganadores, ganadoresOk, "/users/1/mes", Json(202403), R"(RecibirRankingGanadores: payload ignored, member "users[1].mes" is a number, expected a string)"},
  };
  for (const auto& c : cases) {
    // Proves that the payload is accepted before it is broken; otherwise a refusal could come from
    // a fault in the builder and the case would show nothing.
    ASSERT_TRUE((*c.reader)(c.good)) << c.what << " (the good payload)";
    Json broken = c.good;
    const Json::json_pointer ptr(c.pointer);
    if (c.value) {
      // Assigning to an existing key keeps its position, so replacing a value does not also trip
      // the check on seat order.
      broken[ptr] = *c.value;
    } else {
      // For a top-level member such as /token the parent is the whole payload. Erasing a key that
      // does not exist changes nothing, so a mistyped pointer leaves the payload good and the case
      // fails at the EXPECT_FALSE below.
      Json& parent = broken[ptr.parent_pointer()];
      if (parent.is_array())
        parent.erase(std::stoul(ptr.back()));
      else
        parent.erase(ptr.back());
    }
    // A new capture for each case, started after the good read, so the line count below covers the
    // broken read alone.
    LogCapture log;
    EXPECT_FALSE((*c.reader)(broken)) << c.what;
    EXPECT_TRUE(log.contains(c.log)) << c.what << "\n log: " << log.text();
    // Exactly one line is expected: a refusal is reported once, for one member, without further
    // messages about the rest of the payload.
    EXPECT_EQ(log.lines().size(), 1u) << c.what;
  }
}

// Covers a wrong type at the root, where there is no member name to report and the log says
// "(payload)" instead.
TEST(ProtocolReaders, PayloadThatIsNotAnObject) {
  LogCapture log;
  EXPECT_FALSE(ReadMano(Json(), "PedirApuesta"));
  // The raw string needs its own delimiter x because the text contains a closing parenthesis
  // followed by a quote, which would end a plain raw string early.
  EXPECT_TRUE(log.contains(R"x(PedirApuesta: payload ignored, member "(payload)" is null, expected an object)x"));
  EXPECT_FALSE(ReadMensajeChat(J("[1]"), "own MensajeChat"));
  EXPECT_TRUE(log.contains("own MensajeChat: payload ignored"));
  // An object with index-like keys is not taken as a list, even though seats are sent in just that
  // form.
  EXPECT_FALSE(ReadRecibirRankingGanadores(J(R"({"users":{"0":{}}})")));
  EXPECT_TRUE(log.contains(R"(member "users" is an object, expected an array)"));
}
