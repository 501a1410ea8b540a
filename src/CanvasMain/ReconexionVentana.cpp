/*
 * Reads time stamps as plain integers and compares them; a missing or unreadable stamp closes the
 * window.
 */
#include "CanvasMain/ReconexionVentana.h"

#include <charconv>
#include <string>

#include "CanvasMain/StoredKeys.h"

namespace tapete {

std::optional<std::int64_t> leerHoraConexion(std::string_view texto) {
    if (texto.empty()) return std::nullopt;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    // The end check refuses trailing characters, so "123x" gives nothing, as does a number too
    // large for 64 bits.
    if (ec != std::errc{} || end != texto.data() + texto.size()) return std::nullopt;
    return v;
}

// With a limit of 600, stamps ending in 115900 and 120000 differ by 4100, so one minute across the
// hour is already too long.
bool VentanaReconexionAbierta(const platform::SettingsStore& store, const platform::Clock& clock,
                              std::int64_t limite) {
    const std::optional<std::string> guardada = store.getString(storedkey::HoraConexion);
    if (!guardada) return false;
    const std::optional<std::int64_t> antes = leerHoraConexion(*guardada);
    if (!antes) return false;
    const std::optional<std::int64_t> ahora = leerHoraConexion(platform::localStamp(clock));
    if (!ahora) return false;
    // ahora - antes < limite, written so that no stored value can overflow it.
    return *antes > *ahora - limite;
}

}  // namespace tapete
