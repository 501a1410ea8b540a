/*
 * Asks whether to return to an unfinished game and hands the answer to the main menu. The template
 * builds the card and wires its two buttons to the behaviour, which passes each press to the menu
 * found up the tree in awake. Closing the popup is not done here.
 */
#include "PopUp/ConfirmarReconectar.h"

#include <string>

#include "CanvasMain/MainController.h"
#include "CanvasMain/MenuStyle.h"
#include "PopUp/PopUpStyle.h"
#include "engine/Node.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;

void ConfirmarReconectar::awake() {
    menu = node().getBehaviourInParent<MainController>();
    // Only logged: menu stays null and both buttons then do nothing.
    if (!menu) platform::logLine("ConfirmarReconectar: no hay menu principal abierto");
}

void ConfirmarReconectar::Aceptar() {
    if (menu) menu->SiReconexion();
}

void ConfirmarReconectar::Cancelar() {
    if (menu) menu->NoReconexion();
}

void registerConfirmarReconectarTemplate(engine::World& world) {
    world.registerTemplate(std::string(ConfirmarReconectar::kTemplate), [](Node& root) {
        auto& popup = root.addBehaviour<ConfirmarReconectar>();
        popupstyle::addCard(root, {720, 380}, "Partida en curso");
        popupstyle::addMessage(root, "Mensaje", "Dejaste una partida a medias. ¿Quieres volver a la mesa?", -30);

        Node& botones = root.addChild("Botones");
        // Holds both buttons in a row: 290 + 30 + 290 = 610 of the 640 width.
        botones.setSize({640, 90});
        botones.setLocalPosition({0, 110});
        botones.setLayout({.kind = engine::LayoutKind::Horizontal, .spacing = 30});
        auto& si = menustyle::addButton(botones, "Aceptar", "Volver");
        popupstyle::resizeButton(si.node(), {290, 78}, 34);
        // The reference captured is to a behaviour on the root, the same tree that holds the
        // button.
        si.onClick.addListener([&popup] { popup.Aceptar(); });
        auto& no = menustyle::addButton(botones, "Cancelar", "No, gracias");
        popupstyle::resizeButton(no.node(), {290, 78}, 34);
        no.onClick.addListener([&popup] { popup.Cancelar(); });
    });
}

}  // namespace tapete
