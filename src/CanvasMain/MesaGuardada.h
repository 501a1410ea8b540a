#pragma once
// The table the player sits at, as the store keeps it: "Mesa", "Asiento" and "HoraConexion", the
// moment the seat may be rejoined from. Only these functions write or remove them, and always
// together, so a stored rejoin time belongs to the stored table and to no other (a bots match or a
// new seat never inherits the last online table's time).
#include <string_view>

#include "platform/LocalTime.h"
#include "platform/SettingsStore.h"

namespace tapete {

// A new table (a seat in the lobby, a bots match): its keys and no rejoin time yet. The time goes
// first, so a crash in between leaves no offer rather than one for the wrong table.
void GuardarMesa(platform::SettingsStore& store, std::string_view mesa, std::string_view asiento);

// The table, with its rejoin time set to now (a game dealt, a seat rejoined, the connection lost).
void GuardarMesaConHora(platform::SettingsStore& store, std::string_view mesa, std::string_view asiento,
                        const platform::Clock& clock);

// The stored table's rejoin time set to now, when it has one; false when there is none to renew.
bool RenovarHoraConexion(platform::SettingsStore& store, const platform::Clock& clock);

// Leaving the table (or giving it up): the three keys go.
void BorrarMesa(platform::SettingsStore& store);

}  // namespace tapete
