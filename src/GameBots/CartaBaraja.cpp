/*
 * Converts between the cards bots reason with and the text records the host queues; suit and
 * figure names come from Reglas both ways, so a played card can be read back from its record.
 */
#include "GameBots/CartaBaraja.h"

#include "Reglas/Cante.h"

namespace tapete {

CartaEchada EchadaDeCarta(CartaBaraja carta, int jugador) {
  return CartaEchada{{}, std::string(Reglas::NombrePalo(carta.palo)),
                     std::string(Reglas::NombreFigura(carta.figura)), carta.valor, jugador};
}

CartaEchada EchadaDeCante(Reglas::Palo palo, int valor, int jugador) {
  return CartaEchada{{}, std::string(Reglas::NombrePalo(palo)),
                     std::string(Reglas::kFiguraCantar), valor, jugador};
}

std::optional<CartaBaraja> CartaDeEchada(const CartaEchada& e) {
  return Reglas::CartaDeNombres(e.palo, e.figura);
}

}  // namespace tapete
