// tapete-server outside the match: identities, profile, lobby, joining, chat, background,
// limits, bad input, stopping.
#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>

#include "Apps.h"
#include "PlayerStore.h"
#include "Temporada.h"
#include "platform/LocalTime.h"

using namespace prueba;

namespace {

class ServidorReal : public ConClientesNpm {};

// regex_match has to match the whole string, so an empty string, a capital letter or a single
// stray character makes this false.
bool EsHex(const std::string& s) { return std::regex_match(s, std::regex("[0-9a-f]+")); }

}  // namespace

TEST_F(ServidorReal, IssuesAnIdentityAndBindsItAgainButNotAForgedOne) {
  Servidor s;
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;

  // A request before "PlayerData" is ignored: the first "Mesas" follows the identity.
  ASSERT_TRUE(c.abrir("a", s.url()));
  c.emitir("a", "ShowMesas");
  c.emitir("a", "PlayerData", RegistroIdentidad("", ""));
  c.emitir("a", "ShowMesas");
  ASSERT_TRUE(c.esperar("a", "Mesas"));
  // The exact order is the proof: had the early "ShowMesas" been answered, a "Mesas" would stand
  // before "SincronizarDatos" here.
  EXPECT_EQ(c.historial("a"), (std::vector<std::string>{"SincronizarDatos", "Mesas"}));
  ASSERT_TRUE(s.log().esperar("before \"PlayerData\": ignored"));
  c.tomar("a");

  c.emitir("a", "PlayerData", RegistroIdentidad("", ""));
  // This reply supplies the id and token that connections "b" and "c" present below.
  auto id = GameOnLine::ReadSincronizarDatos(*c.esperar("a", "SincronizarDatos"));
  ASSERT_TRUE(id);
  EXPECT_FALSE(id->id.empty());
  EXPECT_EQ(id->token.size(), 64u);
  EXPECT_TRUE(EsHex(id->token));
  EXPECT_TRUE(std::regex_match(id->name, std::regex("Jugador[0-9]{4}"))) << id->name;
  EXPECT_EQ(id->idavatar, -1);
  EXPECT_EQ(id->voz, 0);
  EXPECT_EQ(id->puntos, 0);

  // The same id and token from another connection: the same player, the old connection closed.
  auto otra = Identificar(c, "b", s, id->id, id->token);
  ASSERT_TRUE(otra);
  EXPECT_EQ(otra->id, id->id);
  EXPECT_EQ(otra->name, id->name);
  EXPECT_EQ(otra->token, id->token);
  EXPECT_TRUE(c.esperarEstado("a", "close")) << "the older connection stays open";

  // A token that does not verify gets a new identity.
  std::string forjado = id->token;
  // Only the first digit changes, '0' to '1' or anything else to '0', so the forged token always
  // differs from the real one but keeps its length and hex alphabet. It can then be refused only
  // by verification, not for its shape.
  forjado[0] = forjado[0] == '0' ? '1' : '0';
  auto falsa = Identificar(c, "c", s, id->id, forjado);
  ASSERT_TRUE(falsa);
  EXPECT_NE(falsa->id, id->id);
  EXPECT_NE(falsa->name, id->name);
  EXPECT_TRUE(s.log().esperar("do not verify"));

  // Checked last, so the log searched covers the issue of the token, its second use and the
  // refusal.
  EXPECT_FALSE(s.log().contiene(id->token)) << "a token was logged";
}

