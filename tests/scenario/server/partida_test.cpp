// tapete-server running matches: a naive app against three server players, refusals that
// keep the turn, a rejoin in the middle of a game, the server's own ranking record.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "Ingenua.h"

using namespace prueba;
using Reglas::Carta;

namespace {

// Several naive apps at one table, each answering its own events, until every match is over.
void JugarJuntos(Clientes& c, std::vector<std::pair<std::string, Vista*>> apps) {
  const auto hasta = Reloj::now() + 30s;
  for (;;) {
    bool todas = true;
    for (auto& [quien, v] : apps) {
      if (v->terminada) continue;
      todas = false;
      while (auto e = c.siguiente(quien, 20ms)) {
        Responder(c, quien, *v, Anotar(*v, *e), *e);
        if (v->terminada) break;
      }
    }
    if (todas) return;
    ASSERT_LT(Reloj::now(), hasta) << "a table stalled";
  }
}

// Plays the seat as a naive app: passes, and plays the first card the rule allows, until
// `parar` says so after an event (or the match is over).
void Jugar(Clientes& c, const std::string& quien, Vista& v,
           const std::function<bool(const std::string&, const Recibido&)>& parar = nullptr) {
  while (!v.terminada) {
    auto e = c.siguiente(quien, 20s);
    ASSERT_TRUE(e) << "the table stalled; last events: " << (v.nombres.empty() ? "" : v.nombres.back());
    const std::string n = Anotar(v, *e);
    if (parar && parar(n, *e)) return;
    Responder(c, quien, v, n, *e);
  }
}

bool Es(const std::string& n, const Recibido& e, const char* nombre, int asiento) {
  return n == nombre && GameOnLine::ReadMano(e.payload, nombre) == asiento;
}

class PartidaReal : public ConClientesNpm {};

}  // namespace

TEST_F(PartidaReal, AWholeMatchAgainstThreeServerPlayersAndTheServersOwnRanking) {
  const auto traza = std::filesystem::temp_directory_path() / ("tapete-server-trace-" + std::to_string(getpid()));
  Servidor s({"--games-to-win", "3", "--trace", traza.string()});
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  auto yo = Identificar(c, "a", s);
  ASSERT_TRUE(yo);
  SentarConBots(c, "a", "M-1", 0);

  Vista v;
  v.asiento = 0;
  v.mesa = "M-1";
  bool vistoPropio = false;
  Jugar(c, "a", v, [&](const std::string& n, const Recibido& e) {
    if (n == "DatosPartida" && v.juegos == 1) {
      auto d = GameOnLine::ReadDatosPartida(e.payload);
      EXPECT_EQ(d->jugadores[0].name, yo->name);
      EXPECT_EQ(d->jugadores[0].type, "person");
      for (int s2 = 1; s2 < 4; ++s2) {
        EXPECT_NE(d->jugadores[s2].type, "person");
        EXPECT_FALSE(d->jugadores[s2].name.empty());
      }
    }
    if (e.nombre == "own PedirApuesta" || e.nombre == "own ManoCliente") vistoPropio = true;
    return false;
  });
  ASSERT_TRUE(v.terminada);
  EXPECT_TRUE(vistoPropio) << "the seat's own turn comes as the own twin";
  for (std::size_t i = 1; i < v.manos.size(); ++i) EXPECT_EQ(v.manos[i], (v.manos[i - 1] + 1) % 4);
  EXPECT_FALSE(s.log().contiene("refused")) << "the naive app's cards follow the rule";

  // The app reports inflated figures; the server keeps its own: 10 for the won match
  // (this app always passes, so it never won a game as declarer).
  const bool gane = v.marcador[0] > v.marcador[1];
  c.emitir("a", "PreguntarRevancha");
  tapete::DataPlayer inflado;
  inflado.puntos = 99999;
  inflado.totalpuntos = 99999;
  inflado.puntosjuegosganados = 10;
  inflado.quintolasganadas = 40;
  c.emitir("a", "Ranking", Registro(inflado));
  c.emitir("a", "PlayerData", RegistroIdentidad(yo->id, yo->token));
  auto ahora = GameOnLine::ReadSincronizarDatos(*c.esperar("a", "SincronizarDatos"));
  ASSERT_TRUE(ahora);
  EXPECT_EQ(ahora->puntos, gane ? 10 : 0);

  c.emitir("a", "PedirRankingMensual");
  auto lista = GameOnLine::ReadRecibirRankingMensual(*c.esperar("a", "RecibirRankingMensual"));
  ASSERT_TRUE(lista);
  c.emitir("a", "PedirMiPosicionRanking");
  auto mia = GameOnLine::ReadRecibirMiPosicionRanking(*c.esperar("a", "RecibirMiPosicionRanking"));
  ASSERT_TRUE(mia && mia->size() == 1);
  if (gane) {
    ASSERT_EQ(lista->size(), 1u);
    EXPECT_EQ((*lista)[0].id, yo->id);
    EXPECT_EQ((*lista)[0].puntosmes, 10);
    EXPECT_EQ((*mia)[0].posicion, 1);
  } else {
    EXPECT_TRUE(lista->empty());
    EXPECT_EQ((*mia)[0].posicion, 0);
  }

  // The trace holds the match as the app saw it.
  std::ifstream f(traza);
  int deals = 0, results = 0, matches = 0;
  for (std::string l; std::getline(f, l);) {
    auto j = Json::parse(l);
    EXPECT_EQ(j["mesa"], "M-1");
    deals += j["ev"] == "deal";
    results += j["ev"] == "result";
    matches += j["ev"] == "match";
  }
  EXPECT_EQ(deals, v.juegos);
  EXPECT_EQ(results, v.juegos);
  EXPECT_EQ(matches, 1);
  std::filesystem::remove(traza);
}

