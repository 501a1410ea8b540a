#pragma once
// The play screen, template "CanvasJugar", open as "CanvasJugar(Clone)": the ways into a match.
// The offline table and the lobby come back here. Entries are offered only when their screens
// exist; the reconnect button in "buttonreconexion" shows while a recent online table allows it.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/World.h"

namespace tapete {

class IndicadorConexion;

class CanvasJugar : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasJugar";
    // Seconds, wider than the main menu's 360: the button outlasts the menu's offer.
    static constexpr std::int64_t tiempomaximoreconexion = 600;

    std::string CanvasMain = "CanvasMain";
    std::string CanvasMesas = "CanvasMesas";
    std::string GameController = "GameController";
    std::string GameBots = "GameBots";
    std::string NivelBots = "NivelBots";  // how the computer players play, asked first

    // The layer of the reconnect button; hidden until the test allows it.
    engine::Node* buttonreconexion = nullptr;
    // Shows while the server cannot be reached; the online entry's message.
    IndicadorConexion* conexion = nullptr;

    void start() override;

    void Reconectar();
    void JugarOnLine();
    void JugarBots();
    void SalirCanvasJugar();

    bool Ofrece(std::string_view plantilla) const { return world().hasTemplate(plantilla); }

private:
    // Opens the screen and closes this one; a missing template is logged and changes nothing.
    void AbrirPantalla(const std::string& plantilla);
};

void registerCanvasJugarTemplate(engine::World& world);

}  // namespace tapete
