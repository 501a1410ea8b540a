/*
 * Counts finished games and matches by adding one to a single stored key per result. A won game
 * also raises a tally in the player's record, which is changed in memory here and not written to
 * the store.
 */
#include "CanvasEstadisticas/Estadisticas.h"

namespace tapete::estadisticas {

void SumarUno(platform::SettingsStore& store, std::string_view clave) {
    store.setInt(clave, store.getInt(clave, 0) + 1);
}

std::string_view GrabarJuego(platform::SettingsStore& store, DataPlayer& yo, int myapuesta, bool ganado) {
    std::string_view clave;
    std::int32_t* tally = nullptr;
    switch (myapuesta) {
        case 2: clave = ganado ? SG : SP; tally = &yo.solosganados; break;
        case 4: clave = ganado ? VG : VP; tally = &yo.varnelasganadas; break;
        case 5: clave = ganado ? QG : QP; tally = &yo.quintolasganadas; break;
        // Leaves before any write; past the switch, both the key and the tally pointer are set.
        default: return {};
    }
    SumarUno(store, clave);
    if (ganado) ++*tally;
    return clave;
}

void GrabarPartida(platform::SettingsStore& store, bool ganada) { SumarUno(store, ganada ? PG : PP); }

}  // namespace tapete::estadisticas