TEST_F(PartidaReal, AWholeMatchAgainstExpertServerPlayers) {
  Servidor s({"--games-to-win", "3", "--bot-level", "experto", "--bot-delay", "0.05"});
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  ASSERT_TRUE(Identificar(c, "a", s));
  // The lobby names the level of every table.
  c.emitir("a", "ShowMesas");
  auto lista = GameOnLine::ReadMesas(*c.esperar("a", "Mesas"));
  ASSERT_TRUE(lista);
  for (const auto& m : lista->mesas) EXPECT_TRUE(m.experto);
  SentarConBots(c, "a", "M-2", 1);

  Vista v;
  v.asiento = 1;
  v.mesa = "M-2";
  int cartas = 0;
  Jugar(c, "a", v, [&](const std::string& n, const Recibido&) {
    cartas += n == "CartaMandadaCliente";
    return false;
  });
  ASSERT_TRUE(v.terminada);
  EXPECT_GE(std::max(v.marcador[0], v.marcador[1]), 3);
  EXPECT_GE(cartas, 15 * v.juegos);
  // Every bid, card and song of the experts passed the table's rules.
  EXPECT_FALSE(s.log().contiene("refused")) << s.log().texto();
}

TEST_F(PartidaReal, IllegalBidsCardsAndSongsAreRefusedAndTheTurnStays) {
  // One game to win: the side needs 1, so only pass may be bid.
  Servidor s({"--games-to-win", "1"});
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  ASSERT_TRUE(Identificar(c, "a", s));
  SentarConBots(c, "a", "M-2", 0);
  Vista v;
  v.asiento = 0;
  v.mesa = "M-2";
  Jugar(c, "a", v, [](const std::string& n, const Recibido& e) { return Es(n, e, "PedirApuesta", 0); });
  ASSERT_FALSE(v.terminada);

  c.emitir("a", "CartaMandadaServidor", CartaJson(v, v.mias[0]));  // a card while bidding
  c.emitir("a", "Apuesta", ApuestaJson(v, 3));                      // not a bid
  c.emitir("a", "Apuesta", ApuestaJson(v, Reglas::kSolo));          // above the side's need
  c.emitir("a", "Apuesta", ApuestaJson(v, Reglas::kPaso, 1));       // for another seat
  c.emitir("a", "Cante", Json{{"id", "M-2"}, {"jugador", 0}, {"palo", "oros"}, {"figura", "cantar"}, {"valor", 20}});
  c.emitir("a", "Apuesta", ApuestaJson(v, Reglas::kPaso));
  auto mia = c.esperar("a", "own MostrarApuesta");
  ASSERT_TRUE(mia);
  auto m = GameOnLine::ReadMostrarApuesta(*mia);
  EXPECT_EQ(m->jugador, 0);
  EXPECT_EQ(m->apuesta, Reglas::kPaso) << "a refused bid was taken";
  for (const char* linea : {"\"CartaMandadaServidor\" ", "\"Apuesta\" 3 of seat 0 at M-2 refused: not a bid",
                            "\"Apuesta\" 2 of seat 0 at M-2 refused: above what the side needs",
                            "\"jugador\" 1 is not the sender's seat", "\"Cante\" oros 20 of seat 0 at M-2 refused"})
    EXPECT_TRUE(s.log().esperar(linea)) << linea;
  v.nombres.push_back("own MostrarApuesta");

  // Now the first card turn of seat 0.
  Jugar(c, "a", v, [](const std::string& n, const Recibido& e) { return Es(n, e, "ManoCliente", 0); });
  ASSERT_FALSE(v.terminada);
  // A card it does not hold.
  std::optional<Carta> ajena;
  for (const Carta x : Reglas::BarajaOrdenada()) {
    bool jugada = false;
    for (const auto& [s2, y] : v.baza) jugada |= y == x;
    if (std::find(v.mias.begin(), v.mias.end(), x) == v.mias.end() && !jugada) ajena = x;
  }
  ASSERT_TRUE(ajena);
  c.emitir("a", "CartaMandadaServidor", CartaJson(v, *ajena));
  // A card the acceptance rule refuses, when the hand has one.
  std::optional<Carta> mala;
  for (const Carta& x : v.mias)
    if (!Reglas::AceptarCarta(x, v.mias, v.Trick(), v.triunfo)) mala = x;
  if (mala) c.emitir("a", "CartaMandadaServidor", CartaJson(v, *mala));
  // No side holds the right to sing in the first trick.
  c.emitir("a", "Cante", Json{{"id", "M-2"}, {"jugador", 0}, {"palo", "copas"}, {"figura", "cantar"}, {"valor", 20}});
  const Carta buena = v.Primera();
  c.emitir("a", "CartaMandadaServidor", CartaJson(v, buena));
  auto jugada = c.esperar("a", "CartaMandadaCliente", 10s, [](const Json& p) {
    auto x = GameOnLine::ReadCartaMandadaCliente(p);
    return x && x->jugador == 0;
  });
  ASSERT_TRUE(jugada);
  auto x = GameOnLine::ReadCartaMandadaCliente(*jugada);
  EXPECT_EQ(*Reglas::CartaDeNombres(x->palo, x->figura), buena);
  EXPECT_TRUE(s.log().esperar("refused: not in the hand"));
  if (mala) {
    EXPECT_TRUE(s.log().esperar("refused: refused by the acceptance rule"));
  }
  EXPECT_TRUE(s.log().esperar("\"Cante\" copas 20 of seat 0 at M-2 refused"));
}

