// tapete-server's private tables (a code, its bound, the limit on wrong codes) and its
// spectators (what they get, the lobby's count, the bound, read-only chat).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sys/stat.h>

#include "Apps.h"
#include "CartasNombradas.h"
#include "GameOnLine/Privadas.h"
#include "GameOnLine/RegistrosJson.h"
#include "Reglas/Carta.h"

using namespace prueba;

namespace {

class PrivadasReal : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st{};
    ASSERT_EQ(stat((std::string(TAPETE_INTEROP_DIR) + "/node_modules/socket.io-client").c_str(), &st), 0)
        << "npm peers missing: run `npm ci` in tests/interop (./test does)";
  }
};

Json Unirse(const std::string& codigo, int asiento) {
  return GameOnLine::ToJson(GameOnLine::UnirseMesaPrivada{codigo, asiento});
}
Json Mirar(const std::string& mesa) { return GameOnLine::ToJson(GameOnLine::MirarMesa{mesa}); }

std::optional<GameOnLine::MesaPrivadaCreada> Crear(Clientes& c, const std::string& quien) {
  c.emitir(quien, "CrearMesaPrivada");
  auto p = c.esperar(quien, "MesaPrivadaCreada");
  if (!p) return std::nullopt;
  return GameOnLine::ReadMesaPrivadaCreada(*p);
}

int Error(Clientes& c, const std::string& quien) {
  auto e = c.esperar(quien, "MensajeError");
  if (!e) return -1;
  auto m = GameOnLine::ReadMensajeError(*e);
  return m ? m->codigo : -1;
}

// The next deal `quien` gets, its own (the mano's) or not.
bool Reparto(Clientes& c, const std::string& quien) {
  while (auto e = c.siguiente(quien, 20s))
    if (e->nombre == "DatosPartida" || e->nombre == "own DatosPartida") return true;
  return false;
}

}  // namespace

TEST_F(PrivadasReal, ATableByItsCodeSeatsChatsAndGoesWithItsLastPlayer) {
  Servidor s({"--turn-time", "0.1"});
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  auto a = Identificar(c, "a", s);
  auto b = Identificar(c, "b", s);
  auto x = Identificar(c, "x", s);
  ASSERT_TRUE(a && b && x);
  c.emitir("x", "ShowMesas");
  ASSERT_TRUE(c.esperar("x", "Mesas"));

  auto creada = Crear(c, "a");
  ASSERT_TRUE(creada);
  EXPECT_TRUE(std::regex_match(creada->codigo, std::regex("[23456789ABCDEFGHJKLMNPQRSTUVWXYZ]{6}"))) << creada->codigo;
  EXPECT_EQ(creada->mesa.rfind("P-", 0), 0u) << creada->mesa;
  EXPECT_EQ(creada->mesa.find(creada->codigo), std::string::npos) << "the key tells the code";
  EXPECT_FALSE(s.log().contiene(creada->codigo)) << "the code was logged";

  // Case and spaces as a person types them; the answer names the table's key.
  std::string tecleado = creada->codigo.substr(0, 3) + " " + creada->codigo.substr(3);
  for (char& ch : tecleado) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  c.emitir("b", "UnirseMesaPrivada", Unirse(tecleado, 2));
  auto ub = GameOnLine::ReadUnidoMesa(*c.esperar("b", "UnidoMesa"));
  ASSERT_TRUE(ub && ub->message);
  EXPECT_EQ(ub->cod, "0");
  EXPECT_EQ(ub->mesa, creada->mesa);
  EXPECT_EQ(ub->message->jugadores[2].name, b->name);
  EXPECT_TRUE(c.esperar("b", "own ComenzarPartida"));

  // The key alone seats nobody who does not sit there already.
  c.emitir("x", "PlayerMesa", RegistroMesa(creada->mesa, 0));
  EXPECT_EQ(Error(c, "x"), 1);
  // Nor is the table in the lobby: the 35 stay as they were.
  c.emitir("x", "ShowMesas");
  auto lobby = c.esperar("x", "Mesas");
  ASSERT_TRUE(lobby);
  auto lista = GameOnLine::ReadMesas(*lobby);
  ASSERT_TRUE(lista);
  for (const auto& m : lista->mesas) EXPECT_EQ(m.njugadores, 0);

  c.emitir("a", "UnirseMesaPrivada", Unirse(creada->codigo, 2));
  EXPECT_EQ(Error(c, "a"), 4) << "seat 2 is taken";
  c.emitir("a", "UnirseMesaPrivada", Unirse(creada->codigo, 0));
  auto ua = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
  ASSERT_TRUE(ua && ua->message);
  // Sending the key back (as the table screen does) keeps the seat.
  c.emitir("a", "PlayerMesa", RegistroMesa(creada->mesa, 0));
  EXPECT_TRUE(c.esperar("a", "UnidoMesa"));

  c.emitir("b", "MensajeChat", GameOnLine::ToJson(GameOnLine::MiMensajeChat{"b", "hola"}));
  auto chat = GameOnLine::ReadMensajeChat(*c.esperar("a", "MensajeChat"));
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->mensaje, "hola");

  for (const char* q : {"a", "b"}) c.emitir(q, "AbandonarMesa");
  ASSERT_TRUE(s.log().esperar("closed: its last player left"));
  c.emitir("x", "UnirseMesaPrivada", Unirse(creada->codigo, 1));
  EXPECT_EQ(Error(c, "x"), GameOnLine::kCodigoErroneo.cod) << "the code outlived its table";
}

