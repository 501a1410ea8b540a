// Two tapete-server processes on one real PostgreSQL share players and nicks.
#include <gtest/gtest.h>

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
