#pragma once
// Cards as bits: card number 5 x suit index + figure order (the deck's refill order), a hand
// or a set of cards as a 20-bit mask. The acceptance rule and the trick winner in this form
// are the same rules as Baza.h's, without walking a hand card by card.

#include <bit>
#include <cstdint>
#include <span>

#include "Reglas/Carta.h"

namespace Reglas {

using Mascara = std::uint32_t;

inline constexpr Mascara kTodas = (1u << 20) - 1;

constexpr int NumeroCarta(Carta c) { return IndicePalo(c.palo) * 5 + OrdenFigura(c.figura); }
constexpr Carta CartaDeNumero(int n) {
  return Carta(static_cast<Palo>(n / 5), static_cast<Figura>(n % 5));
}
constexpr Mascara Bit(Carta c) { return 1u << NumeroCarta(c); }
constexpr Mascara MascaraPalo(Palo p) { return 0x1Fu << (5 * IndicePalo(p)); }
constexpr Palo PaloDeNumero(int n) { return static_cast<Palo>(n / 5); }
constexpr std::int32_t ValorDeNumero(int n) { return ValorFigura(static_cast<Figura>(n % 5)); }

Mascara MascaraDe(std::span<const Carta> cartas);

namespace detalle {
// Cards of the same suit that beat card n.
constexpr Mascara MayoresDe(int n) {
  Mascara m = 0;
  const int base = n / 5 * 5;
  for (int k = base; k < base + 5; ++k)
    if (ValorDeNumero(k) > ValorDeNumero(n)) m |= 1u << k;
  return m;
}
struct TablaMayores {
  Mascara m[20];
  constexpr TablaMayores() : m{} {
    for (int n = 0; n < 20; ++n) m[n] = MayoresDe(n);
  }
};
inline constexpr TablaMayores kMayores{};
}  // namespace detalle

// The cards of its own suit that beat card n.
constexpr Mascara Mayores(int n) { return detalle::kMayores.m[n]; }

// Card b, played after the best card so far `mejor`, takes the trick.
constexpr bool SuperaNumero(int b, int mejor, Palo triunfo) {
  if (b / 5 == mejor / 5) return ValorDeNumero(b) > ValorDeNumero(mejor);
  return PaloDeNumero(b) == triunfo;
}

// Index of the best card among card numbers in play order; -1 when empty.
constexpr int IndiceMejorNumero(std::span<const std::uint8_t> baza, Palo triunfo) {
  if (baza.empty()) return -1;
  int mejor = 0;
  for (int i = 1; i < static_cast<int>(baza.size()); ++i)
    if (SuperaNumero(baza[i], baza[mejor], triunfo)) mejor = i;
  return mejor;
}

// Every card of `mano` the acceptance rule lets the player drop on a trick whose first card
// is `primera` and best card so far `mejor` (card numbers; primera < 0 when leading).
constexpr Mascara AceptadasMascara(Mascara mano, int primera, int mejor, Palo triunfo) {
  if (primera < 0 || std::popcount(mano) <= 1) return mano;
  const Mascara L = 0x1Fu << (primera / 5 * 5);
  const Mascara T = MascaraPalo(triunfo);
  const Mascara F = mano & L;
  const int nF = std::popcount(F);
  if (nF == 1) return F;
  const bool wEnL = (mejor / 5) == (primera / 5);
  if (nF >= 2) {
    // Above the led card always; below it when the trick is trumped or nothing beats the best.
    if (!wEnL || (F & Mayores(mejor)) == 0) return F;
    return F & Mayores(primera);
  }
  const Mascara R = mano & T;
  const int nR = std::popcount(R);
  if (nR == 0) return mano;
  const bool wTriunfo = PaloDeNumero(mejor) == triunfo;
  const Mascara superan = wTriunfo ? (R & Mayores(mejor)) : R;
  if (nR == 1) return superan == 0 && wTriunfo ? mano : R;
  if (!wTriunfo) return R;
  if (superan != 0) return superan;
  // Trumped beyond reach: trumps go, other cards only when the led suit is not trumps.
  return (L & T) != 0 ? R : mano;
}

// The same over the trick's cards.
Mascara AceptadasMascara(Mascara mano, std::span<const Carta> baza, Palo triunfo);

// The hand holds the "caballo" and the "rey" of suit p.
constexpr bool TieneCante(Mascara mano, Palo p) {
  const Mascara par = (1u << OrdenFigura(Figura::caballo) | 1u << OrdenFigura(Figura::rey))
                      << (5 * IndicePalo(p));
  return (mano & par) == par;
}

}  // namespace Reglas
