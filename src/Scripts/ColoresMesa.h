#pragma once
// The five colours of the table screens (red, green, blue, opacity).
#include "Reglas/Mesa.h"
#include "engine/Types.h"

namespace tapete {

inline constexpr engine::Color mirojo{160, 0, 0, 255};     // team Rojo
inline constexpr engine::Color miazul{0, 50, 100, 255};    // team Azul
inline constexpr engine::Color migris{115, 115, 115, 255}; // dealer label while a game is laid out
inline constexpr engine::Color miverde{40, 130, 5, 255};   // time bar while the local player acts
inline constexpr engine::Color miblanco{206, 206, 206, 206};  // time bar otherwise

// mirojo for even seats, miazul for odd ones.
constexpr engine::Color ColorDeAsiento(int asiento) { return asiento % 2 == 0 ? mirojo : miazul; }
constexpr engine::Color ColorDeEquipo(Reglas::Equipo e) { return e == Reglas::Equipo::Rojo ? mirojo : miazul; }

}  // namespace tapete
