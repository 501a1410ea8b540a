// The exact solver against the game state: its value is what playing its own line gives at
// the table, and what a plain minimax over the state's own moves finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "Experto/Resolver.h"
#include "Juego/EstadoJuego.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Azar.h"
#include "Reglas/Baraja.h"
#include "Reglas/Mascara.h"

using namespace Reglas;
using Experto::Posicion;
using Experto::Resolver;

namespace {

constexpr Juego::Controles kComputadoras{Juego::Control::computadora, Juego::Control::computadora,
                                         Juego::Control::computadora, Juego::Control::computadora};

// A dealt game with the bidding done: `contrato` by `declarante` (pass: all four pass).
Juego::EstadoJuego Repartido(std::uint64_t semilla, int contrato, int declarante) {
  AzarSemilla azar(semilla);
  Baraja deck;
  Barajar(deck, azar);
  const int mano = azar.Rango(0, 4);
  Juego::EstadoJuego j(deck, mano, {0, 0}, 11, kComputadoras);
  while (j.Pujando()) {
    const int s = j.Turno();
    j.Apostar(s, s == declarante ? contrato : kPaso);
  }
  return j;
}

// The solver's position for the state's present moment (the trick in play included).
Posicion PosicionDe(const Juego::EstadoJuego& j) {
  Posicion p;
  for (int s = 0; s < 4; ++s) p.manos[s] = j.SeQuedaFuera(s) ? 0 : MascaraDe(j.Cartas(s));
  const auto baza = j.Baza();
  for (std::size_t i = 0; i < baza.size(); ++i) p.baza[i] = static_cast<std::uint8_t>(NumeroCarta(baza[i].carta));
  p.nbaza = static_cast<std::uint8_t>(baza.size());
  p.turno = static_cast<std::uint8_t>(j.Turno());
  p.lider = static_cast<std::uint8_t>(baza.empty() ? j.Turno() : baza.front().jugador);
  p.ronda = static_cast<std::uint8_t>(j.Ronda());
  for (int s = 0; s < 4; ++s)
    if (j.PuedeCantar(s)) p.derecho |= static_cast<std::uint8_t>(1u << s);
  for (int s = 0; s < 4; ++s)
    for (Palo c : j.Cantados(s)) p.cantados |= static_cast<std::uint8_t>(1u << IndicePalo(c));
  return p;
}

// What the rest of the game is worth as the solver counts it: Rojo's margin, or the
// declarer's tricks.
int Cuenta(const Juego::EstadoJuego& j) {
  if (j.Contrato() >= kVarnela) return j.Bazas()[j.Declarante()];
  int rojo = 0, azul = 0;
  for (const EntradaPila& e : j.Pila(Equipo::Rojo)) rojo += e.valor;
  for (const EntradaPila& e : j.Pila(Equipo::Azul)) azul += e.valor;
  return rojo - azul;
}

bool Maximiza(const Juego::EstadoJuego& j, int s) {
  if (j.Contrato() >= kVarnela) return EquipoDe(s) == EquipoDe(j.Declarante());
  return EquipoDe(s) == Equipo::Rojo;
}

// The song a seat sings before its card: the 40 first, then the 20s in suit order.
void CantarSiPuede(Juego::EstadoJuego& j) {
  const int s = j.Turno();
  const auto cantes = j.CantesPosibles(s);
  if (cantes.empty()) return;
  const Palo p = std::find(cantes.begin(), cantes.end(), j.Triunfo()) != cantes.end() ? j.Triunfo() : cantes.front();
  ASSERT_TRUE(j.CantarComputadora(s, p, ValorCante(p, j.Triunfo())).ok());
}

// Plain minimax over the state itself: every card the acceptance rule allows.
int Minimax(const Juego::EstadoJuego& j) {
  if (j.Terminado()) return Cuenta(j);
  Juego::EstadoJuego a = j;
  CantarSiPuede(a);
  const int s = a.Turno();
  const bool max = Maximiza(a, s);
  int mejor = max ? -100000 : 100000;
  for (Mascara m = a.Aceptadas(s); m; m &= m - 1) {
    Juego::EstadoJuego b = a;
    EXPECT_TRUE(b.Jugar(s, CartaDeNumero(std::countr_zero(m))).ok());
    const int v = Minimax(b);
    mejor = max ? std::max(mejor, v) : std::min(mejor, v);
  }
  return mejor;
}

struct Caso {
  int contrato;
  int declarante;
};
constexpr Caso kCasos[] = {{kPaso, 0}, {kSolo, 1}, {kSolo, 2}, {kVarnela, 3}, {kQuintola, 0}};

}  // namespace

TEST(Resolver, ValueIsWhatItsOwnLinePlaysToAtTheTable) {
  Resolver r;
  for (const Caso& k : kCasos)
    for (std::uint64_t semilla = 1; semilla <= 60; ++semilla) {
      SCOPED_TRACE(testing::Message() << "contract " << k.contrato << " seed " << semilla);
      Juego::EstadoJuego j = Repartido(semilla, k.contrato, k.declarante);
      ASSERT_EQ(j.Contrato(), k.contrato);
      r.Empezar({j.Triunfo(), j.Contrato(), j.Declarante(), 0xF});
      const int antes = Cuenta(j);
      const int valor = r.Valor(PosicionDe(j));
      // Each seat plays the card the solver values best for its side; the state scores it.
      while (!j.Terminado()) {
        const Posicion p = PosicionDe(j);
        const int s = j.Turno();
        const Mascara legales = j.Aceptadas(s);
        ASSERT_EQ(r.Legales(p), legales);
        int elegida = -1, mejor = 0;
        for (Mascara m = legales; m; m &= m - 1) {
          const int c = std::countr_zero(m);
          const int v = r.ValorTras(p, c);
          if (elegida < 0 || (Maximiza(j, s) ? v > mejor : v < mejor)) elegida = c, mejor = v;
        }
        CantarSiPuede(j);
        ASSERT_TRUE(j.Jugar(s, CartaDeNumero(elegida)).ok());
      }
      EXPECT_EQ(Cuenta(j) - antes, valor);
    }
}

TEST(Resolver, ValueEqualsAPlainMinimaxOverTheLastThreeTricks) {
  Resolver r;
  for (const Caso& k : kCasos)
    for (std::uint64_t semilla = 100; semilla < 120; ++semilla) {
      SCOPED_TRACE(testing::Message() << "contract " << k.contrato << " seed " << semilla);
      Juego::EstadoJuego j = Repartido(semilla, k.contrato, k.declarante);
      // Two tricks and one card of the third by the lowest card each may play, songs as they come.
      while (j.Ronda() < 2 || j.Baza().empty()) {
        CantarSiPuede(j);
        const int s = j.Turno();
        ASSERT_TRUE(j.Jugar(s, CartaDeNumero(std::countr_zero(j.Aceptadas(s)))).ok());
      }
      r.Empezar({j.Triunfo(), j.Contrato(), j.Declarante(), 0xF});
      EXPECT_EQ(r.Valor(PosicionDe(j)), Minimax(j) - Cuenta(j));
    }
}
