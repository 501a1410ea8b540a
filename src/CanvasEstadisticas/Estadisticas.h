#pragma once
// The local statistics counters: how both tables record a game and a match in the store.
// An absent key reads as 0. Nothing here talks to the server.
#include <array>
#include <string_view>

#include "CanvasMain/DataPlayer.h"
#include "platform/SettingsStore.h"

namespace tapete::estadisticas {

// Matches won and lost; games won and lost with the local player's own "Solo", "Varnela", "Quintola".
inline constexpr std::string_view PG = "PG";
inline constexpr std::string_view PP = "PP";
inline constexpr std::string_view SG = "SG";
inline constexpr std::string_view SP = "SP";
inline constexpr std::string_view VG = "VG";
inline constexpr std::string_view VP = "VP";
inline constexpr std::string_view QG = "QG";
inline constexpr std::string_view QP = "QP";
inline constexpr std::array<std::string_view, 8> kClaves{PG, PP, SG, SP, VG, VP, QG, QP};

// Reads the key (0 when absent), adds one, writes it back.
void SumarUno(platform::SettingsStore& store, std::string_view clave);

// Whether the local player's team won a game or a match whose winner is `colorGanador`
// ("Rojo"/"Azul"): offline the local player always sits at seat 0 (Rojo); online its seat decides.
constexpr bool GanaOffline(std::string_view colorGanador) { return colorGanador == "Rojo"; }
constexpr bool GanaOnline(std::string_view colorGanador, int myposicion) {
    return (colorGanador == "Rojo") == (myposicion % 2 == 0);
}

// A game in which the local player's own bid was `myapuesta`: 2, 4 and 5 are counted under
// "S", "V" and "Q"; a won game also adds one to the contract's tally in `yo`. Any other bid
// records nothing. Returns the key that changed, empty when none.
std::string_view GrabarJuego(platform::SettingsStore& store, DataPlayer& yo, int myapuesta, bool ganado);

// A finished match: "PG" + 1 when won, "PP" + 1 when lost.
void GrabarPartida(platform::SettingsStore& store, bool ganada);

}  // namespace tapete::estadisticas
