#pragma once
// Private tables and spectators: the form of a table's code, the limits and the refusals,
// named once for the app and the server.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace GameOnLine {

// 32 symbols, none that reads like another (no 0/O, no 1/I): 6 of them are 30 bits.
inline constexpr std::string_view kAlfabetoCodigo = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::size_t kLargoCodigo = 6;

// A code as a person types it: case and spaces do not matter. Empty when it cannot be one.
std::optional<std::string> NormalizarCodigo(std::string_view escrito);

// Defaults of the server's settings.
inline constexpr int kMaxMesasPrivadas = 200;  // private tables at once
inline constexpr int kMaxEspectadores = 20;    // spectators of one table

// Wrong codes one connection may try in the window before it must wait for the window's end.
inline constexpr int kIntentosCodigo = 5;
inline constexpr std::chrono::seconds kVentanaIntentos{60};

// The refusals of "MensajeError" for these events (codes 1-5 are the join's own).
struct Negativa {
  int cod;
  std::string_view texto;
};
inline constexpr Negativa kCodigoErroneo{6, "No hay ninguna mesa con ese código."};
inline constexpr Negativa kDemasiadosIntentos{7, "Demasiados intentos. Espera un minuto."};
inline constexpr Negativa kSinMesasPrivadas{8, "No se pueden crear más mesas privadas ahora."};
inline constexpr Negativa kMesaSinPartida{9, "En esa mesa no se está jugando."};
inline constexpr Negativa kMesaSinSitio{10, "Esa mesa ya tiene todos los espectadores que admite."};

}  // namespace GameOnLine
