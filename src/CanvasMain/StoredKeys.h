#pragma once
// Names of the identity, table and player's settings keys in the settings store.
#include <string_view>

namespace tapete::storedkey {

inline constexpr std::string_view id = "id";
inline constexpr std::string_view nick = "nick";
inline constexpr std::string_view token = "token";
inline constexpr std::string_view idavatar = "idavatar";
inline constexpr std::string_view voz = "voz";
inline constexpr std::string_view puntos = "puntos";
inline constexpr std::string_view Mesa = "Mesa";
inline constexpr std::string_view Asiento = "Asiento";
inline constexpr std::string_view HoraConexion = "HoraConexion";
// How the offline table's computer players play: "libro" (shown as "Normal") or "experto".
inline constexpr std::string_view NivelBots = "NivelBots";
// Settings the player changes (integers; absent = the default).
inline constexpr std::string_view MostrarJugables = "MostrarJugables";  // 1 (default): dim refused cards

}  // namespace tapete::storedkey
