#pragma once
// The play chooser popup, template "Jugar", opened by the main menu inside its dimming layer.
// `OnLine` and `Bots` are forwarded to the menu; each is offered only when its screen exists.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class MainController;

class Jugar : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "Jugar";

    // The open main menu, found when the popup opens (null outside a menu).
    MainController* menu = nullptr;

    void awake() override;

    void OnLine();
    void Bots();
    // Closes the popup as the Back key does.
    void Volver();
};

void registerJugarTemplate(engine::World& world);

}  // namespace tapete
