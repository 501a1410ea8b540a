/*
 * Builds the deck in a fixed order, shuffles it by swaps drawn from an injected source, and reads
 * hands out of it by position. Shuffling starts from the fixed order, so the same draws give the
 * same deck whatever it held before.
 */
#include "Reglas/Baraja.h"

#include <utility>

namespace Reglas {

void RellenarBaraja(Baraja& baraja) {
  int i = 0;
  for (Palo p : kPalos)
    for (Figura f : kFigurasBaraja) baraja[i++] = Carta(p, f);
}

Baraja BarajaOrdenada() {
  Baraja b;
  RellenarBaraja(b);
  return b;
}

void Barajar(Baraja& baraja, FuenteAzar& azar) {
  RellenarBaraja(baraja);
  for (int k = 0; k < kIntercambiosBarajar; ++k) {
    const int a = azar.Rango(0, 20);
    int b = azar.Rango(0, 20);
    while (b == a) b = azar.Rango(0, 20);
    std::swap(baraja[a], baraja[b]);
  }
}

int SiguienteMano(int mano, FuenteAzar& azar) {
  // After seat 3 the turn wraps: (3 + 1) % 4 = 0.
  return mano < 0 ? azar.Rango(0, 4) : (mano + 1) % 4;
}

std::array<Carta, 5> CartasDeAsiento(const Baraja& baraja, int asiento, int mano) {
  std::array<Carta, 5> cartas;
  for (int i = 0; i < 5; ++i) cartas[i] = baraja[PosicionDeCarta(asiento, mano, i)];
  return cartas;
}

bool BarajaCompleta(const Baraja& baraja) {
  bool visto[20] = {};
  for (const Carta& c : baraja) {
    // Copas sota gives 5 * 1 + 2 = 7. The range is tested before visto[k] is read, so no index
    // falls outside the table.
    const int k = 5 * IndicePalo(c.palo) + OrdenFigura(c.figura);
    if (k < 0 || k >= 20 || visto[k]) return false;
    visto[k] = true;
  }
  return true;
}

}  // namespace Reglas
