#pragma once
// The 31 book plays: a strong hand pattern, read from the hand in hand order, gives a fixed
// order of preference for the bot's cards, up to two lead cards and a bid.

#include <array>
#include <cstdint>
#include <span>

#include "GameBots/CartaBaraja.h"

namespace tapete {

// The bot's relation to the mano: itself, its partner, an opponent.
enum class Relacion { M, P, O };

constexpr Relacion RelacionConMano(int asiento, int mano) {
  if (asiento == mano) return Relacion::M;
  return (asiento - mano) % 2 == 0 ? Relacion::P : Relacion::O;
}

struct JugadaLibro {
  int numero = 0;                   // 1..31; 0 for none
  std::array<std::int8_t, 5> plan{};  // hand positions 1..5, most preferred first
  std::int8_t arrastre = 0;         // first lead card's position, 0 for none
  std::int8_t arrastre2 = 0;        // second lead card's position, 0 for none
  int apuesta = 1;
};

// `mano` must already be in hand order; `pinta` is the face-up card (its suit is trumps).
JugadaLibro ElegirJugadaLibro(std::span<const CartaBaraja, 5> mano, CartaBaraja pinta,
                              Relacion relacion);

}  // namespace tapete
