#pragma once
// The reconnection offer, template "ConfirmarReconectar": the main menu opens it inside its
// dimming layer when the player left an online table a moment ago. `Aceptar` goes back to the
// table (`SiReconexion`), `Cancelar` forgets it (`NoReconexion`).
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class MainController;

class ConfirmarReconectar : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "ConfirmarReconectar";

    MainController* menu = nullptr;  // found when the popup opens

    void awake() override;

    void Aceptar();
    void Cancelar();
};

void registerConfirmarReconectarTemplate(engine::World& world);

}  // namespace tapete
