/*
 * Replays the game's events in order, skips those VisiblePara hides from the seat, and turns the
 * rest into known deck positions, with the mano fixing which slots belong to whom.
 */
#include "Juego/RepartoVisible.h"

#include <algorithm>

#include "Reglas/Baraja.h"

namespace Juego {

RepartoDeAsiento RepartoVisible(const EstadoJuego& juego, int asiento) {
  RepartoDeAsiento r{};
  const int mano = juego.Mano();
  for (const Evento& e : juego.Eventos()) {
    if (!VisiblePara(e, asiento)) continue;
    switch (e.tipo) {
      case Evento::Tipo::reparto: r[Reglas::kPosicionTriunfo] = e.carta; break;
      case Evento::Tipo::cartasPropias:
        for (int i = 0; i < 5; ++i) r[Reglas::PosicionDeCarta(e.asiento, mano, i)] = e.cartas[i];
        break;
      case Evento::Tipo::carta: {
        // The seat's own cards and the face-up trump already hold their dealt positions, so
        // playing one must not fill a second slot.
        if (std::find(r.begin(), r.end(), std::optional(e.carta)) != r.end()) break;
        for (int i = 0; i < 5; ++i)
          if (auto& slot = r[Reglas::PosicionDeCarta(e.asiento, mano, i)]; !slot) {
            slot = e.carta;
            break;
          }
        break;
      }
      default: break;
    }
  }
  return r;
}

}  // namespace Juego
