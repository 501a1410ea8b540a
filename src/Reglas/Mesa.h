#pragma once
// Seats and teams: seats 0-3, even seats Rojo, odd seats Azul.

#include <string_view>

namespace Reglas {

enum class Equipo { Rojo = 0, Azul = 1 };

constexpr Equipo EquipoDe(int asiento) { return asiento % 2 == 0 ? Equipo::Rojo : Equipo::Azul; }
constexpr int Companero(int asiento) { return (asiento + 2) % 4; }
constexpr std::string_view NombreEquipo(Equipo e) { return e == Equipo::Rojo ? "Rojo" : "Azul"; }
constexpr int IndiceEquipo(Equipo e) { return static_cast<int>(e); }

}  // namespace Reglas
