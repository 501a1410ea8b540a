#pragma once
// The one-action panel, template "CanvasAutomatico": the online table opens it when the turn
// timer ran out, and while it is open the table plays for the player at once. `Continuar`
// closes it, which gives the player the full turn time again.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class CanvasAutomatico final : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasAutomatico";

    void Continuar();
};

void registerCanvasAutomaticoTemplate(engine::World& world);

}  // namespace tapete
