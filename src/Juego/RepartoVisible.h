#pragma once
// The deal as one seat may see it, built only from the events that seat may see (VisiblePara):
// what the server puts in a seat's "cartas", so no other path can hand it another seat's hand.

#include <array>
#include <optional>

#include "Juego/EstadoJuego.h"
#include "Reglas/Carta.h"

namespace Juego {

// Slot i is the deck's position i (card i goes to seat (mano + i) mod 4). A slot holds its card
// when the seat knows it: its own five, the face-up trump, and every card played so far (put in
// the first slot of its player still unknown, since the seat does not know the order dealt).
// The other slots are empty.
using RepartoDeAsiento = std::array<std::optional<Reglas::Carta>, 20>;
// With kSinAsiento (a spectator): the trump and the cards played only.
RepartoDeAsiento RepartoVisible(const EstadoJuego& juego, int asiento);

}  // namespace Juego
