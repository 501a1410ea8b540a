#pragma once
// The menus' connection indicator: a small notice in the top-right corner while the server cannot
// be reached ("Sin conexión"), and the message an online entry gives instead of opening a screen
// that would wait for a server that is not there. Built into a screen with add(); the node
// "Conexion" stays active, its children "Aviso" and "Mensaje" show and hide.
#include <optional>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/World.h"

namespace tapete {

class IndicadorConexion final : public engine::Behaviour {
public:
    static constexpr std::string_view kNodeName = "Conexion";
    static constexpr std::string_view kAviso = "Sin conexión";
    static constexpr std::string_view kMensaje = "No hay conexión con el servidor. Se sigue intentando.";
    // How long the message stays, in real time (the game clock may be stopped).
    static constexpr double kSegundosMensaje = 3.0;

    // Adds the indicator to `screen` (a 1280 x 720 screen root): the notice in the top-right
    // corner, or centred at `aviso` (from the screen's centre) where that corner is taken.
    static IndicadorConexion& add(engine::Node& screen, std::optional<engine::Vec2> aviso = std::nullopt);

    // The shared connection is open (false when the app has none).
    static bool enLinea(const engine::World& world);

    void start() override;
    void update() override;

    // Shows the message for a while, above everything else of the screen.
    void Avisar();

private:
    engine::Routine mostrarMensaje();

    engine::NodeRef socket_;
    engine::Node* aviso_ = nullptr;
    engine::Node* mensaje_ = nullptr;
    engine::RoutineId rutina_ = 0;
};

}  // namespace tapete
