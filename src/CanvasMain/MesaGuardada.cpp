/*
 * Keeps the stored table, seat and rejoin time consistent with one another. GuardarMesa drops an
 * old time before it stores a table without one, while GuardarMesaConHora hands all three values
 * to one setAll call. RenovarHoraConexion reads the stored pair back and passes it through
 * GuardarMesaConHora, so just the time changes.
 */
#include "CanvasMain/MesaGuardada.h"

#include "CanvasMain/StoredKeys.h"
#include "platform/Log.h"

namespace tapete {

void GuardarMesa(platform::SettingsStore& store, std::string_view mesa, std::string_view asiento) {
    if (store.has(storedkey::HoraConexion) && !store.remove(storedkey::HoraConexion))
        platform::logLine("The old rejoin time could not be removed");
    store.setAll({{storedkey::Mesa, mesa}, {storedkey::Asiento, asiento}});
}

void GuardarMesaConHora(platform::SettingsStore& store, std::string_view mesa, std::string_view asiento,
                        const platform::Clock& clock) {
    const std::string hora = platform::instantStamp(clock.instantNow());
    store.setAll({{storedkey::Mesa, mesa}, {storedkey::Asiento, asiento}, {storedkey::HoraConexion, hora}});
}

bool RenovarHoraConexion(platform::SettingsStore& store, const platform::Clock& clock) {
    // Having no time means there is no offer to rejoin; a renewal must not create one, so nothing
    // is written.
    if (!store.has(storedkey::HoraConexion)) return false;
    const auto mesa = store.getString(storedkey::Mesa);
    const auto asiento = store.getString(storedkey::Asiento);
    if (!mesa || !asiento) return false;
    GuardarMesaConHora(store, *mesa, *asiento, clock);
    return true;
}

void BorrarMesa(platform::SettingsStore& store) {
    // The time first: whatever is left after a failure offers nothing.
    store.remove(storedkey::HoraConexion);
    store.remove(storedkey::Mesa);
    store.remove(storedkey::Asiento);
}

}  // namespace tapete