TEST_F(PartidaReal, AnAppThatDropsOutComesBackToTheGameAsItStands) {
  const auto traza = std::filesystem::temp_directory_path() / ("tapete-server-rejoin-" + std::to_string(getpid()));
  Servidor s({"--games-to-win", "5", "--turn-time", "0.2", "--trace", traza.string()});
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  auto a = Identificar(c, "a", s);
  ASSERT_TRUE(a);
  ASSERT_TRUE(Identificar(c, "b", s));
  c.emitir("b", "PlayerMesa", RegistroMesa("M-3", 1));
  ASSERT_TRUE(c.esperar("b", "UnidoMesa"));
  SentarConBots(c, "a", "M-3", 0);
  std::optional<GameOnLine::DatosPartida> deA;
  for (;;) {  // the mano gets the "own " twin
    auto e = c.siguiente("a");
    ASSERT_TRUE(e);
    if (Sin(e->nombre) == "DatosPartida") {
      deA = GameOnLine::ReadDatosPartida(e->payload);
      break;
    }
  }
  ASSERT_TRUE(deA);
  c.cerrar("a");  // gone: its seat is played for

  // B plays until a card turn of its own with tricks won already and cards in the trick in
  // play, once the gone seat has been played for (the partner of a lone declarer sits a game
  // out), and holds the game there: the piles and the trick are what a rejoining app must get.
  Vista v;
  v.asiento = 1;
  v.mesa = "M-3";
  Jugar(c, "b", v, [&](const std::string& n, const Recibido& e) {
    return Es(n, e, "ManoCliente", 1) && v.bazas > 0 && !v.baza.empty() &&
           s.log().contiene("M-3: seat 0 played for");
  });
  ASSERT_FALSE(v.terminada) << "seat 0 was never played for\n" << s.log().texto();

  ASSERT_TRUE(Identificar(c, "a2", s, a->id, a->token));
  c.emitir("a2", "PlayerMesa", RegistroMesa("M-3", 0));
  auto u = GameOnLine::ReadUnidoMesa(*c.esperar("a2", "UnidoMesa"));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->cod, "1");
  auto r = GameOnLine::ReadDatosReconectarPartida(*c.esperar("a2", "DatosReconectarPartida"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->njugadores, 4);
  // Seat 0 gets back its own cards and the trump where they were dealt, and the cards played so
  // far; nothing else of the other hands.
  ASSERT_EQ(r->cartas.size(), 20u);
  // B may have played on into a later game before the stop came: the deal to compare with is
  // the table's last one, as the server traced it.
  Json ultimo;
  {
    std::ifstream in(traza);
    for (std::string linea; std::getline(in, linea);) {
      Json e = Json::parse(linea, nullptr, false);
      if (!e.is_discarded() && e.value("ev", "") == "deal" && e.value("mesa", "") == "M-3") ultimo = e;
    }
  }
  std::filesystem::remove(traza);
  ASSERT_TRUE(ultimo.is_object() && ultimo["deck"].size() == 20u) << "no deal of M-3 in the trace";
  std::vector<EntradaVista> jugadas;
  for (const auto& pila : v.pilas)
    for (const auto& e : pila)
      if (e.figura != "cantar") jugadas.push_back(e);
  for (const auto& [s2, k] : v.baza)
    jugadas.push_back({std::string(Reglas::NombrePalo(k.palo)), std::string(Reglas::NombreFigura(k.figura))});
  std::size_t vistas = 0;
  for (int i = 0; i < 20; ++i) {
    const auto& x = r->cartas[i];
    if (Reglas::AsientoDeCarta(i, v.mano) == 0 || i == Reglas::kPosicionTriunfo) {
      EXPECT_EQ((EntradaVista{x.palo, x.figura}),
                (EntradaVista{ultimo["deck"][i][0].get<std::string>(), ultimo["deck"][i][1].get<std::string>()}))
          << "slot " << i;
      continue;
    }
    if (x.palo.empty() && x.figura.empty()) continue;
    ++vistas;
    EXPECT_NE(std::find(jugadas.begin(), jugadas.end(), EntradaVista{x.palo, x.figura}), jugadas.end())
        << "slot " << i << " shows " << x.palo << " " << x.figura << ", not played yet";
  }
  EXPECT_GT(vistas, 0u) << "the cards played by the other seats come with their faces";
  EXPECT_EQ(r->mano, v.mano);
  EXPECT_FALSE(r->apostando);
  EXPECT_EQ(r->ultimojugadorrecibetokenjugar, 1);
  EXPECT_EQ(r->apuesta, v.contrato);
  if (v.contrato > 1) {
    EXPECT_EQ(r->jugadorapuesta, v.declarante);
  }
  std::vector<std::pair<int, Carta>> trick;
  for (const auto& e : r->cartasmano) trick.push_back({e.jugador, *Reglas::CartaDeNombres(e.palo, e.figura)});
  EXPECT_EQ(trick, v.baza);
  for (int eq = 0; eq < 2; ++eq) {
    std::vector<EntradaVista> pila;
    for (const auto& e : eq == 0 ? r->cartasrojo : r->cartasazul) pila.push_back({e.palo, e.figura});
    EXPECT_EQ(pila, v.pilas[eq]) << "pile " << eq;
  }

  // Play goes on, and the returned app sees it.
  c.emitir("b", "CartaMandadaServidor", CartaJson(v, v.Primera()));
  EXPECT_TRUE(c.esperar("a2", "CartaMandadaCliente", 10s, [](const Json& p) {
    auto x = GameOnLine::ReadCartaMandadaCliente(p);
    return x && x->jugador == 1;
  }));
  EXPECT_FALSE(s.log().contiene(a->token)) << "a token was logged";
}

