/*
 * Checks singing, the declaration of a caballo and rey of one suit, from the bare pair test up to
 * the full request of the local player. ComprobarCanteLocal takes the request, contract, turn,
 * right to sing, hand, trump and suits already sung, and answers with either a reason for refusal
 * or the suit and its value. The other tests cover the message for each reason and the sum of sung
 * values in a pile.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CartasTexto.h"
#include "Reglas/Cante.h"
#include "Reglas/Resultado.h"

using namespace Reglas;

TEST(Cante, PairOfCaballoAndRey) {
  // One hand covers the four possibilities: both cards in copas, only the rey in oros, only the
  // caballo in bastos, and neither in espadas.
  const std::vector<Carta> mano{C("copas", "rey"), C("copas", "caballo"), C("oros", "rey"), C("bastos", "caballo")};
  EXPECT_TRUE(ComprobarCante(mano, P("copas")));
  EXPECT_FALSE(ComprobarCante(mano, P("oros")));
  EXPECT_FALSE(ComprobarCante(mano, P("bastos")));
  EXPECT_FALSE(ComprobarCante(mano, P("espadas")));
  // The pair is worth 40 in the trump suit and 20 in another.
  EXPECT_EQ(ValorCante(P("oros"), P("oros")), 40);
  EXPECT_EQ(ValorCante(P("copas"), P("oros")), 20);
  EXPECT_TRUE(SeCanta(1));
  EXPECT_TRUE(SeCanta(2));
  EXPECT_FALSE(SeCanta(4));
  EXPECT_FALSE(SeCanta(5));
}

TEST(Cante, LocalPlayerChecksRunInOrder) {
  const std::vector<Carta> par40{C("oros", "rey"), C("oros", "caballo"), C("copas", "as")};
  // Bastos comes before copas in this hand, yet the rows below expect copas first. That shows the
  // search follows the order of the suits and not the order of the cards.
  const std::vector<Carta> dosPares{C("bastos", "rey"), C("bastos", "caballo"), C("copas", "caballo"),
                                    C("copas", "rey"), C("oros", "as")};
  const std::vector<Carta> todo{C("oros", "rey"), C("oros", "caballo"), C("copas", "caballo"), C("copas", "rey")};
  struct Caso {
    const char* nombre;
    int pedido, contrato;
    bool myhand, puedocantar;
    std::vector<Carta> mano;
    std::vector<Palo> cantados;
    FalloCante fallo;
    const char* palo;  // sung suit when accepted
    int valor;
  };
  // The first row breaks two rules at once, contract and turn, and expects the contract's refusal,
  // so that check must come first. For the 20, suits already sung are skipped and the trump pair
  // does not count: with copas sung the answer is bastos, and with both sung there is none.
  const Caso casos[] = {
      {"Varnela, not even my turn", 40, 4, false, true, par40, {}, FalloCante::contrato, nullptr, 0},
      {"Quintola", 20, 5, true, true, dosPares, {}, FalloCante::contrato, nullptr, 0},
      {"not my turn", 40, 1, false, true, par40, {}, FalloCante::turno, nullptr, 0},
      {"no right (first trick)", 40, 2, true, false, par40, {}, FalloCante::derecho, nullptr, 0},
      {"40 already sung", 40, 1, true, true, par40, {P("oros")}, FalloCante::ya40, nullptr, 0},
      {"40 without the trump pair", 40, 1, true, true, dosPares, {}, FalloCante::sin40, nullptr, 0},
      {"40", 40, 2, true, true, par40, {}, FalloCante::ninguno, "oros", 40},
      {"20 with only the trump pair", 20, 1, true, true, par40, {}, FalloCante::sinCante, nullptr, 0},
      {"first 20 in suit order", 20, 1, true, true, dosPares, {}, FalloCante::ninguno, "copas", 20},
      {"second 20 takes the next suit", 20, 1, true, true, dosPares, {P("copas")}, FalloCante::ninguno, "bastos", 20},
      {"both 20s sung", 20, 1, true, true, dosPares, {P("copas"), P("bastos")}, FalloCante::sinCante, nullptr, 0},
      {"any value but 40 asks for the 20", 7, 1, true, true, todo, {}, FalloCante::ninguno, "copas", 20},
      {"40 while a 20 is available", 40, 1, true, true, todo, {}, FalloCante::ninguno, "oros", 40},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    // Oros is trump in every row, so the oros pair is the 40 throughout.
    const ResultadoCante r =
        ComprobarCanteLocal(k.pedido, k.contrato, k.myhand, k.puedocantar, k.mano, P("oros"), k.cantados);
    EXPECT_EQ(r.fallo, k.fallo);
    EXPECT_EQ(r.ok(), k.palo != nullptr);
    // A refused request has no suit to compare, and P(nullptr) must not be called, so suit and
    // value are checked just for accepted rows.
    if (k.palo) {
      EXPECT_EQ(r.palo, P(k.palo));
      EXPECT_EQ(r.valor, k.valor);
    }
  }
}

TEST(Cante, MessagesAreTheTableTexts) {
  EXPECT_EQ(MensajeCante(FalloCante::contrato), "En Varnela y Quintola no se canta.");
  EXPECT_EQ(MensajeCante(FalloCante::turno), "Tienes que esperar tu turno para cantar.");
  EXPECT_EQ(MensajeCante(FalloCante::derecho), "No puedes cantar.");
  EXPECT_EQ(MensajeCante(FalloCante::ya40), "Ya has cantado las 40.");
  EXPECT_EQ(MensajeCante(FalloCante::sin40), "No tienes las 40 para poder cantarlas.");
  EXPECT_EQ(MensajeCante(FalloCante::sinCante), "No tienes cante.");
  // Success has an empty text.
  EXPECT_EQ(MensajeCante(FalloCante::ninguno), "");
}

TEST(Cante, FortyAndTwentyAddSixtyToThePile) {
  // The pile holds no cards, so the total of 60 comes from the two sung values alone.
  const EntradaPila pila[] = {EntradaPila::Cante(40), EntradaPila::Cante(20)};
  EXPECT_EQ(PuntosPila(pila), 60);
}
