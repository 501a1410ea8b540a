#pragma once
// Whole matches to 11 with random deals, and the summary of many of them.

#include <array>
#include <functional>
#include <string>

#include "Reglas/Baraja.h"
#include "sim/MesaSimulada.h"

namespace tapete::sim {

// Shuffles and deals as the offline table does (shuffle, then the mano: drawn for the
// first game, the next seat afterwards) until a team has `njuegosganar` games.
// `alJugar` sees every game's record. Returns false when a game stopped on a bot error
// (the record passed last carries it).
bool JugarPartida(MesaSimulada& mesa, Reglas::FuenteAzar& azar,
                  const std::function<void(const EntradaJuego&, const RegistroJuego&)>& alJugar,
                  int njuegosganar = 11);

class Resumen {
 public:
  void Agregar(const RegistroJuego& r);
  void PartidaTerminada(const std::array<int, 2>& juegos);
  std::string Json() const;

  int juegos() const { return juegos_; }

 private:
  struct PorContrato {
    int juegos = 0;
    int ganadasDeclarante = 0;
  };
  int partidas_ = 0;
  std::array<int, 2> partidasGanadas_{};
  int juegos_ = 0;
  std::array<PorContrato, 6> contratos_{};  // by contract value 1, 2, 4, 5
  std::array<long long, 2> puntos_{};
  long long cantes_ = 0;
  int sincarta_ = 0;
};

}  // namespace tapete::sim
