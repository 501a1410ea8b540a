#pragma once
// Tricks: order of play, winner, acceptance of the local player's card.

#include <span>

#include "Reglas/Carta.h"
#include "Reglas/Mesa.h"

namespace Reglas {

struct Jugada {
  int jugador = 0;
  Carta carta;
};

// Cards in a complete trick: 4 under pass, 3 when the declarer's partner sits out.
constexpr int CartasPorBaza(int contrato) { return contrato > 1 ? 3 : 4; }

// Next to play after seat j, skipping the declarer's partner under a contract.
constexpr int SiguienteJugador(int j, int contrato, int declarante) {
  const int siguiente = (j + 1) % 4;
  if (contrato > 1 && siguiente == Companero(declarante)) return (j + 2) % 4;
  return siguiente;
}

// Index of the best card of the trick so far; -1 when empty.
int IndiceMejorCarta(std::span<const Carta> baza, Palo triunfo);
int IndiceMejorCarta(std::span<const Jugada> baza, Palo triunfo);
// Seat of the best card; -1 when empty.
int GanadorBaza(std::span<const Jugada> baza, Palo triunfo);

// The local player's card c, with `mano` the whole hand including c and `baza` the trick so far.
bool AceptarCarta(Carta c, std::span<const Carta> mano, std::span<const Carta> baza, Palo triunfo);

}  // namespace Reglas
