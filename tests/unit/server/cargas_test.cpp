// What the server writes reads back with the app's own readers.
#include <gtest/gtest.h>

#include "Cargas.h"
#include "GameOnLine/Mensajes.h"

using namespace tapete::server;

namespace {
// Seats 1 and 3 are taken and the others keep their default, which the lobby test reads back as
// free, so two players are counted. Ana's `true` makes her a "person" in the roster and Lola's
// `false` makes her something else.
Asientos Mesa() {
  Asientos a;
  a[1] = Asiento{false, "Ana", true, 7, 1};
  a[3] = Asiento{false, "Lola", false, 14, 1};
  return a;
}
}  // namespace

TEST(Cargas, LobbyAndRosterReadAsTheAppReadsThem) {
  std::vector<MesaListada> mesas(35);
  // One table of the 35 is filled, so the checks on indexes 5 and 0 would catch values landing on
  // a neighbour.
  mesas[6] = MesaListada{Mesa(), {3, 5}, false, 4};
  auto l = GameOnLine::ReadMesas(JsonMesas(mesas));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->mesas[6].njugadores, 2);
  EXPECT_EQ(l->mesas[6].espectadores, 4);
  EXPECT_EQ(l->mesas[5].espectadores, 0);
  EXPECT_EQ(l->mesas[6].jugadores[1].name, "Ana");
  EXPECT_TRUE(l->mesas[6].jugadores[0].libre);
  EXPECT_EQ(l->mesas[0].njugadores, 0);
  EXPECT_FALSE(l->mesas[6].experto);
  mesas[6].experto = true;
  // Keys count from one while the vector counts from zero: index 6 is written as "M-7" and index 5
  // as "M-6". The level is written just for an expert table, and the reader takes its absence as
  // not expert.
  EXPECT_EQ(JsonMesas(mesas)["Mesas"]["M-7"]["nivel"], "experto");
  EXPECT_FALSE(JsonMesas(mesas)["Mesas"]["M-6"].contains("nivel"));
  EXPECT_TRUE(GameOnLine::ReadMesas(JsonMesas(mesas))->mesas[6].experto);

  auto r = GameOnLine::ReadDatosJugadores(JsonRoster(Mesa(), {3, 5}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->jugadores[1].type, "person");
  // The avatar is the number 7 in the seat but the text "7" once the roster is read.
  EXPECT_EQ(r->jugadores[1].idavatar, "7");
  EXPECT_NE(r->jugadores[3].type, "person");
  EXPECT_EQ(r->juegosequipoazul, 5);
}

TEST(Cargas, IdentityRankingsAndGameEvents) {
  auto id = GameOnLine::ReadSincronizarDatos(JsonSincronizarDatos("abc", "Ana", "f00d", 7, 1, 120));
  ASSERT_TRUE(id);
  EXPECT_EQ(id->idavatar, 7);
  EXPECT_EQ(id->puntos, 120);

  auto m = GameOnLine::ReadRecibirRankingMensual(JsonRankingMensual({{"a", "Ana", 30}, {"b", "Bea", 20}}));
  ASSERT_TRUE(m && m->size() == 2);
  EXPECT_EQ((*m)[1].nick, "Bea");
  // Position 0 with 0 points is what the store answers for a player who has not scored that month.
  // It must still read as a list of one entry, not as a failure.
  auto p = GameOnLine::ReadRecibirMiPosicionRanking(JsonMiPosicion(0, 0));
  ASSERT_TRUE(p && p->size() == 1);
  auto g = GameOnLine::ReadRecibirRankingGanadores(JsonRankingGanadores({{"a", "Ana", "202612"}}));
  ASSERT_TRUE(g && (*g)[0].mes == "202612");

  auto e = GameOnLine::ReadMensajeError(JsonMensajeError(4, "El asiento está ocupado."));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->codigo, 4);
  auto c = GameOnLine::ReadCanteRecibido(JsonCante(2, Reglas::Palo::copas, 40));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->palo, "copas");
  // Tricks stay in seat order, so `bazas[3]` is the last 2 of {1, 2, 0, 2}. In the pairs the
  // second number belongs to the blue team: {3, 6} gives 6.
  auto r = GameOnLine::ReadGanadorJuegoCliente(JsonGanadorJuego("Azul", {1, 2, 0, 2}, {50, 80}, {3, 6}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bazas[3], 2);
  EXPECT_EQ(r->juegosequipoazul, 6);
  auto f = GameOnLine::ReadFinPartida(JsonFinPartida({1, 2}));
  ASSERT_TRUE(f && f->juegosequipoazul == 2);
}

TEST(Cargas, ThePlayerRecordIsReadMemberByMember) {
  Json ok = {{"id", "x"}, {"name", "Ana"}, {"token", "t"}, {"type", "person"}, {"idavatar", "3"}, {"voz", 1.9},
             {"puntos", 0}, {"mesa", "M-4"}, {"asiento", "2"}, {"myposicion", 2}};
  auto r = LeerRegistroJugador(ok, "PlayerMesa");
  ASSERT_TRUE(r);
  // A fractional number is accepted and cut, not rounded: 1.9 becomes 1.
  EXPECT_EQ(r->voz, 1);
  EXPECT_EQ(r->mesa, "M-4");
  // These four members must be present and be text. Each turn starts from a fresh copy of the good
  // record, so just one member is bad at a time: first the number 5 in its place, then no member
  // at all.
  for (const char* m : {"id", "token", "mesa", "asiento"}) {
    Json malo = ok;
    malo[m] = 5;
    EXPECT_FALSE(LeerRegistroJugador(malo, "PlayerMesa")) << m;
    malo.erase(m);
    EXPECT_FALSE(LeerRegistroJugador(malo, "PlayerMesa")) << m;
  }
  EXPECT_FALSE(LeerRegistroJugador(Json::array(), "PlayerMesa"));
}

TEST(Cargas, PrivateTableAndSpectatorPayloadsReadAsTheAppReadsThem) {
  auto c = GameOnLine::ReadMesaPrivadaCreada(JsonMesaPrivadaCreada("K7P2QX", "P-3"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->codigo, "K7P2QX");
  EXPECT_EQ(c->mesa, "P-3");

  // The key goes with "UnidoMesa" only when given.
  auto u = GameOnLine::ReadUnidoMesa(JsonUnidoMesa("0", JsonRoster(Mesa(), {0, 0}), "P-3"));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->mesa, "P-3");
  EXPECT_FALSE(JsonUnidoMesa("0", JsonRoster(Mesa(), {0, 0})).contains("mesa"));

  Json partida = Json::object();
  // The count is set by hand here; it is not worked out from the seats.
  partida["njugadores"] = 2;
  partida["jugadores"] = JsonJugadores(Mesa());
  auto d = GameOnLine::ReadDatosEspectador(JsonDatosEspectador("M-7", 5, partida));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->mesa, "M-7");
  EXPECT_EQ(d->espectadores, 5);
  EXPECT_EQ(d->partida.njugadores, 2);
}