TEST_F(PartidaReal, TheRematchStartsANewMatchForThoseWhoAskAndALeaverIsReplaced) {
  Servidor s({"--games-to-win", "1"});
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  auto a = Identificar(c, "a", s);
  auto b = Identificar(c, "b", s);
  ASSERT_TRUE(a && b);
  c.emitir("b", "PlayerMesa", RegistroMesa("M-6", 2));
  ASSERT_TRUE(c.esperar("b", "UnidoMesa"));
  SentarConBots(c, "a", "M-6", 0);
  Vista va, vb;
  va.asiento = 0;
  vb.asiento = 2;
  va.mesa = vb.mesa = "M-6";
  JugarJuntos(c, {{"a", &va}, {"b", &vb}});

  // Both ask in time: a new match at the same table, from no games.
  c.emitir("a", "Revancha");
  c.emitir("b", "Revancha");
  auto nuevaPartida = [](const std::string& n, const Recibido& e) {
    auto d = n == "DatosPartida" ? GameOnLine::ReadDatosPartida(e.payload) : std::nullopt;
    return d && d->juegosequiporojo == 0 && d->juegosequipoazul == 0;
  };
  va.terminada = vb.terminada = false;
  va.marcador = vb.marcador = {};
  Jugar(c, "a", va, nuevaPartida);
  ASSERT_FALSE(va.terminada);

  // A leaves in the middle of it: a server player takes the seat and the match goes on to its end.
  c.emitir("a", "AbandonarMesa");
  bool relevo = false;
  Jugar(c, "b", vb, [&](const std::string& n, const Recibido& e) {
    if (n == "DatosJugadores") {
      auto r = GameOnLine::ReadDatosJugadores(e.payload);
      relevo |= r && !r->jugadores[0].libre && r->jugadores[0].type != "person";
    }
    return false;
  });
  EXPECT_TRUE(vb.terminada);
  EXPECT_TRUE(relevo) << "seat 0 was not taken over";
  EXPECT_EQ(vb.juegos, 2) << "the rematch dealt no game";

  // A is free to sit elsewhere.
  c.emitir("a", "PlayerMesa", RegistroMesa("M-8", 1));
  auto u = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->cod, "0");
}

