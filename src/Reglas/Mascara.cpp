/*
 * Builds a mask from a list of cards, and applies the acceptance rule to a trick by reducing it to
 * its first and best cards.
 */
#include "Reglas/Mascara.h"

#include <array>

#include "Reglas/Baza.h"

namespace Reglas {

Mascara MascaraDe(std::span<const Carta> cartas) {
  Mascara m = 0;
  for (const Carta& c : cartas) m |= Bit(c);
  return m;
}

Mascara AceptadasMascara(Mascara mano, std::span<const Carta> baza, Palo triunfo) {
  if (baza.empty()) return mano;
  const int mejor = IndiceMejorCarta(baza, triunfo);
  return AceptadasMascara(mano, NumeroCarta(baza.front()), NumeroCarta(baza[mejor]), triunfo);
}

}  // namespace Reglas
