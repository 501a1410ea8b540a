/*
 * Builds the ranking chooser and hands its presses to the main menu. The template depends on awake
 * having found the menu by the time addBehaviour returns, since the menu decides which buttons
 * exist and so how tall the card is. The methods do nothing when there is no menu.
 */
#include "PopUp/RankingMG.h"

#include <string>

#include "CanvasMain/MainController.h"
#include "CanvasMain/MenuStyle.h"
#include "PopUp/PopUpStyle.h"
#include "engine/Node.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;

void RankingMG::awake() {
    menu = node().getBehaviourInParent<MainController>();
    if (!menu) platform::logLine("RankingMG: no hay menu principal abierto");
}

void RankingMG::Mensual() {
    if (menu) menu->RankingMensual();
}

void RankingMG::Ganadores() {
    if (menu) menu->RankingGanadores();
}

void RankingMG::Volver() {
    if (menu) menu->CerrarPopUp();
}

void registerRankingMGTemplate(engine::World& world) {
    world.registerTemplate(std::string(RankingMG::kTemplate), [](Node& root) {
        auto& popup = root.addBehaviour<RankingMG>();
        // Without a menu both flags are false, which leaves a card 240 high holding Volver alone.
        const bool mensual = popup.menu && popup.menu->Ofrece(popup.menu->RMensual);
        const bool ganadores = popup.menu && popup.menu->Ofrece(popup.menu->RGanadores);
        const int opciones = int(mensual) + int(ganadores);

        // The title on top, then one row of 100 per button, the way back included.
        const float filas = 100.0f * (opciones + 1);
        const float alto = 140.0f + filas;
        popupstyle::addCard(root, {560, alto}, "Ranking");

        Node& lista = root.addChild("Opciones");
        lista.setSize({440, filas});
        // alto grows with filas, so the two cancel out and the centre stays at 39: for one choice,
        // -170 + 120 + 100 - 11.
        lista.setLocalPosition({0, -alto / 2 + 120 + filas / 2 - 11});
        lista.setLayout({.kind = engine::LayoutKind::Vertical, .spacing = 22});
        auto opcion = [&](const char* name, const char* label, void (RankingMG::*run)()) {
            auto& b = menustyle::addButton(lista, name, label);
            popupstyle::resizeButton(b.node(), {420, 78}, 34);
            // run is copied because it is local to this call; the popup lives on the root above
            // the button.
            b.onClick.addListener([&popup, run] { (popup.*run)(); });
        };
        if (mensual) opcion("Mensual", "Del mes", &RankingMG::Mensual);
        if (ganadores) opcion("Ganadores", "Ganadores", &RankingMG::Ganadores);
        opcion("Volver", "Volver", &RankingMG::Volver);
        if (Node* cara = lista.findChild("Volver/Cara")) cara->setPanel({200, 190, 165, 255});
    });
}

}  // namespace tapete
