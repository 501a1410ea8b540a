/*
 * Adds up the piles of won cards, picks the winning team of a game and credits it with the games
 * the contract is worth. PuntuarJuego ties this together: points first, then the winner they may
 * decide, then the new match score.
 */
#include "Reglas/Resultado.h"

namespace Reglas {

int PuntosPila(std::span<const EntradaPila> pila) {
  int puntos = 0;
  for (const EntradaPila& e : pila) puntos += e.valor;
  return puntos;
}

Equipo GanadorJuego(int contrato, int declarante, int mano, std::array<int, 2> puntos,
                    std::array<int, 4> bazas) {
  if (contrato >= 4) {
    const Equipo suyo = EquipoDe(declarante);
    // The partner's tricks do not help: with contract 5, a declarer with four loses to the other
    // team.
    if (bazas[declarante] >= contrato) return suyo;
    return suyo == Equipo::Rojo ? Equipo::Azul : Equipo::Rojo;
  }
  if (puntos[0] > puntos[1]) return Equipo::Rojo;
  if (puntos[1] > puntos[0]) return Equipo::Azul;
  return EquipoDe(mano);
}

ResultadoJuego PuntuarJuego(int contrato, int declarante, int mano,
                            std::span<const EntradaPila> cartasrojo,
                            std::span<const EntradaPila> cartasazul, std::array<int, 4> bazas,
                            std::array<int, 2> juegosAntes) {
  ResultadoJuego r;
  r.puntos = {PuntosPila(cartasrojo), PuntosPila(cartasazul)};
  r.ganador = GanadorJuego(contrato, declarante, mano, r.puntos, bazas);
  r.juegos = juegosAntes;
  // When Rojo wins a Solo at {3, 2}, the score becomes {5, 2}.
  r.juegos[IndiceEquipo(r.ganador)] += JuegosPorContrato(contrato);
  return r;
}

bool ResultadoEnBazas(int contrato) { return contrato >= 4; }

std::array<int, 2> CifrasResultado(int contrato, std::array<int, 2> puntos, std::array<int, 4> bazas) {
  // Even seats are Rojo: tricks {2, 0, 1, 2} are shown as 3 and 2.
  if (ResultadoEnBazas(contrato)) return {bazas[0] + bazas[2], bazas[1] + bazas[3]};
  return puntos;
}

}  // namespace Reglas