TEST_F(PrivadasReal, WrongCodesAreCountedPerConnectionAndAFullWindowRefusesEvenTheRightOne) {
  Servidor s;
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  auto g = Identificar(c, "g", s);
  ASSERT_TRUE(a && g);
  auto creada = Crear(c, "a");
  ASSERT_TRUE(creada);
  std::string otro = creada->codigo;
  otro[0] = otro[0] == 'A' ? 'B' : 'A';
  // Malformed or just wrong: each is a wrong code.
  const std::vector<std::string> malos{"", "ABC", "0OI1LL", otro, creada->codigo + "2"};
  ASSERT_EQ(static_cast<int>(malos.size()), GameOnLine::kIntentosCodigo);
  for (const std::string& m : malos) {
    c.emitir("g", "UnirseMesaPrivada", Unirse(m, 1));
    EXPECT_EQ(Error(c, "g"), GameOnLine::kCodigoErroneo.cod) << "\"" << m << "\"";
  }
  c.emitir("g", "UnirseMesaPrivada", Unirse(creada->codigo, 1));
  EXPECT_EQ(Error(c, "g"), GameOnLine::kDemasiadosIntentos.cod);
  c.emitir("g", "UnirseMesaPrivada", Json{{"codigo", creada->codigo}});  // no seat: dropped
  c.emitir("g", "UnirseMesaPrivada", Unirse(creada->codigo, 1));
  EXPECT_EQ(Error(c, "g"), GameOnLine::kDemasiadosIntentos.cod);
  EXPECT_FALSE(c.esperar("g", "UnidoMesa", std::chrono::milliseconds(300)));

  // Another connection has its own count.
  auto h = Identificar(c, "h", s);
  ASSERT_TRUE(h);
  c.emitir("h", "UnirseMesaPrivada", Unirse(creada->codigo, 1));
  EXPECT_TRUE(c.esperar("h", "UnidoMesa"));
}

TEST_F(PrivadasReal, PrivateTablesAreBoundedAndAWaitingOneIsReplacedByItsCreator) {
  Servidor s({"--max-private-tables", "1"});
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  auto b = Identificar(c, "b", s);
  ASSERT_TRUE(a && b);
  auto primera = Crear(c, "a");
  ASSERT_TRUE(primera);
  c.emitir("b", "CrearMesaPrivada");
  EXPECT_EQ(Error(c, "b"), GameOnLine::kSinMesasPrivadas.cod);
  // Nobody sat at the first: making another replaces it, and its code no longer seats anyone.
  auto segunda = Crear(c, "a");
  ASSERT_TRUE(segunda);
  EXPECT_NE(segunda->codigo, primera->codigo);
  c.emitir("b", "UnirseMesaPrivada", Unirse(primera->codigo, 0));
  EXPECT_EQ(Error(c, "b"), GameOnLine::kCodigoErroneo.cod);
  c.emitir("b", "UnirseMesaPrivada", Unirse(segunda->codigo, 0));
  ASSERT_TRUE(c.esperar("b", "UnidoMesa"));
  // Its creator gone, a table somebody sits at stays: its code still seats a newcomer.
  c.cerrar("a");
  ASSERT_TRUE(s.log().esperar("disconnected"));
  auto d = Identificar(c, "d", s);
  ASSERT_TRUE(d);
  c.emitir("d", "UnirseMesaPrivada", Unirse(segunda->codigo, 1));
  EXPECT_TRUE(c.esperar("d", "UnidoMesa"));
}

