// Many seeded games and matches driven through the state alone, with random decisions
// (refused ones included), checking what every game must keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Juego/EstadoJuego.h"
#include "Juego/EstadoPartida.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Azar.h"
#include "Reglas/Baza.h"

using namespace Juego;
using Reglas::Carta;

namespace {

// Rango leaves out its upper bound, so Rango(0, 2) gives 0 or 1 and each seat becomes either kind
// independently.
Controles ControlesAlAzar(Reglas::AzarSemilla& azar) {
  Controles c;
  for (auto& x : c) x = azar.Rango(0, 2) ? Control::persona : Control::computadora;
  return c;
}

// Running totals over many games, used at the end to prove that the random choices reached both
// accepted and refused moves.
struct Cuentas {
  int aceptadasPersona = 0, rechazadasPersona = 0, rechazadasComputadora = 0, cantes = 0;
};

// Plays one game to its end with random choices; every refusal must leave the state as it was.
void JugarAlAzar(EstadoJuego& j, Reglas::AzarSemilla& azar, Cuentas& k) {
  std::vector<Carta> jugadas;
  int puntosCantes = 0;
  for (int paso = 0; !j.Terminado(); ++paso) {
    // Refused moves use up a step too, so the limit sits far above the 20 cards of a full game. A
    // failed ASSERT only leaves this function, so callers must check for failure themselves.
    ASSERT_LT(paso, 500) << "the game does not end";
    const int s = j.Turno();
    ASSERT_GE(s, 0);
    for (int t = 0; t < 4; ++t)
      if (t != s) {
        EXPECT_EQ(j.DecisionDe(t), Decision::ninguna);
      }
    if (j.DecisionDe(s) == Decision::apuesta) {
      // Draws 0 to 5, so bids that are not offered, such as 3, are tried as well.
      const int a = azar.Rango(0, 6);
      const auto posibles = j.ApuestasPosibles(s);
      const bool ofrecida = std::find(posibles.begin(), posibles.end(), a) != posibles.end();
      const std::size_t antes = j.Eventos().size();
      const Respuesta r = j.Apostar(s, a);
      EXPECT_EQ(r.ok(), ofrecida) << "bid " << a;
      EXPECT_EQ(r.ok(), Reglas::EsApuesta(a) && Reglas::ApuestaOfrecida(a, j.Necesidad(s)));
      if (!r.ok()) {
        EXPECT_EQ(j.Eventos().size(), antes);
      }
      // The turn and the decision are read afresh, because the bid may have closed the bidding or
      // been refused.
      continue;
    }
    ASSERT_EQ(j.DecisionDe(s), Decision::carta);
    ASSERT_FALSE(j.SeQuedaFuera(s));

    // Now and then a song: the state's own list says whether it can succeed.
    if (azar.Rango(0, 3) == 0) {
      // Taken before singing, since an accepted song empties the state's list and the suit sung is
      // looked up in this copy.
      const auto cantes = j.CantesPosibles(s);
      const auto tiene = [&](auto pred) { return std::any_of(cantes.begin(), cantes.end(), pred); };
      Respuesta r;
      if (j.ControlDe(s) == Control::persona) {
        const int pedido = azar.Rango(0, 2) ? 40 : 20;
        r = j.Cantar(s, pedido);
        // A 40 needs the trump suit in the list; a 20 needs some other suit there.
        const bool puede = pedido == 40 ? tiene([&](Reglas::Palo p) { return p == j.Triunfo(); })
                                        : tiene([&](Reglas::Palo p) { return p != j.Triunfo(); });
        EXPECT_EQ(r.ok(), puede) << "the song controls and the list of songs agree";
      } else {
        // Read before the call, because a successful song withdraws the right.
        const bool derecho = j.PuedeCantar(s);
        const auto palo = static_cast<Reglas::Palo>(azar.Rango(0, 4));
        r = j.CantarComputadora(s, palo, palo == j.Triunfo() ? 40 : 20);
        EXPECT_EQ(r.ok(), derecho) << "a computer player's song needs only its turn and its right";
      }
      if (r.ok()) {
        ++k.cantes;
        puntosCantes += r.valor;
        if (j.ControlDe(s) == Control::persona) {
          EXPECT_NE(std::find(cantes.begin(), cantes.end(), r.palo), cantes.end());
        }
        EXPECT_TRUE(j.CantesPosibles(s).empty()) << "a song withdraws the right";
        for (int t = 0; t < 4; ++t) {
          EXPECT_FALSE(j.PuedeCantar(t));
        }
      } else if (j.ControlDe(s) == Control::persona) {
        EXPECT_FALSE(r.mensaje().empty()) << "a person's refused song shows its message";
      }
    }

    // Any card of the deck: not in the hand, in it and refused, in it and accepted.
    const auto mano = j.Cartas(s);
    // One try in four draws from the whole deck, which often gives a card the seat does not hold;
    // the rest come from the hand.
    const Carta c = azar.Rango(0, 4) == 0 ? Reglas::BarajaOrdenada()[azar.Rango(0, 20)]
                                          : mano[azar.Rango(0, static_cast<int>(mano.size()))];
    const bool enMano = std::find(mano.begin(), mano.end(), c) != mano.end();
    std::vector<Carta> baza;
    for (const auto& jj : j.Baza()) baza.push_back(jj.carta);
    // The rule is asked only about a card that is in the hand, and before Jugar changes the hand
    // and the trick.
    const bool regla = enMano && Reglas::AceptarCarta(c, mano, baza, j.Triunfo());
    // A separate copy keeps the earlier hand for comparison even if Cartas returns a view of the
    // state.
    const std::vector<Carta> manoAntes(mano.begin(), mano.end());
    const Respuesta r = j.Jugar(s, c);
    if (j.ControlDe(s) == Control::persona) {
      EXPECT_EQ(r.ok(), regla) << "a person's card is put to the acceptance rule";
      (r.ok() ? k.aceptadasPersona : k.rechazadasPersona)++;
      if (!r.ok()) {
        EXPECT_EQ(r.mensaje(), "Carta no valida.");
      }
    } else {
      EXPECT_EQ(r.ok(), enMano) << "a computer player's card is only checked to be in its hand";
      if (!r.ok()) ++k.rechazadasComputadora;
    }
    if (r.ok()) {
      jugadas.push_back(c);
      EXPECT_EQ(j.Cartas(s).size(), manoAntes.size() - 1);
    } else {
      EXPECT_TRUE(std::equal(manoAntes.begin(), manoAntes.end(), j.Cartas(s).begin(), j.Cartas(s).end()));
      // After a refusal the same seat is asked again on the next pass.
      EXPECT_EQ(j.Turno(), s);
    }
  }

  EXPECT_EQ(j.Ronda(), 5);
  const auto& bazas = j.Bazas();
  EXPECT_EQ(bazas[0] + bazas[1] + bazas[2] + bazas[3], 5);
  // Above a pass the declarer's partner sits out, so 3 seats play 5 cards each, 15 in all;
  // otherwise 4 seats play 20.
  EXPECT_EQ(jugadas.size(), j.Contrato() > Reglas::kPaso ? 15u : 20u);
  int puntosCartas = 0;
  for (const Carta& c : jugadas) puntosCartas += c.valor;
  const auto& res = j.Resultado();
  // Both sides' points must add up to the played cards, the fixed kPuntosMonte and the songs.
  // Cards left with a seat that sits out add nothing.
  EXPECT_EQ(res.puntos[0] + res.puntos[1], puntosCartas + Reglas::kPuntosMonte + puntosCantes);
  for (int s = 0; s < 4; ++s)
    if (!j.SeQuedaFuera(s)) {
      EXPECT_TRUE(j.Cartas(s).empty()) << "seat " << s;
    }
  EXPECT_EQ(j.Turno(), -1);
  EXPECT_EQ(j.Jugar(0, Carta()).rechazo, Rechazo::terminado);
}

}  // namespace

