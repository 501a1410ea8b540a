#pragma once
// The main menu screen: template "CanvasMain", open as "CanvasMain(Clone)".
// Each entry is a button named for its action under "Menu"; the menu shows the entries whose
// screens exist (today only Salir).
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class MainController : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasMain";

    // Ends the app.
    void Salir();
};

// Registers the template "CanvasMain".
void registerCanvasMainTemplate(engine::World& world);

}  // namespace tapete