TEST_F(PrivadasReal, APlayerDroppedMidMatchComesBackToItsPrivateSeatByTheKey) {
  // A match long enough to be on when the player is back.
  Servidor s({"--turn-time", "0.2", "--bot-delay", "0.3", "--games-to-win", "3"});
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  ASSERT_TRUE(a);
  auto creada = Crear(c, "a");
  ASSERT_TRUE(creada);
  c.emitir("a", "UnirseMesaPrivada", Unirse(creada->codigo, 3));
  auto u = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
  ASSERT_TRUE(u && u->message);
  c.emitir("a", "LevantarBots", u->message->jugadoresJson);
  ASSERT_TRUE(Reparto(c, "a"));
  c.cerrar("a");
  ASSERT_TRUE(s.log().esperar("disconnected"));

  auto otra = Identificar(c, "a2", s, a->id, a->token);
  ASSERT_TRUE(otra);
  c.emitir("a2", "PlayerMesa", RegistroMesa(creada->mesa, 3));
  auto vuelta = GameOnLine::ReadUnidoMesa(*c.esperar("a2", "UnidoMesa"));
  ASSERT_TRUE(vuelta);
  EXPECT_EQ(vuelta->cod, "1");
  auto datos = GameOnLine::ReadDatosReconectarPartida(*c.esperar("a2", "DatosReconectarPartida"));
  ASSERT_TRUE(datos);
  EXPECT_EQ(datos->njugadores, 4);
  EXPECT_EQ(datos->cartas.size(), 20u);
}

