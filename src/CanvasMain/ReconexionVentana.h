#pragma once
// Whether the player may still go back to the online table left by a closed app: the stored
// "HoraConexion" is compared with the local time now, both read as 14-digit numbers
// "yyyyMMddHHmmss". The main menu asks with 600, the play screen with 1000.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/LocalTime.h"
#include "platform/SettingsStore.h"

namespace tapete {

// A stamp read as a whole 64-bit number; nothing for an empty text or one that is not a number.
std::optional<std::int64_t> leerHoraConexion(std::string_view texto);

// True when "HoraConexion" holds a number and now minus it is below `limite`. The difference is
// between the two numbers, not seconds, so a change of hour ends the window; a negative
// difference (the clock was set back) passes. Missing, empty or not a number: false.
bool VentanaReconexionAbierta(const platform::SettingsStore& store, const platform::Clock& clock,
                              std::int64_t limite);

}  // namespace tapete