TEST_F(ServidorReal, KeepsIdentitiesAcrossAKillAndStopsCleanlyOnSigterm) {
  // The process id in the folder name keeps test processes that run at the same time out of each
  // other's database.
  auto dir = std::filesystem::temp_directory_path() / ("tapete-kill-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string db = (dir / "server.db").string();
  GameOnLine::Identidad id;
  {
    // The inner block ends the first server and its clients before the second server opens the
    // same database file.
    Servidor s({}, db);
    ASSERT_TRUE(s.listo()) << s.log().texto();
    Clientes c;
    auto x = Identificar(c, "a", s);
    ASSERT_TRUE(x);
    id = *x;
    // The lambda is called on the spot, which builds the record inside the argument list; only the
    // name is set.
    c.emitir("a", "ChangeNick", [&] {
      tapete::DataPlayer d;
      d.name = "Superviviente";
      return Registro(d);
    }());
    // The reply must arrive before the kill. Without this wait the signal could overtake the
    // request, and the nick would be lost for a reason the test is not about.
    ASSERT_TRUE(c.esperar("a", "ChangeNickOK"));
    // SIGKILL cannot be caught, so no shutdown code runs and whatever the second server finds was
    // stored while the first was still working. The status is 128 + 9 = 137.
    EXPECT_EQ(s.parar(SIGKILL), 128 + SIGKILL);
  }
  Servidor s({}, db);
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  auto otra = Identificar(c, "a", s, id.id, id.token);
  ASSERT_TRUE(otra);
  EXPECT_EQ(otra->id, id.id);
  EXPECT_EQ(otra->name, "Superviviente");
  // Zero means the server handled the signal and returned normally; a death by SIGTERM would be
  // reported as 128 + 15 = 143, in the way of the SIGKILL above.
  EXPECT_EQ(s.parar(SIGTERM), 0) << s.log().texto();
  EXPECT_TRUE(s.log().contiene("SIGTERM, stopping"));
  std::filesystem::remove_all(dir);
}

TEST_F(ServidorReal, RefusesBadCommandLineValuesWithExitCode2) {
  // Each row gets its own process. 70000 is above 65535, the highest port; "--background-time"
  // stands last with no value after it; the last row is an option the server does not know.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--port", "70000"}, {"--games-to-win", "0"}, {"--bot-delay", "-1"}, {"--turn-time", "abc"},
           {"--background-time"}, {"--nonsense"}}) {
    std::vector<std::string> argv{TAPETE_SERVER};
    argv.insert(argv.end(), args.begin(), args.end());
    Proceso p(argv, true);
    EXPECT_EQ(p.esperarFin(), 2) << args[0];
    EXPECT_TRUE(p.contiene("tapete-server: ")) << p.texto();
  }
  // Asking for help is not an error: exit code 0, where the bad values above give 2.
  Proceso ayuda({TAPETE_SERVER, "--help"}, false);
  EXPECT_EQ(ayuda.esperarFin(), 0);
  EXPECT_TRUE(ayuda.contiene("--turn-time"));
}