TEST_F(PrivadasReal, ASpectatorGetsWhatEveryoneSeesIsCountedInTheLobbyAndReadsTheChatOnly) {
  // A match that lasts the whole test.
  Servidor s({"--turn-time", "0.1", "--bot-delay", "0.05", "--max-spectators", "1", "--games-to-win", "11"});
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  auto v = Identificar(c, "v", s);
  auto w = Identificar(c, "w", s);
  auto l = Identificar(c, "l", s);
  ASSERT_TRUE(a && v && w && l);
  c.emitir("l", "ShowMesas");
  ASSERT_TRUE(c.esperar("l", "Mesas"));

  // Nothing to watch at an empty table, nor a table that does not exist or is private.
  auto priv = Crear(c, "w");
  ASSERT_TRUE(priv);
  for (const std::string& m : {std::string("M-3"), std::string("M-99"), priv->mesa}) {
    c.emitir("v", "MirarMesa", Mirar(m));
    EXPECT_GT(Error(c, "v"), 0) << m;
  }

  c.emitir("a", "PlayerMesa", RegistroMesa("M-3", 1));
  auto u = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
  ASSERT_TRUE(u && u->message);
  c.emitir("a", "LevantarBots", u->message->jugadoresJson);
  ASSERT_TRUE(Reparto(c, "a"));

  c.emitir("v", "MirarMesa", Mirar("M-3"));
  auto d = GameOnLine::ReadDatosEspectador(*c.esperar("v", "DatosEspectador"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->mesa, "M-3");
  EXPECT_EQ(d->espectadores, 1);
  EXPECT_EQ(d->partida.njugadores, 4);
  EXPECT_EQ(d->partida.jugadores[1].name, a->name);
  ASSERT_EQ(d->partida.cartas.size(), 20u);
  // Only the trump and the cards played have a face.
  std::set<std::pair<std::string, std::string>> jugadas;
  for (const auto& pila : {d->partida.cartasrojo, d->partida.cartasazul, d->partida.cartasmano})
    for (const auto& x : pila) jugadas.insert({x.palo, x.figura});
  int conCara = 0;
  for (int i = 0; i < 20; ++i) {
    const auto& x = d->partida.cartas[i];
    if (x.palo.empty()) continue;
    ++conCara;
    EXPECT_TRUE(i == 19 || jugadas.count({x.palo, x.figura})) << "slot " << i << " shows " << x.palo << " " << x.figura;
  }
  EXPECT_GE(conCara, 1) << "the trump at least";

  auto conCuenta = [](int n) {
    return [n](const Json& p) {
      auto m = GameOnLine::ReadMesasCambiadas(p);
      if (!m) return false;
      for (const auto& x : *m)
        if (x.mesa == 3) return x.datos.espectadores == n;
      return false;
    };
  };
  EXPECT_TRUE(c.esperar("l", "MesasCambiadas", 10s, conCuenta(1))) << "the lobby does not count the spectator";

  // The bound: a second spectator is refused.
  c.emitir("w", "MirarMesa", Mirar("M-3"));
  EXPECT_EQ(Error(c, "w"), GameOnLine::kMesaSinSitio.cod);

  // The chat: read, not written.
  c.emitir("a", "MensajeChat", GameOnLine::ToJson(GameOnLine::MiMensajeChat{"a", "buenas"}));
  auto leido = GameOnLine::ReadMensajeChat(*c.esperar("v", "MensajeChat"));
  ASSERT_TRUE(leido);
  EXPECT_EQ(leido->mensaje, "buenas");
  c.emitir("v", "MensajeChat", GameOnLine::ToJson(GameOnLine::MiMensajeChat{"v", "yo no"}));
  EXPECT_TRUE(s.log().esperar("who sits at no table: dropped"));

  // A seat taken is refused as it is to anyone; the spectator keeps watching.
  c.emitir("v", "PlayerMesa", RegistroMesa("M-3", 1));
  EXPECT_EQ(Error(c, "v"), 4);

  // What it gets through a game end: the public events only, no "own", no hidden hand.
  ASSERT_TRUE(c.esperar("v", "CartaMandadaCliente", 30s)) << "the next card";
  std::set<std::string> nombres;
  for (const Recibido& e : c.tomar("v")) nombres.insert(e.nombre);
  ASSERT_TRUE(c.esperar("v", "GanadorManoCliente", 20s));
  for (const Recibido& e : c.tomar("v")) nombres.insert(e.nombre);
  for (const std::string& n : nombres) EXPECT_NE(n.rfind("own ", 0), 0u) << n;
  EXPECT_TRUE(nombres.count("CartaMandadaCliente"));

  c.emitir("v", "DejarDeMirar");
  EXPECT_TRUE(c.esperar("l", "MesasCambiadas", 10s, conCuenta(0)));
  c.tomar("v");
  ASSERT_TRUE(c.esperar("a", "CartaMandadaCliente", 40s));
  EXPECT_TRUE(c.tomar("v").empty()) << "events after \"DejarDeMirar\"";
  // Now the other may watch.
  c.emitir("w", "MirarMesa", Mirar("M-3"));
  EXPECT_TRUE(c.esperar("w", "DatosEspectador"));
}

TEST_F(PrivadasReal, ASpectatorsDealNamesTheTrumpAlone) {
  Servidor s({"--turn-time", "0.1"});
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  auto v = Identificar(c, "v", s);
  ASSERT_TRUE(a && v);
  c.emitir("a", "PlayerMesa", RegistroMesa("M-8", 0));
  auto u = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
  ASSERT_TRUE(u && u->message);
  // Watching from the waiting room: every deal comes to the spectator.
  c.emitir("v", "MirarMesa", Mirar("M-8"));
  auto d = GameOnLine::ReadDatosEspectador(*c.esperar("v", "DatosEspectador"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->partida.njugadores, 1);
  c.emitir("a", "LevantarBots", u->message->jugadoresJson);
  auto reparto = c.esperar("v", "DatosPartida", 20s);
  ASSERT_TRUE(reparto);
  std::vector<Reglas::Carta> nombradas;
  CartasNombradas(*reparto, nombradas);
  auto p = GameOnLine::ReadDatosPartida(*reparto);
  ASSERT_TRUE(p);
  ASSERT_EQ(nombradas.size(), 1u) << reparto->dump();
  EXPECT_EQ(Reglas::CartaDeNombres(p->cartas[19].palo, p->cartas[19].figura), nombradas[0]);
}
