#pragma once
// The connection-lost screen: template "CanvasReconexion", opened by the connection supervisor
// when the connection to the server is lost. It covers whatever stayed open beneath it and offers
// one action, Salir, which ends the app; the next start connects afresh.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class ControllerReconexion : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasReconexion";
    static constexpr std::string_view kMensaje = "Se ha perdido la conexión con el servidor";

    // Ends the app.
    void Salir();
};

// Registers the template "CanvasReconexion".
void registerCanvasReconexionTemplate(engine::World& world);

}  // namespace tapete
