#pragma once
// Whether the player may still go back to the online table: the stored rejoin time
// ("HoraConexion", written when a game was dealt, a seat rejoined, and while the table stayed
// connected, so it is the moment the connection was lost) is compared with now, in seconds. The
// main menu asks with 360 s, the play screen with 600 s. The table must be an online one ("M-" and
// 1 to 35) with a seat 0 to 3: a bots table is never rejoined.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/LocalTime.h"
#include "platform/SettingsStore.h"

namespace tapete {

// The stored rejoin time as seconds since the epoch. Read: the full stamp
// ("2025-03-14T12:50:00+01:00"), and the older 14-digit local time "yyyyMMddHHmmss", taken in the
// zone of now (`utcOffsetAhora`). Nothing for any other text.
std::optional<std::int64_t> leerHoraConexion(std::string_view texto, int utcOffsetAhora);

// True when the stored table is an online seat, its rejoin time can be read, and now minus that
// time is below `limiteSegundos`. A time ahead of now (the clock was set back) passes.
bool VentanaReconexionAbierta(const platform::SettingsStore& store, const platform::Clock& clock,
                              std::int64_t limiteSegundos);

}  // namespace tapete