TEST_F(ServidorReal, NickRules) {
  Servidor s;
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  auto b = Identificar(c, "b", s);
  // Both identities are needed before the table of cases is built: a's name is the expected nick
  // after each early refusal, and b's is the nick already taken.
  ASSERT_TRUE(a && b);

  // The record's "idavatar" is the avatar chosen with the nick: kept with an accepted nick when
  // the player's points allow it (a new player: below 24).
  struct Caso {
    std::string nick;
    std::string idavatar;
    bool ok;
    std::string queda;     // the nick afterwards
    int avatarQueda;       // the avatar afterwards
  };
  // The rows run in order on one player, so each expected value depends on the rows before it. The
  // avatar 13 taken with "Pepa la Grande" is still there two rows later, since neither "24" nor
  // "siete" replaces it, until "-1" does. The last two rows send the same nick twice: a player's
  // own nick does not count as taken.
  const std::vector<Caso> casos{
      {"", "-1", false, a->name, -1},
      {"    ", "5", false, a->name, -1},                    // a refused nick takes no avatar
      {"12345678901234567", "-1", false, a->name, -1},       // 17 characters
      {"Uno\tDos", "-1", false, a->name, -1},                  // a control character
      {b->name, "7", false, a->name, -1},                     // taken by another player
      {"  Pepa la Grande ", "13", true, "Pepa la Grande", 13},  // trimmed; the avatar with it
      {"1234567890123456", "24", true, "1234567890123456", 13}, // 16 characters; 24 is not allowed
      {"ÁngelesÑoño", "siete", true, "ÁngelesÑoño", 13},
      {"ÁngelesÑoño", "-1", true, "ÁngelesÑoño", -1},
  };
  for (const Caso& k : casos) {
    tapete::DataPlayer d;
    d.id = a->id;
    d.name = k.nick;
    d.idavatar = k.idavatar;
    c.emitir("a", "ChangeNick", Registro(d));
    const std::string respuesta = k.ok ? "ChangeNickOK" : "ChangeNickError";
    ASSERT_TRUE(c.esperar("a", respuesta)) << "\"" << k.nick << "\" wanted " << respuesta;
    // Identifying again with the same id and token makes the server send the player's data back,
    // which shows what was kept and not just which reply was given.
    c.emitir("a", "PlayerData", RegistroIdentidad(a->id, a->token));
    auto ahora = GameOnLine::ReadSincronizarDatos(*c.esperar("a", "SincronizarDatos"));
    EXPECT_EQ(ahora->name, k.queda) << "\"" << k.nick << "\"";
    EXPECT_EQ(ahora->idavatar, k.avatarQueda) << "\"" << k.nick << "\" " << k.idavatar;
  }
}

TEST_F(ServidorReal, AvatarWithinThePointsAllowanceAndVoiceZeroOrOne) {
  Servidor s;
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  ASSERT_TRUE(a);
  // No reply to a change of avatar or voice is awaited in this test. This request goes out after
  // the change on the same connection, so its answer shows the state once the change was accepted
  // or ignored.
  auto estado = [&] {
    c.emitir("a", "PlayerData", RegistroIdentidad(a->id, a->token));
    return *GameOnLine::ReadSincronizarDatos(*c.esperar("a", "SincronizarDatos"));
  };
  auto avatar = [&](const std::string& v) {
    tapete::DataPlayer d;
    d.idavatar = v;
    c.emitir("a", "ChangeAvatar", Registro(d));
  };
  auto voz = [&](int v) {
    tapete::DataPlayer d;
    d.voz = v;
    c.emitir("a", "ChangeVoz", Registro(d));
  };
  avatar("23");  // the last of the 24 a new player may use
  EXPECT_EQ(estado().idavatar, 23);
  // A refused value has to follow an accepted one: the 23 that stays shows that 24 was ignored,
  // and not clamped or reset to -1.
  avatar("24");
  EXPECT_EQ(estado().idavatar, 23);
  avatar("siete");
  EXPECT_EQ(estado().idavatar, 23);
  avatar("-1");
  EXPECT_EQ(estado().idavatar, -1);
  voz(1);
  EXPECT_EQ(estado().voz, 1);
  // The voice is 1 by now, so an ignored 2 can be told from a reset to 0.
  voz(2);
  EXPECT_EQ(estado().voz, 1);
}

