#pragma once
// The simulator's JSON lines: one game in, one game record out.

#include <optional>
#include <string>
#include <string_view>

#include "sim/MesaSimulada.h"

namespace tapete::sim {

// Reads {"deck": [[palo, figura] x 20], "mano": 0..3, "rojo": games, "azul": games}.
// Returns the problem in plain words when the line is not such a game.
std::optional<std::string> LeerEntrada(std::string_view linea, EntradaJuego& entrada);

// One line (no newline) with the record's members in their fixed order.
std::string EscribirRegistro(const RegistroJuego& r);

}  // namespace tapete::sim
