#pragma once
// Bids, contracts and the order of speaking.

#include <optional>
#include <string_view>

#include "Reglas/Mesa.h"

namespace Reglas {

inline constexpr int kPaso = 1;
inline constexpr int kSolo = 2;
inline constexpr int kVarnela = 4;
inline constexpr int kQuintola = 5;
inline constexpr int kJuegosGanarOffline = 11;

constexpr bool EsApuesta(int a) { return a == kPaso || a == kSolo || a == kVarnela || a == kQuintola; }
constexpr bool EsContrato(int a) { return a == kSolo || a == kVarnela || a == kQuintola; }
// "Paso", "Solo", "Varnela", "Quintola"; empty for anything else.
std::string_view NombreApuesta(int a);

// Games a team still lacks to win the match.
constexpr int Necesidad(int njuegosganar, int juegos) { return njuegosganar - juegos; }
// A contract is offered only when its game value does not exceed the need; pass always.
constexpr bool ApuestaOfrecida(int apuesta, int necesidad) {
  return apuesta == kPaso || (EsContrato(apuesta) && apuesta <= necesidad);
}
// The highest bid not above the need (a bid already within the need stays).
int LimitarApuesta(int apuesta, int necesidad);

// After seat `asiento` bid `apuesta`: the next speaker, or nullopt when the bidding ends
// (a contract ends it at once; four passes end it at the seat before the mano).
std::optional<int> SiguienteQueHabla(int mano, int asiento, int apuesta);

// Contract above pass: the declarer's partner sits out.
constexpr bool SeQuedaFuera(int asiento, int contrato, int declarante) {
  return contrato > kPaso && asiento == Companero(declarante);
}

// The first leader: the mano, or the seat after the mano when the mano sits out.
int PrimerLider(int mano, int contrato, int declarante);

}  // namespace Reglas