TEST_F(ServidorReal, LobbyWatchersSeeEveryChangeAndEachRefusal) {
  Servidor s;
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto v = Identificar(c, "ver", s);
  auto a = Identificar(c, "a", s);
  auto b = Identificar(c, "b", s);
  ASSERT_TRUE(v && a && b);

  // This request has to come before anybody sits down: it gives "ver" the empty lobby as a
  // starting point, and the later "MesasCambiadas" are measured against it.
  c.emitir("ver", "ShowMesas");
  auto lista = GameOnLine::ReadMesas(*c.esperar("ver", "Mesas"));
  ASSERT_TRUE(lista);
  for (const auto& m : lista->mesas) {
    EXPECT_EQ(m.njugadores, 0);
    for (const auto& j : m.jugadores) EXPECT_TRUE(j.libre);
  }

  c.emitir("a", "PlayerMesa", RegistroMesa("M-5", 0));
  auto unido = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
  ASSERT_TRUE(unido && unido->message);
  EXPECT_EQ(unido->cod, "0");
  EXPECT_EQ(unido->message->jugadores[0].name, a->name);
  EXPECT_EQ(unido->message->jugadores[0].type, "person");
  EXPECT_TRUE(c.esperar("a", "own DatosJugadores"));
  EXPECT_TRUE(GameOnLine::ReadComenzarPartida(*c.esperar("a", "own ComenzarPartida")));

  // After the whole list, a watcher hears only of the tables that changed.
  auto m5 = [](const Json& p) -> std::optional<GameOnLine::MesaLobby> {
    auto cambiadas = GameOnLine::ReadMesasCambiadas(p);
    if (!cambiadas) return std::nullopt;
    for (const auto& m : *cambiadas)
      if (m.mesa == 5) return m.datos;
    return std::nullopt;
  };
  auto primera = c.esperar("ver", "MesasCambiadas");
  ASSERT_TRUE(primera);
  // Only "a" has sat down so far, so exactly one table may be in the update; a whole list sent
  // again would fail here.
  ASSERT_EQ((*primera)["Mesas"].size(), 1u) << primera->dump();
  auto cambio = m5(*primera);
  ASSERT_TRUE(cambio);
  EXPECT_EQ(cambio->njugadores, 1);
  EXPECT_FALSE(cambio->jugadores[0].libre);
  EXPECT_EQ(cambio->jugadores[0].name, a->name);

  struct Rechazo {
    std::string quien, mesa;
    int asiento;
  };
  // Each row has one reason to be refused. "b" has no seat yet, so its three rows fail on the seat
  // or table asked for; M-6 is empty, so "a" fails there only because it holds a seat at M-5.
  for (const Rechazo& r : std::vector<Rechazo>{{"b", "M-5", 0},   // somebody else's seat
                                               {"b", "M-36", 0},  // no such table
                                               {"b", "M-5", 4},   // no such seat
                                               {"a", "M-6", 1}}) { // already seated elsewhere
    c.emitir(r.quien, "PlayerMesa", RegistroMesa(r.mesa, r.asiento));
    auto e = GameOnLine::ReadMensajeError(*c.esperar(r.quien, "MensajeError"));
    ASSERT_TRUE(e) << r.mesa << " " << r.asiento;
    EXPECT_GT(e->codigo, 0);
    EXPECT_FALSE(e->message.empty());
  }

  // The same player who was refused three times can still sit down, so a refusal leaves nothing
  // behind that blocks it.
  c.emitir("b", "PlayerMesa", RegistroMesa("M-5", 2));
  ASSERT_TRUE(c.esperar("b", "UnidoMesa"));
  // The player already seated is told of the newcomer as well, not only the lobby's watchers.
  auto roster = GameOnLine::ReadDatosJugadores(*c.esperar("a", "DatosJugadores"));
  ASSERT_TRUE(roster);
  EXPECT_EQ(roster->jugadores[2].name, b->name);
  // The condition picks the update that shows two players, whatever other updates reach the
  // watcher first.
  EXPECT_TRUE(c.esperar("ver", "MesasCambiadas", 10s, [&](const Json& p) {
    auto m = m5(p);
    return m && m->njugadores == 2;
  }));

  // Leaving frees the seat for the watchers too.
  c.emitir("b", "AbandonarMesa");
  EXPECT_TRUE(c.esperar("ver", "MesasCambiadas", 10s, [&](const Json& p) {
    auto m = m5(p);
    return m && m->njugadores == 1 && m->jugadores[2].libre;
  }));
  // Asked again, the whole list.
  c.emitir("ver", "ShowMesas");
  auto otraVez = GameOnLine::ReadMesas(*c.esperar("ver", "Mesas"));
  ASSERT_TRUE(otraVez);
  // The list counts from zero, so M-5 is mesas[4]; only "a" is still seated there.
  EXPECT_EQ(otraVez->mesas[4].njugadores, 1);
}

