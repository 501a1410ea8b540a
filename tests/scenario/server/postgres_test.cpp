// Two tapete-server processes on one real PostgreSQL share players and nicks.
#include <gtest/gtest.h>

#include <thread>

#include "Apps.h"
#include "PostgresServer.h"

using namespace prueba;

TEST(DosServidores, ShareAPlayerAndRefuseANickTakenOnTheOther) {
  tapete::testing::PostgresServer pg;
  if (!pg.installed()) GTEST_SKIP() << pg.problem();
  ASSERT_TRUE(pg.running()) << pg.problem();
  const auto url = pg.createDatabase("compartida");
  ASSERT_FALSE(url.empty());

  Servidor uno({}, url);
  Servidor dos({}, url);
  ASSERT_TRUE(uno.listo()) << uno.log().texto();
  ASSERT_TRUE(dos.listo()) << dos.log().texto();
  Clientes c;

  auto a = Identificar(c, "a", uno);
  ASSERT_TRUE(a);
  tapete::DataPlayer d;
  d.name = "Compartida";
  c.emitir("a", "ChangeNick", Registro(d));
  ASSERT_TRUE(c.esperar("a", "ChangeNickOK"));

  // The same player on the other server, with the nick set on the first.
  auto enDos = Identificar(c, "a2", dos, a->id, a->token);
  ASSERT_TRUE(enDos);
  EXPECT_EQ(enDos->id, a->id);
  EXPECT_EQ(enDos->name, "Compartida");

  // Another player on the second server cannot take it, in any letter case.
  auto b = Identificar(c, "b", dos);
  ASSERT_TRUE(b);
  for (const char* nick : {"Compartida", "COMPARTIDA"}) {
    d.name = nick;
    c.emitir("b", "ChangeNick", Registro(d));
    EXPECT_TRUE(c.esperar("b", "ChangeNickError")) << nick;
  }
  d.name = "Otra";
  c.emitir("b", "ChangeNick", Registro(d));
  EXPECT_TRUE(c.esperar("b", "ChangeNickOK"));
}

// Two ways the database goes away under a running server.
struct Perdida {
  const char* nombre;
  const char* enElLog;  // the store's line for the first refused call
  bool (*perder)(tapete::testing::PostgresServer&, const std::string& base);
  friend void PrintTo(const Perdida& p, std::ostream* os) { *os << p.nombre; }
};

class BaseDeDatosAusente : public ::testing::TestWithParam<Perdida> {};

INSTANTIATE_TEST_SUITE_P(
    Perdidas, BaseDeDatosAusente,
    ::testing::Values(
        // The host goes away: its connections drop and new ones are never answered.
        Perdida{"HostGone", "connection lost",
                [](tapete::testing::PostgresServer& pg, const std::string& base) {
                  return pg.dropConnections(base) && pg.pause();
                }},
        // The machine freezes: the open connection stays and never answers a statement.
        Perdida{"BackendFrozen", "no answer within",
                [](tapete::testing::PostgresServer& pg, const std::string&) { return pg.freeze(); }}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_P(BaseDeDatosAusente, TheServerAnswersAtOnceWhileItIsAwayAndUsesItAgainOnceBack) {
  tapete::testing::PostgresServer pg;
  if (!pg.installed()) GTEST_SKIP() << pg.problem();
  ASSERT_TRUE(pg.running()) << pg.problem();
  const auto url = pg.createDatabase("ausente");
  ASSERT_FALSE(url.empty());
  Servidor s({}, url);
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  auto a = Identificar(c, "a", s);
  ASSERT_TRUE(a);

  ASSERT_TRUE(GetParam().perder(pg, "ausente")) << pg.problem();

  // Every nick change needs the store; each is refused, and all of them are answered well
  // within what one wait for the database per call would take (5 s each, a minute).
  constexpr int kCambios = 12;
  tapete::DataPlayer d;
  for (int i = 0; i < kCambios; ++i) {
    d.name = "Ausente" + std::to_string(i);
    c.emitir("a", "ChangeNick", Registro(d));
  }
  const auto hasta = Reloj::now() + 20s;
  for (int i = 0; i < kCambios; ++i) {
    const auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(hasta - Reloj::now());
    ASSERT_TRUE(c.esperar("a", "ChangeNickError", std::max(queda, 1ms))) << i << "\n" << s.log().texto();
  }
  EXPECT_TRUE(s.log().contiene(GetParam().enElLog)) << s.log().texto();
  // The lobby, which needs no store, answers too.
  c.emitir("a", "ShowMesas");
  EXPECT_TRUE(c.esperar("a", "Mesas"));

  pg.resume();
  // Once the database is back the server uses it again on its own.
  d.name = "Vuelta";
  bool cambiado = false;
  for (const auto fin = Reloj::now() + 30s; !cambiado && Reloj::now() < fin;) {
    c.emitir("a", "ChangeNick", Registro(d));
    const auto r = c.siguiente("a", 10s);
    ASSERT_TRUE(r) << s.log().texto();
    cambiado = r->nombre == "ChangeNickOK";
    if (!cambiado) std::this_thread::sleep_for(100ms);  // the store reconnects on its own time
  }
  EXPECT_TRUE(cambiado) << s.log().texto();
  auto otra = Identificar(c, "a2", s, a->id, a->token);
  ASSERT_TRUE(otra);
  EXPECT_EQ(otra->name, "Vuelta");
}