TEST_F(PartidaReal, SittingDownAfterAMatchCountsAsAskingForTheRematch) {
  Servidor s({"--games-to-win", "1"});
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  ASSERT_TRUE(Identificar(c, "a", s));
  ASSERT_TRUE(Identificar(c, "x", s));
  ASSERT_TRUE(Identificar(c, "b", s));
  c.emitir("x", "PlayerMesa", RegistroMesa("M-10", 1));
  ASSERT_TRUE(c.esperar("x", "UnidoMesa"));
  SentarConBots(c, "a", "M-10", 0);
  Vista va, vx;
  va.asiento = 0;
  vx.asiento = 1;
  va.mesa = vx.mesa = "M-10";
  JugarJuntos(c, {{"a", &va}, {"x", &vx}});

  // X goes; B takes its seat before the rematch window closes; A asks for the rematch.
  c.emitir("x", "AbandonarMesa");
  ASSERT_TRUE(c.esperar("a", "DatosJugadores", 10s, [](const Json& p) {
    auto r = GameOnLine::ReadDatosJugadores(p);
    return r && r->jugadores[1].libre;
  }));
  c.emitir("b", "PlayerMesa", RegistroMesa("M-10", 1));
  auto u = GameOnLine::ReadUnidoMesa(*c.esperar("b", "UnidoMesa"));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->cod, "0");
  c.emitir("a", "Revancha");
  Vista vb;
  vb.asiento = 1;
  vb.mesa = "M-10";
  Jugar(c, "b", vb, [](const std::string& n, const Recibido&) { return n == "DatosPartida"; });
  EXPECT_EQ(vb.juegos, 1) << "the new match did not start with the newcomer";
}

TEST_F(PartidaReal, ASeatWhoseAppIsGoneIsPlayedForAfterTheTurnTimeAndTheTableNeverStalls) {
  Servidor s({"--games-to-win", "1", "--turn-time", "0.2"});
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  auto a = Identificar(c, "a", s);
  ASSERT_TRUE(a);
  SentarConBots(c, "a", "M-11", 3);
  for (;;) {
    auto e = c.siguiente("a", 20s);
    ASSERT_TRUE(e) << "no deal came";
    if (Sin(e->nombre) == "DatosPartida") break;
  }
  // The app goes away for good: the server passes and plays for its seat.
  c.cerrar("a");
  EXPECT_TRUE(s.log().esperar("match over at M-11", 60s)) << "the table stalled\n" << s.log().texto();
  EXPECT_TRUE(s.log().contiene("M-11: seat 3 played for"));
  EXPECT_FALSE(s.log().contiene("refused"));

  ASSERT_TRUE(Identificar(c, "a2", s, a->id, a->token));
  c.emitir("a2", "PedirRankingGanadores");
  auto g = GameOnLine::ReadRecibirRankingGanadores(*c.esperar("a2", "RecibirRankingGanadores"));
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->empty()) << "no month has ended yet";
}