TEST_F(ServidorReal, ChatNameIsTheSendersNickTextIsCutAndFloodsAreDropped) {
  Servidor s;
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  auto b = Identificar(c, "b", s);
  ASSERT_TRUE(a && b);
  c.emitir("a", "PlayerMesa", RegistroMesa("M-9", 0));
  c.emitir("b", "PlayerMesa", RegistroMesa("M-9", 1));
  ASSERT_TRUE(c.esperar("a", "UnidoMesa"));
  ASSERT_TRUE(c.esperar("b", "UnidoMesa"));

  const std::string largo(300, 'x');
  // "a" signs with b's name on purpose; the server has to put the sender's real nick in its place.
  c.emitir("a", "MensajeChat", Json{{"nombre", b->name}, {"mensaje", largo}});
  auto visto = GameOnLine::ReadMensajeChat(*c.esperar("b", "MensajeChat"));
  ASSERT_TRUE(visto);
  EXPECT_EQ(visto->nombre, a->name) << "the sender named itself";
  // The 300 letters sent arrive cut to the first 200; a long text is shortened and not refused.
  EXPECT_EQ(visto->mensaje, std::string(200, 'x'));
  EXPECT_TRUE(c.esperar("a", "own MensajeChat"));

  // Six more at once: four fit in the 5-per-5-s allowance with the first one.
  for (int i = 0; i < 6; ++i) c.emitir("a", "MensajeChat", Json{{"nombre", "x"}, {"mensaje", std::to_string(i)}});
  c.emitir("a", "ShowMesas");  // answered after all six are handled
  ASSERT_TRUE(c.esperar("a", "Mesas"));
  // The long line spent one of the five allowed, so four of these six get through and two are
  // dropped. That first line's own copy was waited for above and is not among those counted here.
  int propios = 0;
  for (const auto& e : c.tomar("a")) propios += e.nombre == "own MensajeChat" ? 1 : 0;
  EXPECT_EQ(propios, 4);
  EXPECT_TRUE(s.log().esperar("more than 5 in 5 s, dropped"));

  // A payload that does not read is dropped with the event and the member named.
  c.emitir("b", "MensajeChat", Json{{"nombre", "b"}, {"mensaje", 7}});
  // The bad text is the number 7 where a string belongs. It is sent by "b", who has said nothing
  // yet, so the flood limit is not what drops it.
  EXPECT_TRUE(s.log().esperar("MensajeChat"));
  EXPECT_TRUE(s.log().esperar("mensaje"));
}

TEST_F(ServidorReal, BadPayloadsAreDroppedAndTheConnectionGoesOn) {
  Servidor s;
  ASSERT_TRUE(s.listo());
  Clientes c;
  auto a = Identificar(c, "a", s);
  ASSERT_TRUE(a);
  Json malo = RegistroMesa("M-3", 0);
  // The first bad payload has the right members but a number where the table's name should be; the
  // second is an array and no object at all; the third is a bet with nothing but the table in it.
  malo["mesa"] = 3;
  c.emitir("a", "PlayerMesa", malo);
  c.emitir("a", "PlayerMesa", Json::array({1, 2}));
  c.emitir("a", "Apuesta", Json{{"id", "M-3"}});
  ASSERT_TRUE(s.log().esperar("\"mesa\""));
  // The correct request goes out on the same connection, so its answer shows that none of the
  // three bad ones closed it.
  c.emitir("a", "PlayerMesa", RegistroMesa("M-3", 0));
  auto u = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->cod, "0");
}

