/*
 * Tests the simulated table's text format and its repeatability. Game lines are assembled as JSON
 * text by two helpers, so a test can spoil one part and leave the rest valid; LeerEntrada must
 * then fill an EntradaJuego or return the exact error message. EscribirRegistro is checked against
 * a complete expected line, and that text form then serves to compare games played on separate and
 * reused tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "Reglas/Azar.h"
#include "sim/Lineas.h"
#include "sim/MesaSimulada.h"

using namespace tapete::sim;

namespace {

// Builds a JSON array of n cards, n counting the replaced one. A non-empty primeras stands for
// entry 0 alone, since the loop then starts at 1, so it must hold one entry and no trailing comma.
// Index i maps to suit i / 5 and figure i % 5: 7 gives copas, sota. With n above 20, i / 5 would
// run past palos.
std::string Baraja(const std::string& primeras, int n = 20) {
  // The canonical deck, optionally with its first entries replaced.
  const char* palos[] = {"oros", "copas", "espadas", "bastos"};
  const char* figuras[] = {"as", "tres", "sota", "caballo", "rey"};
  std::string s = "[" + primeras;
  int escritas = primeras.empty() ? 0 : 1;
  for (int i = escritas; i < n; ++i) {
    if (i) s += ",";
    s += std::string("[\"") + palos[i / 5] + "\",\"" + figuras[i % 5] + "\"]";
  }
  return s + "]";
}

// resto supplies the members after the deck, so a test omits or spoils one by passing its own
// text.
std::string Linea(const std::string& deck, const std::string& resto = R"("mano": 1, "rojo": 3, "azul": 7)") {
  return "{\"deck\": " + deck + ", " + resto + "}";
}

}  // namespace

TEST(Lineas, ReadsAGame) {
  EntradaJuego e;
  ASSERT_EQ(LeerEntrada(Linea(Baraja("")), e), std::nullopt);
  EXPECT_EQ(e.deck, Reglas::BarajaOrdenada());
  EXPECT_EQ(e.mano, 1);
  EXPECT_EQ(e.juegos, (std::array<int, 2>{3, 7}));
}

TEST(Lineas, NamesTheProblemOfAMalformedLine) {
  struct Caso { std::string linea; std::string mensaje; };
  // In the repeat case, copas/as replaces card 0 and turns up again at its usual index 5, so the
  // second occurrence is the one reported.
  const Caso casos[] = {
      {"{\"deck\": [", "not valid JSON"},
      {"[1, 2]", "expected a JSON object"},
      {R"({"mano": 0, "rojo": 0, "azul": 0})", "missing \"deck\""},
      {Linea("\"oros\""), "\"deck\" must be an array of 20 cards"},
      {Linea(Baraja("", 19)), "\"deck\" must be an array of 20 cards, got 19"},
      {Linea(Baraja(R"(["oros"])")), "\"deck\" card 0 must be a pair of strings [palo, figura]"},
      {Linea(Baraja(R"(["oros", 1])")), "\"deck\" card 0 must be a pair of strings [palo, figura]"},
      {Linea(Baraja(R"(["oros","siete"])")), "\"deck\" card 0 is not a card: [\"oros\",\"siete\"]"},
      {Linea(Baraja(R"(["copas","as"])")), "\"deck\" card 5 repeats [\"copas\",\"as\"]"},
      {Linea(Baraja(""), R"("rojo": 0, "azul": 0)"), "missing \"mano\""},
      {Linea(Baraja(""), R"("mano": 4, "rojo": 0, "azul": 0)"), "\"mano\" must be 0 to 3, got 4"},
      {Linea(Baraja(""), R"("mano": "1", "rojo": 0, "azul": 0)"), "\"mano\" must be a whole number 0 to 3"},
      {Linea(Baraja(""), R"("mano": 1.5, "rojo": 0, "azul": 0)"), "\"mano\" must be a whole number 0 to 3"},
      {Linea(Baraja(""), R"("mano": 0, "rojo": 11, "azul": 0)"), "\"rojo\" must be 0 to 10, got 11"},
      {Linea(Baraja(""), R"("mano": 0, "rojo": 0, "azul": -1)"), "\"azul\" must be 0 to 10, got -1"},
      {Linea(Baraja(""), R"("mano": 0, "rojo": 0)"), "missing \"azul\""},
  };
  for (const Caso& k : casos) {
    EntradaJuego e;
    const auto error = LeerEntrada(k.linea, e);
    // Stops here on a line that was accepted, because the next check dereferences error.
    ASSERT_TRUE(error) << k.linea;
    EXPECT_EQ(*error, k.mensaje) << k.linea;
  }
}

TEST(Lineas, WritesTheRecordMembersInOrder) {
  RegistroJuego r;
  r.bots = {{{0, 1}, {29, 2}, {0, 1}, {5, 4}}};
  r.bids.push_back({3, 1});
  r.bids.push_back({0, 2});
  r.contract = 2;
  r.declarer = 0;
  r.leader = 3;
  r.plays.push_back({3, Reglas::Carta(Reglas::Palo::copas, Reglas::Figura::caballo)});
  // The last value, 4, has no counterpart in the expected text, where the song is only
  // [0,"bastos",40].
  r.songs.push_back({0, Reglas::Palo::bastos, 40, 4});
  r.tricks.push_back(0);
  r.bazas = {5, 0, 0, 0};
  r.points = {99, 0};
  r.winner = Reglas::Equipo::Rojo;
  r.games = {3, 1};
  r.nocard = true;
  EXPECT_EQ(EscribirRegistro(r),
            R"({"bots":[{"jugada":0,"apuesta":1},{"jugada":29,"apuesta":2},{"jugada":0,"apuesta":1},)"
            R"({"jugada":5,"apuesta":4}],"bids":[[3,1],[0,2]],"contract":2,"declarer":0,"leader":3,)"
            R"("plays":[[3,"copas","caballo"]],"songs":[[0,"bastos",40]],"tricks":[0],"bazas":[5,0,0,0],)"
            R"("points":[99,0],"winner":"Rojo","games":[3,1],"nocard":true})");
}

TEST(Mesa, SameDealReplaysTheSameGame) {
  MesaSimulada una, otra;
  Reglas::AzarSemilla azar(5);
  EntradaJuego e;
  RegistroJuego a, b, c;
  for (int i = 0; i < 200; ++i) {
    Reglas::Barajar(e.deck, azar);
    e.mano = i % 4;
    // Both scores stay within the accepted 0 to 10: i = 25 gives {3, 2}. The first 121 rounds go
    // through every pair once.
    e.juegos = {i % 11, (i / 11) % 11};
    una.Jugar(e, a);
    otra.Jugar(e, b);
    una.Jugar(e, c);  // the same table again: nothing carries over from the last game
    ASSERT_EQ(EscribirRegistro(a), EscribirRegistro(b)) << i;
    ASSERT_EQ(EscribirRegistro(a), EscribirRegistro(c)) << i;
  }
}
