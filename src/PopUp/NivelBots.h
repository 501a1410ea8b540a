#pragma once
// Before a match against the computer players: how they play, "Normal" (the book) or
// "Experto". The choice is stored under "NivelBots" and the offline table opens; "Volver"
// closes the question. Opened on top of the screen that asked (the main menu's dimming layer,
// or the play screen).
#include <string>
#include <string_view>

#include "CanvasJugar/EmpezarBots.h"
#include "GameBots/BotExperto.h"
#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class NivelBots : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "NivelBots";

    std::string plantilla{kPlantillaMesaBots};  // the offline table it opens
    engine::Node* pantalla = nullptr;           // closed once the table is open: the screen it is on

    void awake() override;

    void Elegir(NivelBot nivel);
    void Volver();
};

void registerNivelBotsTemplate(engine::World& world);

}  // namespace tapete
