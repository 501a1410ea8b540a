#pragma once
// A match as a plain value: the games of each side, the mano passed round, one game at a time.
// See EstadoJuego.h for how a table drives it.

#include <array>
#include <optional>

#include "Juego/EstadoJuego.h"
#include "Reglas/Baraja.h"
#include "Reglas/Mesa.h"

namespace Juego {

class EstadoPartida {
 public:
  EstadoPartida(int njuegosganar, Controles controles);

  // The next game as the tables deal it: shuffle, then the mano (drawn for the first game
  // of the match, the next seat afterwards). nullptr once the match is over.
  EstadoJuego* Repartir(Reglas::FuenteAzar& azar);
  // The next game from a deal made elsewhere (a replay, a test).
  EstadoJuego* Repartir(const Reglas::Baraja& deck, int mano);

  // The game being played; nullptr before the first deal.
  EstadoJuego* Actual() { return juego_ ? &*juego_ : nullptr; }
  const EstadoJuego* Actual() const { return juego_ ? &*juego_ : nullptr; }

  // Games of Rojo and Azul, the current game counted once it is over.
  std::array<int, 2> Juegos() const;
  int JuegosGanar() const { return njuegosganar_; }
  // The games that win the match, from the next deal on (a table may be told its own number).
  void FijarJuegosGanar(int n) { njuegosganar_ = n; }
  int Mano() const { return mano_; }                 // -1 before the first game
  int JuegosRepartidos() const { return repartidos_; }
  bool Terminada() const;
  std::optional<Reglas::Equipo> Ganador() const;     // once Terminada()

  // A rematch: no games, the mano drawn again.
  void Reiniciar();

 private:
  int njuegosganar_;
  Controles controles_;
  int mano_ = -1;
  int repartidos_ = 0;
  std::array<int, 2> juegosAntes_{};
  std::optional<EstadoJuego> juego_;
  Reglas::Baraja deck_{};
};

}  // namespace Juego
