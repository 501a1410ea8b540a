// What one seat may know of the deal: its own five, the face-up trump, the cards played; never
// a card still in another seat's hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "Juego/RepartoVisible.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Azar.h"
#include "Reglas/Baraja.h"

using namespace Juego;
using Reglas::Carta;

namespace {

constexpr Controles kBots{Control::computadora, Control::computadora, Control::computadora, Control::computadora};

// Checks the seat's view against the real deal and the cards played so far.
void Comprobar(const EstadoJuego& j, int asiento, const std::vector<Carta>& jugadas) {
  const RepartoDeAsiento r = RepartoVisible(j, asiento);
  const Reglas::Baraja& deck = j.Baraja();
  for (int i = 0; i < 20; ++i) {
    const int de = Reglas::AsientoDeCarta(i, j.Mano());
    const bool jugada = std::find(jugadas.begin(), jugadas.end(), deck[i]) != jugadas.end();
    const bool debeVerse = de == asiento || i == Reglas::kPosicionTriunfo || jugada;
    if (!debeVerse) continue;
    // Its own slot when the seat holds it; a played card of another seat lies in one of that seat's slots.
    if (de == asiento || i == Reglas::kPosicionTriunfo) {
      EXPECT_EQ(r[i], deck[i]) << "seat " << asiento << " slot " << i;
      continue;
    }
    bool enSusHuecos = false;
    for (int k = 0; k < 5; ++k) enSusHuecos |= r[Reglas::PosicionDeCarta(de, j.Mano(), k)] == deck[i];
    EXPECT_TRUE(enSusHuecos) << "seat " << asiento << " does not see the played card of slot " << i;
  }
  for (int i = 0; i < 20; ++i) {
    if (!r[i]) continue;
    const auto en = std::find(deck.begin(), deck.end(), *r[i]) - deck.begin();
    ASSERT_LT(en, 20);
    EXPECT_EQ(Reglas::AsientoDeCarta(static_cast<int>(en), j.Mano()), Reglas::AsientoDeCarta(i, j.Mano()))
        << "a card shown in another seat's slot";
    const bool jugada = std::find(jugadas.begin(), jugadas.end(), *r[i]) != jugadas.end();
    EXPECT_TRUE(Reglas::AsientoDeCarta(i, j.Mano()) == asiento || en == Reglas::kPosicionTriunfo || jugada)
        << "seat " << asiento << " sees " << Reglas::NombrePalo(r[i]->palo) << " "
        << Reglas::NombreFigura(r[i]->figura) << " before it is played";
  }
}

}  // namespace

TEST(RepartoVisible, ASeatSeesItsHandTheTrumpAndThePlayedCardsOnly) {
  Reglas::AzarSemilla azar(7);
  for (int partida = 0; partida < 40; ++partida) {
    Reglas::Baraja deck = Reglas::BarajaOrdenada();
    Reglas::Barajar(deck, azar);
    const int mano = partida % 4;
    EstadoJuego j(deck, mano, {0, 0}, 11, kBots);
    std::vector<Carta> jugadas;
    // A contract now and then, so a partner sits out with five cards nobody may see.
    const int contrato = partida % 3 == 0 ? Reglas::kSolo : Reglas::kPaso;
    while (!j.Terminado()) {
      for (int s = 0; s < 4; ++s) Comprobar(j, s, jugadas);
      const int s = j.Turno();
      if (j.DecisionDe(s) == Decision::apuesta) {
        ASSERT_TRUE(j.Apostar(s, s == mano ? contrato : Reglas::kPaso).ok());
        continue;
      }
      const Carta c = j.CartasPosibles(s).front();
      ASSERT_TRUE(j.Jugar(s, c).ok());
      jugadas.push_back(c);
    }
    for (int s = 0; s < 4; ++s) Comprobar(j, s, jugadas);
    if (contrato == Reglas::kSolo) {
      // The lone declarer's partner never played: none of its cards but the trump is known to the others.
      const int fuera = (mano + 2) % 4;
      for (int s = 0; s < 4; ++s) {
        if (s == fuera) continue;
        const RepartoDeAsiento r = RepartoVisible(j, s);
        for (int k = 0; k < 5; ++k) {
          const int i = Reglas::PosicionDeCarta(fuera, mano, k);
          if (i != Reglas::kPosicionTriunfo) EXPECT_FALSE(r[i]) << "seat " << s << " slot " << i;
        }
      }
    }
  }
}
