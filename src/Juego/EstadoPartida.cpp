/*
 * Keeps a match as one game slot plus the score from before that game. Each deal reads the old
 * game's score, then replaces the game; score, end and winner are worked out on request, so no
 * call has to report that a game ended.
 */
#include "Juego/EstadoPartida.h"

#include "Reglas/Resultado.h"

namespace Juego {

EstadoPartida::EstadoPartida(int njuegosganar, Controles controles)
    : njuegosganar_(njuegosganar), controles_(controles) {}

EstadoJuego* EstadoPartida::Repartir(Reglas::FuenteAzar& azar) {
  if (Terminada()) return nullptr;
  Reglas::Barajar(deck_, azar);
  return Repartir(deck_, Reglas::SiguienteMano(mano_, azar));
}

EstadoJuego* EstadoPartida::Repartir(const Reglas::Baraja& deck, int mano) {
  if (Terminada()) return nullptr;
  // Has to come before emplace, which destroys the old game whose result this reads.
  juegosAntes_ = Juegos();  // a game left unfinished counts for nobody
  mano_ = mano;
  ++repartidos_;
  juego_.emplace(deck, mano, juegosAntes_, njuegosganar_, controles_);
  return &*juego_;
}

std::array<int, 2> EstadoPartida::Juegos() const {
  if (juego_ && juego_->Terminado()) return juego_->Resultado().juegos;
  return juegosAntes_;
}

bool EstadoPartida::Terminada() const { return Reglas::PartidaTerminada(Juegos(), njuegosganar_); }

std::optional<Reglas::Equipo> EstadoPartida::Ganador() const {
  if (!Terminada()) return std::nullopt;
  return Juegos()[0] >= njuegosganar_ ? Reglas::Equipo::Rojo : Reglas::Equipo::Azul;
}

void EstadoPartida::Reiniciar() {
  mano_ = -1;
  repartidos_ = 0;
  juegosAntes_ = {};
  juego_.reset();
}

}  // namespace Juego