TEST(Propiedades, RandomGamesKeepTheRules) {
  // One seeded generator feeds the deals, the controls and the moves, so an extra draw anywhere
  // changes all later games.
  Reglas::AzarSemilla azar(77);
  Cuentas k;
  for (int i = 0; i < 3000; ++i) {
    Reglas::Baraja deck;
    Reglas::Barajar(deck, azar);
    // Each side starts with 0 to 10 games, below the 11 needed, so neither has won beforehand.
    EstadoJuego j(deck, azar.Rango(0, 4), {azar.Rango(0, 11), azar.Rango(0, 11)}, 11, ControlesAlAzar(azar));
    JugarAlAzar(j, azar, k);
    // Stopping at the first bad game keeps its index next to the failure that caused it.
    if (HasFatalFailure() || HasFailure()) {
      ADD_FAILURE() << "game " << i;
      return;
    }
  }
  // The random choices must have reached every branch the checks above judge.
  EXPECT_GT(k.aceptadasPersona, 0);
  EXPECT_GT(k.rechazadasPersona, 0);
  EXPECT_GT(k.rechazadasComputadora, 0);
  EXPECT_GT(k.cantes, 0);
}

TEST(Propiedades, MatchesEndAtTheGamesToWin) {
  Reglas::AzarSemilla azar(99);
  Cuentas k;
  for (int m = 0; m < 60; ++m) {
    // Every third match runs to 11; the others use targets from 1 to 7, for example 2 when m is 1
    // and 7 when m is 13.
    const int ganar = m % 3 == 0 ? 11 : 1 + m % 7;
    EstadoPartida partida(ganar, ControlesAlAzar(azar));
    int manoAnterior = -1;
    std::array<int, 2> juegos{};
    while (!partida.Terminada()) {
      EstadoJuego* j = partida.Repartir(azar);
      ASSERT_NE(j, nullptr);
      // The first game has no predecessor; after it the mano moves one seat on, from 3 back to 0.
      if (manoAnterior >= 0) {
        EXPECT_EQ(j->Mano(), (manoAnterior + 1) % 4);
      }
      manoAnterior = j->Mano();
      // juegos still holds the score after the previous game here; it is refreshed only once the
      // result has been checked.
      EXPECT_EQ(j->JuegosAntes(), juegos);
      JugarAlAzar(*j, azar, k);
      ASSERT_FALSE(HasFailure());
      const auto& res = j->Resultado();
      const int gano = Reglas::IndiceEquipo(res.ganador);
      // The winning side gains as many games as the contract: from 3 games, a contract of 2 leads
      // to 5, and the other side stays put.
      EXPECT_EQ(res.juegos[gano], juegos[gano] + j->Contrato());
      EXPECT_EQ(res.juegos[1 - gano], juegos[1 - gano]);
      juegos = partida.Juegos();
      EXPECT_EQ(juegos, res.juegos);
      // The closing event must be last exactly when the match is over, and absent after every
      // earlier game.
      const bool fin = !j->Eventos().empty() && j->Eventos().back().tipo == Evento::Tipo::finPartida;
      EXPECT_EQ(fin, partida.Terminada());
    }
    EXPECT_GE(std::max(juegos[0], juegos[1]), ganar);
    // Together with the check above, exactly one side has reached the target.
    EXPECT_LT(std::min(juegos[0], juegos[1]), ganar);
    ASSERT_TRUE(partida.Ganador());
    EXPECT_EQ(juegos[Reglas::IndiceEquipo(*partida.Ganador())], std::max(juegos[0], juegos[1]));
    EXPECT_EQ(partida.Repartir(azar), nullptr) << "no game after the match";
    // A restart clears the score and the mano, and dealing works again after having returned null.
    partida.Reiniciar();
    EXPECT_EQ(partida.Juegos(), (std::array<int, 2>{0, 0}));
    EXPECT_EQ(partida.Mano(), -1);
    EXPECT_NE(partida.Repartir(azar), nullptr);
  }
}
