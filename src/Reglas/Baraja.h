#pragma once
// The deck, its shuffle and the deal.

#include <array>

#include "Reglas/Carta.h"

namespace Reglas {

using Baraja = std::array<Carta, 20>;

// Uniform whole numbers in [desde, hasta). Injected so shuffles can be replayed.
class FuenteAzar {
 public:
  virtual ~FuenteAzar() = default;
  virtual int Rango(int desde, int hasta) = 0;
};

inline constexpr int kIntercambiosBarajar = 21;
inline constexpr int kPosicionTriunfo = 19;

// Canonical order, suit-major: position 5 * suit index + figure order.
void RellenarBaraja(Baraja& baraja);
Baraja BarajaOrdenada();

// Refill, then 21 exchanges of two distinct positions drawn from the source.
void Barajar(Baraja& baraja, FuenteAzar& azar);

// Seat that receives the card at deck position `posicion` when `mano` is mano.
constexpr int AsientoDeCarta(int posicion, int mano) { return (posicion + mano) % 4; }
// Deck position of the i-th card (0..4) dealt to `asiento`.
constexpr int PosicionDeCarta(int asiento, int mano, int i) { return (asiento - mano + 4) % 4 + 4 * i; }
// The dealer sits before the mano and holds the face-up trump.
constexpr int Repartidor(int mano) { return (mano + 3) % 4; }
// The mano of the next game; a new match (mano -1) draws it at random.
int SiguienteMano(int mano, FuenteAzar& azar);

constexpr Carta CartaTriunfo(const Baraja& baraja) { return baraja[kPosicionTriunfo]; }
constexpr Palo PaloTriunfo(const Baraja& baraja) { return baraja[kPosicionTriunfo].palo; }

// The five cards of a seat, in the order dealt.
std::array<Carta, 5> CartasDeAsiento(const Baraja& baraja, int asiento, int mano);

// Every card exactly once.
bool BarajaCompleta(const Baraja& baraja);

}  // namespace Reglas
