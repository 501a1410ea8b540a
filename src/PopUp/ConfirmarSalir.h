#pragma once
// The exit confirmation of both tables: created on the table's foreground layer by the back key.
// Aceptar leaves the table (whichever controller the screen has); Cancelar closes the dialog.
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class ControladorMesa;

class ConfirmarSalir : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "ConfirmarSalir";

    ControladorMesa* mesaonline = nullptr;
    ControladorMesa* mesabots = nullptr;

    // `escena` is not used.
    void Aceptar(const std::string& escena = {});
    void Cancelar();

    void awake() override;

private:
    void buscar();
};

// Registers the template "ConfirmarSalir".
void registerConfirmarSalirTemplate(engine::World& world);

}  // namespace tapete
