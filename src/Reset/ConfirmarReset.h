#pragma once
// The reset confirmation of the statistics screen, template "ConfirmarReset". It covers the
// screen it is placed on, so nothing behind it takes a click while it is open.
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class ConfirmarReset : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "ConfirmarReset";

    // Writes 0 into the eight counters (they stay, with 0) and closes the dialog.
    // `escena` is not used.
    void Aceptar(std::string escena);
    // Closes the dialog.
    void Cancelar();
};

void registerConfirmarResetTemplate(engine::World& world);

}  // namespace tapete
