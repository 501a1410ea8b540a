/*
 * Decides whether the stored seat may still be rejoined: VentanaReconexionAbierta first turns away
 * a bots table or a malformed seat, then has leerHoraConexion convert the stored time to epoch
 * seconds and compares its age with the caller's limit.
 */
#include "CanvasMain/ReconexionVentana.h"

#include <string>

#include "CanvasMain/StoredKeys.h"
#include "CanvasMain/TableKey.h"

namespace tapete {

std::optional<std::int64_t> leerHoraConexion(std::string_view texto, int utcOffsetAhora) {
    if (const auto i = platform::parseInstantStamp(texto)) return platform::epochSeconds(*i);
    if (const auto t = platform::parseLocalStamp(texto)) return platform::epochSeconds({*t, utcOffsetAhora});
    return std::nullopt;
}

bool VentanaReconexionAbierta(const platform::SettingsStore& store, const platform::Clock& clock,
                              std::int64_t limiteSegundos) {
    const auto mesa = store.getString(storedkey::Mesa);
    const auto asiento = store.getString(storedkey::Asiento);
    if (!mesa || !numeroMesaOnline(*mesa) || !asiento || asiento->size() != 1 || (*asiento)[0] < '0' ||
        (*asiento)[0] > '3')
        return false;
    const std::optional<std::string> guardada = store.getString(storedkey::HoraConexion);
    if (!guardada) return false;
    const platform::LocalInstant ahora = clock.instantNow();
    const std::optional<std::int64_t> antes = leerHoraConexion(*guardada, ahora.utcOffsetSeconds);
    if (!antes) return false;
    // The limit itself is outside the window: with 360, a time 359 s old passes and one 360 s old
    // does not.
    return platform::epochSeconds(ahora) - *antes < limiteSegundos;
}

}  // namespace tapete
