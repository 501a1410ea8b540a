/*
 * Reads the stored level of the computer players and writes its name on one label of the table,
 * made at the first call and reused afterwards.
 */
#include "GameBots/NivelEnMesa.h"

#include "CanvasMain/StoredKeys.h"
#include "engine/Graphic.h"
#include "engine/Types.h"

namespace tapete {

NivelBot NivelGuardado(const platform::SettingsStore& store) {
    // The inner default covers a missing key, value_or a stored name that NivelDeNombre does not
    // know; both end in the book.
    return NivelDeNombre(store.getString(storedkey::NivelBots, NombreNivel(NivelBot::libro))).value_or(NivelBot::libro);
}

const char* TextoNivel(NivelBot nivel) { return nivel == NivelBot::experto ? "Experto" : "Normal"; }

void MostrarNivelEnMesa(engine::Node& mesa, NivelBot nivel) {
    engine::Node* n = mesa.findChild(kNodoNivelBots);
    if (!n) {
        n = &mesa.addChild(kNodoNivelBots);
        // Between the team board and the panel below it.
        n->setSize({250, 22});
        n->setLocalPosition({-engine::kDesignWidth / 2 + 140, -engine::kDesignHeight / 2 + 117});
        n->setRaycastTarget(false);
        n->setText("", 18, engine::Color{250, 246, 232, 230}).setBold(true);
    }
    n->text()->setText(TextoNivel(nivel));
}

}  // namespace tapete
