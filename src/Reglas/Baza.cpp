#include "Reglas/Baza.h"

namespace Reglas {

namespace {
// A later card takes the trick when it beats the best in its suit or trumps a non-trump.
constexpr bool Supera(Carta c, Carta mejor, Palo triunfo) {
  if (c.palo == mejor.palo) return c.valor > mejor.valor;
  return c.palo == triunfo;
}
}  // namespace

int IndiceMejorCarta(std::span<const Carta> baza, Palo triunfo) {
  if (baza.empty()) return -1;
  int mejor = 0;
  for (int i = 1; i < static_cast<int>(baza.size()); ++i)
    if (Supera(baza[i], baza[mejor], triunfo)) mejor = i;
  return mejor;
}

int IndiceMejorCarta(std::span<const Jugada> baza, Palo triunfo) {
  if (baza.empty()) return -1;
  int mejor = 0;
  for (int i = 1; i < static_cast<int>(baza.size()); ++i)
    if (Supera(baza[i].carta, baza[mejor].carta, triunfo)) mejor = i;
  return mejor;
}

int GanadorBaza(std::span<const Jugada> baza, Palo triunfo) {
  const int i = IndiceMejorCarta(baza, triunfo);
  return i < 0 ? -1 : baza[i].jugador;
}

bool AceptarCarta(Carta c, std::span<const Carta> mano, std::span<const Carta> baza, Palo triunfo) {
  // 1. last card, or leading
  if (mano.size() <= 1 || baza.empty()) return true;

  const Carta w = baza[IndiceMejorCarta(baza, triunfo)];
  const Carta primera = baza.front();
  const Palo L = primera.palo;

  int nF = 0;
  Carta unicaF;
  bool fSuperaW = false;
  int nR = 0;
  Carta unicoR;
  bool rSuperaW = false;
  for (const Carta& h : mano) {
    if (h.palo == L) {
      ++nF;
      unicaF = h;
      if (h.valor > w.valor) fSuperaW = true;
    }
    if (h.palo == triunfo) {
      ++nR;
      unicoR = h;
      if (h.valor > w.valor) rSuperaW = true;
    }
  }

  // 2. exactly one card of the led suit: that one
  if (nF == 1) return c == unicaF;

  // 3. two or more of the led suit
  if (nF >= 2) {
    if (c.palo != L) return false;
    if (c.valor > primera.valor) return true;
    if (w.palo != L) return true;
    return !fSuperaW;
  }

  // 4. none of the led suit
  const bool wTriunfo = w.palo == triunfo;
  if (nR == 0) return true;
  if (nR == 1) {
    if (c == unicoR) return true;
    return wTriunfo && w.valor > unicoR.valor;
  }
  if (c.palo == triunfo) return !wTriunfo || c.valor > w.valor || !rSuperaW;
  return L != triunfo && wTriunfo && !rSuperaW;
}

}  // namespace Reglas