TEST_F(ServidorReal, BackgroundPastItsTimeClosesTheConnection) {
  // A limit of 0.2 s keeps the test short; the client never says that it has come back, so the
  // time has to run out.
  Servidor s({"--background-time", "0.2"});
  ASSERT_TRUE(s.listo());
  Clientes c;
  ASSERT_TRUE(Identificar(c, "a", s));
  c.emitir("a", "EntrarSegundoPlano");
  // The client is told the reason first and then cut off, so both the event and the closed state
  // are expected.
  EXPECT_TRUE(c.esperar("a", "DesconectarEnSegundoPlano"));
  EXPECT_TRUE(c.esperarEstado("a", "close"));
}

TEST_F(ServidorReal, ConnectionsPerAddressAreLimited) {
  Servidor s({"--max-per-address", "2"});
  ASSERT_TRUE(s.listo());
  Clientes c;
  ASSERT_TRUE(c.abrir("a", s.url()));
  ASSERT_TRUE(c.abrir("b", s.url()));
  // The result is left unchecked because the server turns this third connection away; what counts
  // is that it ends up closed. All three clients run on this machine and so share an address.
  c.abrir("c", s.url());
  EXPECT_TRUE(c.esperarEstado("c", "close"));
  EXPECT_TRUE(s.log().esperar("more than 2 from that address"));
  // The first two still talk.
  c.emitir("a", "PlayerData", RegistroIdentidad("", ""));
  EXPECT_TRUE(c.esperar("a", "SincronizarDatos"));
}

TEST_F(ServidorReal, AMonthThatEndedWhileNoServerRanGetsOneWinnerAtStart) {
  const auto dir = std::filesystem::temp_directory_path() / ("tapete-mes-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string db = (dir / "server.db").string();
  const tapete::platform::SystemClock reloj;
  const std::string pasado = tapete::server::MesAnterior(tapete::platform::localYearMonth(reloj));
  // The store is opened for each write and let go on return, so the test does not keep it open
  // while a server runs on the same file. A failed ASSERT_ leaves only this lambda, not the test.
  auto puntos = [&](const std::string& id, int n, const std::string& mes) {
    auto abierto = tapete::server::OpenStore(db);
    ASSERT_EQ(abierto.index(), 0u) << std::get<1>(abierto);
    ASSERT_TRUE(std::get<0>(abierto)->addMatchPoints(id, n, mes));
  };
  std::string primero, segundo;
  {
    auto abierto = tapete::server::OpenStore(db);
    ASSERT_EQ(abierto.index(), 0u) << std::get<1>(abierto);
    auto& store = *std::get<0>(abierto);
    primero = store.createPlayer()->player.id;
    segundo = store.createPlayer()->player.id;
  }
  puntos(primero, 10, pasado);
  puntos(segundo, 25, pasado);
  // If this month's 60 were counted, "primero" would have 70 points against 25 and win; with last
  // month alone it has 10 and loses.
  puntos(primero, 60, tapete::platform::localYearMonth(reloj));  // this month does not count yet

  // Runs a whole server on the database and asks it for the winners, so each call is one more
  // start. The lambda returns a value, which ASSERT_ macros do not allow, hence EXPECT_
  // throughout.
  auto ganadores = [&] {
    Servidor s({}, db);
    EXPECT_TRUE(s.listo()) << s.log().texto();
    Clientes c;
    EXPECT_TRUE(Identificar(c, "a", s));
    c.emitir("a", "PedirRankingGanadores");
    auto g = c.esperar("a", "RecibirRankingGanadores");
    EXPECT_TRUE(g);
    EXPECT_EQ(s.parar(), 0);
    return g ? GameOnLine::ReadRecibirRankingGanadores(*g) : std::nullopt;
  };
  auto g = ganadores();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->size(), 1u);
  EXPECT_EQ((*g)[0].id, segundo);
  EXPECT_EQ((*g)[0].mes, pasado);

  // Points written into that month later do not move its winner at the next start.
  puntos(primero, 50, pasado);
  g = ganadores();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->size(), 1u);
  EXPECT_EQ((*g)[0].id, segundo);
  std::filesystem::remove_all(dir);
}
