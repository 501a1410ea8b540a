#pragma once
// The connection-lost screen: template "CanvasReconexion", opened by the connection supervisor
// when the connection is lost at the online table. It covers whatever stayed open beneath it and
// offers two actions: Reintentar connects again and goes back to the table (the supervisor does
// it), Salir ends the app. While the connection is being made the message says so and Reintentar
// is hidden.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/World.h"

namespace tapete {

class ControllerReconexion : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasReconexion";
    static constexpr std::string_view kMensaje = "Se ha perdido la conexión con el servidor";
    static constexpr std::string_view kConectando = "Conectando con el servidor…";

    void update() override;

    // Connects again, through the connection supervisor.
    void Reintentar();
    // Ends the app.
    void Salir();

private:
    friend void registerCanvasReconexionTemplate(engine::World& world);
    engine::Node* mensaje_ = nullptr;
    engine::Node* reintentar_ = nullptr;
};

// Registers the template "CanvasReconexion".
void registerCanvasReconexionTemplate(engine::World& world);

}  // namespace tapete
