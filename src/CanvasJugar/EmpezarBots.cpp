/*
 * Saves the table entries for a bots match and then opens its screen, checking the template and
 * the services first so that a refused start leaves the store as it was.
 */
#include "CanvasJugar/EmpezarBots.h"

#include <string>

#include "CanvasMain/MesaGuardada.h"
#include "CanvasMain/TableKey.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

void GuardarMesaBots(platform::SettingsStore& store, platform::RandomSource& random, const platform::Clock& clock) {
    GuardarMesa(store, botsTableKey(store, random, clock), "0");
}

engine::Node* EmpezarMesaBots(engine::World& world, std::string_view plantilla) {
    if (!world.hasTemplate(plantilla)) {
        platform::logLine("No hay mesa de bots: " + std::string(plantilla));
        return nullptr;
    }
    auto* servicios = platform::AppServices::find(world);
    if (!servicios) {
        platform::logLine("Sin servicios de la app: no se empieza la mesa de bots");
        return nullptr;
    }
    // Saved before the table is created, so whatever it reads from the store on opening already
    // belongs to the new match.
    GuardarMesaBots(servicios->store(), servicios->random(), servicios->clock());
    return world.instantiate(plantilla);
}

}  // namespace tapete
