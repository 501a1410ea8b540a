#pragma once
// Scoring of a game and of the match.

#include <array>
#include <span>
#include <string_view>

#include "Reglas/Carta.h"
#include "Reglas/Mesa.h"

namespace Reglas {

inline constexpr int kPuntosMonte = 10;
inline constexpr std::string_view kNombreMonte = "monte";
inline constexpr std::string_view kNombreCante = "cante";

// An entry of a team's pile of won cards: a card, the last-trick "monte" or a "cante".
struct EntradaPila {
  enum class Tipo { carta, monte, cante };
  Tipo tipo = Tipo::carta;
  Carta carta;             // for Tipo::carta
  std::int32_t valor = 0;  // what it adds to the pile

  static constexpr EntradaPila DeCarta(Carta c) { return {Tipo::carta, c, c.valor}; }
  static constexpr EntradaPila Monte() { return {Tipo::monte, Carta{}, kPuntosMonte}; }
  static constexpr EntradaPila Cante(int valor) { return {Tipo::cante, Carta{}, valor}; }
};

int PuntosPila(std::span<const EntradaPila> pila);

// Games a contract is worth: pass 1, Solo 2, Varnela 4, Quintola 5.
constexpr int JuegosPorContrato(int contrato) { return contrato; }

// Pass and Solo by points (ties to the mano's side); Varnela and Quintola by the
// declarer's tricks reaching the contract.
Equipo GanadorJuego(int contrato, int declarante, int mano, std::array<int, 2> puntos,
                    std::array<int, 4> bazas);

struct ResultadoJuego {
  Equipo ganador = Equipo::Rojo;
  std::array<int, 2> puntos{};  // [rojo, azul]
  std::array<int, 2> juegos{};  // games after this one, [rojo, azul]
};

ResultadoJuego PuntuarJuego(int contrato, int declarante, int mano,
                            std::span<const EntradaPila> cartasrojo,
                            std::span<const EntradaPila> cartasazul, std::array<int, 4> bazas,
                            std::array<int, 2> juegosAntes);

// The two figures of the result panel: tricks under Varnela/Quintola, points otherwise.
bool ResultadoEnBazas(int contrato);
std::array<int, 2> CifrasResultado(int contrato, std::array<int, 2> puntos, std::array<int, 4> bazas);

// Match over when a team has reached the games needed.
constexpr bool PartidaTerminada(std::array<int, 2> juegos, int njuegosganar) {
  return juegos[0] >= njuegosganar || juegos[1] >= njuegosganar;
}

}  // namespace Reglas
