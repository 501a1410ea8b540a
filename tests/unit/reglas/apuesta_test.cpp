/*
 * Checks the bidding rules by playing whole auctions and by probing single bids against tables.
 * Correr feeds a list of bids to SiguienteQueHabla until it names no further speaker, and the
 * resulting declarer and contract then go to the functions for the first leader, the seat left out
 * and the trick size. The remaining tests cover which bids a given need allows, how a bid is
 * lowered to fit, and the bid names.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Reglas/Apuesta.h"
#include "Reglas/Baza.h"

using namespace Reglas;

namespace {

// The defaults, declarer -1 and contract 0, survive when the bids run out early, so an unfinished
// auction cannot match a row of the table.
struct Subasta {
  std::vector<int> hablaron;
  int declarante = -1;
  int contrato = 0;
};

// Runs a bidding from the mano, each speaker taking the next bid of the list.
Subasta Correr(int mano, const std::vector<int>& pujas) {
  Subasta s;
  int asiento = mano;
  for (std::size_t i = 0; i < pujas.size(); ++i) {
    s.hablaron.push_back(asiento);
    // An empty result means the bid just made closed the auction, so its speaker becomes declarer.
    // After four passes that is the last speaker, with contract 1.
    auto siguiente = SiguienteQueHabla(mano, asiento, pujas[i]);
    if (!siguiente) {
      s.declarante = asiento;
      s.contrato = pujas[i];
      return s;
    }
    asiento = *siguiente;
  }
  return s;  // not finished: the caller gave too few bids
}

}  // namespace

TEST(Apuesta, BiddingEndsAtFirstContractOrAfterFourPasses) {
  struct Caso {
    const char* nombre;
    int mano;
    std::vector<int> pujas;
    std::vector<int> hablaron;
    int declarante, contrato, lider, fuera;  // fuera -1: all four play
  };
  // With mano 2 and bids 1, 1, 2, seats 2, 3 and 0 speak and seat 0 declares Solo. Its partner,
  // seat 2, sits out although it is mano, so the lead moves on to seat 3.
  const Caso casos[] = {
      {"mano bids Solo", 0, {2}, {0}, 0, 2, 0, 2},
      {"seat 0 Varnela after three passes", 1, {1, 1, 1, 4}, {1, 2, 3, 0}, 0, 4, 1, 2},
      {"mano passes, seat 1 Quintola", 0, {1, 5}, {0, 1}, 1, 5, 0, 3},
      {"mano is the declarer's partner", 2, {1, 1, 2}, {2, 3, 0}, 0, 2, 3, 2},
      {"all pass with mano 3", 3, {1, 1, 1, 1}, {3, 0, 1, 2}, 2, 1, 3, -1},
      {"dealer takes Solo last", 1, {1, 1, 1, 2}, {1, 2, 3, 0}, 0, 2, 1, 2},
      {"seat after mano takes Solo; mano plays", 3, {1, 2}, {3, 0}, 0, 2, 3, 2},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    const Subasta s = Correr(k.mano, k.pujas);
    EXPECT_EQ(s.hablaron, k.hablaron);
    EXPECT_EQ(s.declarante, k.declarante);
    EXPECT_EQ(s.contrato, k.contrato);
    EXPECT_EQ(PrimerLider(k.mano, s.contrato, s.declarante), k.lider);
    // All four seats are tried, so exactly the expected one may be out; with -1 none may.
    for (int a = 0; a < 4; ++a) EXPECT_EQ(SeQuedaFuera(a, s.contrato, s.declarante), a == k.fuera) << a;
    EXPECT_EQ(CartasPorBaza(s.contrato), k.fuera < 0 ? 4 : 3);
  }
}

TEST(Apuesta, ContractsOfferedForTheNeed) {
  struct Caso { int juegos; bool quintola, varnela, solo; };
  // The limits fall at 7 games, where Quintola is no longer offered, at 8, where Varnela goes too,
  // and at 10, where only the pass remains.
  const Caso casos[] = {
      {0, true, true, true},   {6, true, true, true},    {7, false, true, true},
      {8, false, false, true}, {9, false, false, true},  {10, false, false, false},
  };
  for (const Caso& k : casos) {
    const int need = Necesidad(kJuegosGanarOffline, k.juegos);
    SCOPED_TRACE(need);
    EXPECT_EQ(ApuestaOfrecida(kQuintola, need), k.quintola);
    EXPECT_EQ(ApuestaOfrecida(kVarnela, need), k.varnela);
    EXPECT_EQ(ApuestaOfrecida(kSolo, need), k.solo);
    EXPECT_TRUE(ApuestaOfrecida(kPaso, need));
  }
  // 3 and 0 are not bids, so even a large need does not make them available.
  EXPECT_FALSE(ApuestaOfrecida(3, 11));
  EXPECT_FALSE(ApuestaOfrecida(0, 11));
}

TEST(Apuesta, BidLoweredToTheHighestWithinNeed) {
  struct Caso { int apuesta, need, esperado; };
  // Lowering skips the gap in the bid numbers: 5 with need 3 becomes 2, because 3 is no bid. A bid
  // within the need is left alone, as in 4 with need 9.
  const Caso casos[] = {
      {5, 11, 5}, {5, 5, 5}, {5, 4, 4}, {5, 3, 2}, {5, 2, 2}, {5, 1, 1},
      {4, 4, 4},  {4, 3, 2}, {2, 1, 1}, {2, 2, 2}, {1, 1, 1}, {4, 9, 4},
  };
  for (const Caso& k : casos)
    EXPECT_EQ(LimitarApuesta(k.apuesta, k.need), k.esperado) << k.apuesta << " need " << k.need;
}

TEST(Apuesta, BidNames) {
  EXPECT_EQ(NombreApuesta(1), "Paso");
  EXPECT_EQ(NombreApuesta(2), "Solo");
  EXPECT_EQ(NombreApuesta(4), "Varnela");
  EXPECT_EQ(NombreApuesta(5), "Quintola");
  EXPECT_EQ(NombreApuesta(3), "");
  EXPECT_FALSE(EsApuesta(3));
  EXPECT_FALSE(EsApuesta(0));
}
