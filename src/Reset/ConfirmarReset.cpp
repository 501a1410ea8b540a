/*
 * Builds the dialog that asks before the statistics are wiped, and carries out the answer. The
 * registered template lays a full-screen veil with a card and two buttons on a root node; the
 * buttons' listeners call the behaviour on that root, and either answer ends by destroying it.
 */
#include "Reset/ConfirmarReset.h"

#include "CanvasEstadisticas/Estadisticas.h"
#include "CanvasMain/MenuStyle.h"
#include "PopUp/PopUpStyle.h"
#include "engine/Node.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;

void ConfirmarReset::Aceptar(std::string) {
    if (auto* servicios = platform::AppServices::find(world())) {
        for (std::string_view clave : estadisticas::kClaves) servicios->store().setInt(clave, 0);
    } else {
        // Without the app services nothing is written, so the counters keep their values; the
        // dialog still closes below.
        platform::logLine("ConfirmarReset: sin servicios de la app");
    }
    destroy(node());
}

void ConfirmarReset::Cancelar() { destroy(node()); }

void registerConfirmarResetTemplate(engine::World& world) {
    world.registerTemplate(std::string(ConfirmarReset::kTemplate), [](Node& root) {
        // Created before the buttons because their listeners capture this reference.
        auto& dialogo = root.addBehaviour<ConfirmarReset>();
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        root.setPanel(popupstyle::kVelo);

        Node& tarjeta = root.addChild("Tarjeta");
        popupstyle::addCard(tarjeta, {720, 380}, "Borrar estadísticas");
        popupstyle::addMessage(tarjeta, "Mensaje", "Todas las cifras volverán a cero. ¿Seguro?", -30);

        Node& botones = tarjeta.addChild("Botones");
        botones.setSize({640, 90});
        botones.setLocalPosition({0, 110});
        // Two buttons of 290 and the gap of 30 take 610 of the row's 640.
        botones.setLayout({.kind = engine::LayoutKind::Horizontal, .spacing = 30});
        auto& si = menustyle::addButton(botones, "Aceptar", "Borrar");
        popupstyle::resizeButton(si.node(), {290, 78}, 34);
        si.onClick.addListener([&dialogo] { dialogo.Aceptar(""); });
        auto& no = menustyle::addButton(botones, "Cancelar", "Cancelar");
        popupstyle::resizeButton(no.node(), {290, 78}, 34);
        no.onClick.addListener([&dialogo] { dialogo.Cancelar(); });
    });
}

}  // namespace tapete
